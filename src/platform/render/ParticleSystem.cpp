// ParticleSystem: emission, simulation and lifetime of CPU particles.
#include "platform/render/ParticleSystem.h"

#include "platform/core/GameObject.h"
#include "platform/core/Time.h"
#include "platform/render/Registry.h"

#include <algorithm>
#include <cmath>

namespace platform {

namespace {

constexpr float kGravity = 9.81f;
constexpr float kPi = 3.14159265358979323846f;

} // namespace

ParticleSystem::ParticleSystem()
{
    Registry<ParticleSystem>::add(this);
}
ParticleSystem::~ParticleSystem()
{
    Registry<ParticleSystem>::remove(this);
}

const std::vector<ParticleSystem*>& ParticleSystem::all()
{
    return Registry<ParticleSystem>::items();
}

void ParticleSystem::Awake()
{
    if (playOnAwake)
        Play();
}

void ParticleSystem::Update()
{
    Simulate(useUnscaledTime ? Time::unscaledDeltaTime : Time::deltaTime);
}

float ParticleSystem::pick(const MinMax& range)
{
    // A constant or reversed range yields min and draws no random number, so it does not advance
    // the sequence that later picks use.
    if (range.max <= range.min)
        return range.min;
    return std::uniform_real_distribution<float>(range.min, range.max)(rng);
}

void ParticleSystem::Play()
{
    // Seeding happens once, so a replay continues the random sequence, and changing randomSeed
    // after the first Play or Emit has no effect.
    if (!seeded) {
        rng.seed(randomSeed);
        seeded = true;
    }
    // Resuming keeps the cycle time, the emission debt and the next burst where Pause left them.
    if (paused) {
        paused = false;
        return;
    }
    // A system still counts as playing while its last particles live, so restarting it before then
    // takes a Stop first.
    if (playing)
        return;
    playing = true;
    emitting = true;
    cycleTime = 0;
    emitDebt = 0;
    nextBurst = 0;
}

void ParticleSystem::Pause()
{
    if (playing)
        paused = true;
}

void ParticleSystem::Stop(bool clear)
{
    // Particles left alive still age and move, because Simulate updates them before it looks at
    // `playing`.
    playing = false;
    emitting = false;
    paused = false;
    if (clear)
        Clear();
}

void ParticleSystem::Clear()
{
    particles.clear();
}

Matrix4 ParticleSystem::simulationToWorld() const
{
    if (simulationSpace == SimulationSpace::World)
        return Matrix4(1);
    return transform().localToWorldMatrix();
}

void ParticleSystem::Emit(int count)
{
    // Emit may be called without Play, so it has to seed as well.
    if (!seeded) {
        rng.seed(randomSeed);
        seeded = true;
    }
    // World-space particles start at the emitter's pose and then stay where they are put.
    const Matrix4 emitterToSim =
        simulationSpace == SimulationSpace::World ? transform().localToWorldMatrix() : Matrix4(1);
    // Particles over the cap are dropped, not postponed: with 995 alive and a cap of 1000,
    // Emit(10) adds 5.
    for (int i = 0; i < count && static_cast<int>(particles.size()) < maxParticles; ++i)
        spawn(emitterToSim);
}

void ParticleSystem::spawn(const Matrix4& emitterToSim)
{
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    Vector3 origin(0, 0, 0);
    Vector3 dir(0, 0, 1);
    switch (shape) {
    case ParticleShape::Cone: {
        // A point on the base disc, heading out within the cone's angle of the axis.
        const float a = unit(rng) * 2 * kPi;
        // The square root spreads points evenly over the disc's area; a draw of 0.25 gives r =
        // 0.5, the circle holding a quarter of it.
        const float r = std::sqrt(unit(rng));
        const Vector2 onDisc(std::cos(a) * r, std::sin(a) * r);
        origin = Vector3(onDisc * shapeRadius, 0);
        // The lean grows with distance from the axis: the centre fires straight along +z and the
        // rim at the full angle. The clamp keeps the tangent finite short of 90 degrees.
        const float spread = std::tan(glm::radians(std::clamp(shapeAngle, 0.0f, 89.0f)));
        dir = glm::normalize(Vector3(onDisc * spread, 1));
        break;
    }
    case ParticleShape::Sphere:
    case ParticleShape::Hemisphere: {
        // Uniform z with a uniform angle covers the sphere evenly, without crowding at the poles.
        const float z = unit(rng) * 2 - 1;
        const float a = unit(rng) * 2 * kPi;
        const float s = std::sqrt(std::max(0.0f, 1 - z * z));
        dir = Vector3(s * std::cos(a), s * std::sin(a), z);
        if (shape == ParticleShape::Hemisphere)
            dir.z = std::abs(dir.z);
        // The cube root fills the volume evenly: a draw of 0.125 lands at half the radius.
        origin = dir * (shapeRadius * std::cbrt(unit(rng)));
        break;
    }
    case ParticleShape::Box:
        origin = Vector3(unit(rng) - 0.5f, unit(rng) - 0.5f, unit(rng) - 0.5f) * shapeBoxSize;
        dir = Vector3(0, 0, 1);
        break;
    }
    Particle p;
    p.position = Vector3(emitterToSim * Vector4(origin, 1));
    // With w = 0 the emitter's position does not shift the direction. Its scale still does, so the
    // length is divided out below and startSpeed alone sets the speed.
    const Vector3 d = Vector3(emitterToSim * Vector4(dir, 0));
    const float len = glm::length(d);
    p.velocity = (len > 1e-6f ? d / len : Vector3(0, 0, 1)) * pick(startSpeed);
    p.lifetime = std::max(0.001f, pick(startLifetime));
    p.size = pick(startSize);
    p.rotation = pick(startRotation);
    p.color = randomBetweenColors ? Color::Lerp(startColor, startColor2, unit(rng)) : startColor;
    particles.push_back(p);
}

void ParticleSystem::Simulate(float seconds)
{
    if (seconds <= 0 || paused)
        return;
    // Age and move what is alive first, so newly emitted particles start at age zero.
    Vector3 gravity(0, -kGravity * gravityModifier, 0);
    if (simulationSpace == SimulationSpace::Local) {
        // Gravity pulls down in the world, whatever way the emitter is turned.
        const Matrix4 toLocal = transform().worldToLocalMatrix();
        // Only rotation and scale apply, as w is 0. An emitter scaled by 2 gets half the local
        // pull, which is the same pull in the world.
        gravity = Vector3(toLocal * Vector4(gravity, 0));
    }
    // Drag 2 over 0.1 s keeps 0.8 of the velocity. The floor at zero stops a long step from
    // reversing the motion.
    const float keep = std::max(0.0f, 1 - drag * seconds);
    for (Particle& p : particles) {
        p.age += seconds;
        p.velocity = p.velocity * keep + gravity * seconds;
        p.position += p.velocity * seconds;
    }
    std::erase_if(particles, [](const Particle& p) { return p.age >= p.lifetime; });

    if (!playing)
        return;
    if (!emitting) {
        // A finished one-shot system counts as playing until its last particle is gone.
        if (particles.empty())
            playing = false;
        return;
    }
    // The loop below stops at the first burst that is not yet due, so an unsorted list would hold
    // back earlier ones behind it.
    if (cycleTime == 0 && nextBurst == 0)
        std::stable_sort(bursts.begin(), bursts.end(),
                         [](const ParticleBurst& a, const ParticleBurst& b) { return a.time < b.time; });
    float remaining = seconds;
    while (remaining > 0 && emitting) {
        // Steps end at the cycle boundary, so a long frame is split: at 0.75 of a 1 s looping
        // cycle, 0.5 s runs as 0.25 and 0.25.
        const float step = std::min(remaining, std::max(0.0f, duration - cycleTime));
        const float end = cycleTime + step;
        // A burst exactly at the step's end waits for the next step, except at the end of the
        // cycle, where no later step would reach it.
        for (; nextBurst < bursts.size(); ++nextBurst) {
            // Bursts come in time order within a cycle.
            if (bursts[nextBurst].time > end || (bursts[nextBurst].time == end && end < duration))
                break;
            Emit(bursts[nextBurst].count);
        }
        // Fractions carry over between frames: at 10 a second, steps of 0.0625 s bring the debt to
        // 0.625, then 1.25, which emits one and leaves 0.25.
        emitDebt += rateOverTime * step;
        const int whole = static_cast<int>(emitDebt);
        if (whole > 0) {
            Emit(whole);
            // The whole amount is paid off even if the cap dropped some, so no backlog builds up.
            emitDebt -= static_cast<float>(whole);
        }
        cycleTime = end;
        remaining -= step;
        if (cycleTime >= duration) {
            if (loop) {
                cycleTime = 0;
                nextBurst = 0;
                // With a zero duration each step is 0 and `remaining` would never shrink; leaving
                // here ends the loop after one pass per call.
                if (duration <= 0)
                    break;
            } else {
                // `playing` stays set while particles live, and a later Simulate clears it once
                // they are gone.
                emitting = false;
                if (particles.empty())
                    playing = false;
            }
        }
    }
}

} // namespace platform
