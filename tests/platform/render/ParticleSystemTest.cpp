// Particles: bursts, continuous emission, lifetimes, gravity, the play/stop/clear states.
#include "platform/render/ParticleSystem.h"
#include "platform/core/GameObject.h"
#include "platform/core/World.h"

#include <gtest/gtest.h>

using namespace platform;

namespace {

// Steps particle systems by hand with Simulate, so timing depends on neither the clock nor the
// frame loop. makeSystem supplies a stopped system with a one second lifetime and speed 2, tests
// adjust its fields before playing or emitting, and run advances it in small steps. Emit adds
// particles directly without Play, while rates and bursts need a playing system. The fixture
// clears the World, which holds the effect objects.
ParticleSystem* makeSystem()
{
    auto* ps = GameObject::Create("Effect")->AddComponent<ParticleSystem>();
    ps->playOnAwake = false;
    // AddComponent has already started the system, so turning playOnAwake off comes too late by
    // itself.
    ps->Stop(true);
    ps->startLifetime = 1.0f;
    ps->startSpeed = 2.0f;
    return ps;
}

void run(ParticleSystem* ps, float seconds, float step = 0.01f)
{
    // The small margin absorbs rounding: a hundred steps of 0.01 add up to slightly less than 1 in
    // float, which would otherwise cost an extra step.
    for (float t = 0; t < seconds - 1e-6f; t += step)
        ps->Simulate(step);
}

} // namespace

class Particles : public ::testing::Test {
protected:
    void TearDown() override { World::Clear(); }
};

TEST_F(Particles, ABurstAtTheStartOfAOneShotSystem)
{
    ParticleSystem* ps = makeSystem();
    ps->loop = false;
    ps->duration = 0.5f;
    ps->rateOverTime = 0;
    ps->bursts = {{0, 30}};
    ps->Play();
    ps->Simulate(0.01f);
    EXPECT_EQ(ps->particleCount(), 30);
    EXPECT_TRUE(ps->isPlaying());
    // Time is now 0.61: past the duration of 0.5, but short of the one second lifetime, so all 30
    // are still alive. The next run reaches 1.11, the last ones die and the system stops by
    // itself.
    run(ps, 0.6f);
    // Past its duration the system emits no more but plays on while particles live.
    EXPECT_FALSE(ps->isEmitting());
    EXPECT_TRUE(ps->isPlaying());
    EXPECT_EQ(ps->particleCount(), 30);
    run(ps, 0.5f);
    EXPECT_EQ(ps->particleCount(), 0);
    EXPECT_FALSE(ps->isPlaying());
    EXPECT_TRUE(ps->isStopped());
}

TEST_F(Particles, ContinuousEmissionFollowsTheRate)
{
    ParticleSystem* ps = makeSystem();
    ps->rateOverTime = 20;
    // Longer than the whole test, so the count shows emission alone with nothing expiring.
    ps->startLifetime = 10.0f;
    ps->Play();
    run(ps, 1.0f);
    EXPECT_NEAR(ps->particleCount(), 20, 1);
    ps->Stop();
    EXPECT_FALSE(ps->isPlaying());
    const int count = ps->particleCount();
    run(ps, 0.5f);
    EXPECT_EQ(ps->particleCount(), count); // stopped: nothing new, nothing lost yet
    ps->Clear();
    EXPECT_EQ(ps->particleCount(), 0);
}

TEST_F(Particles, LoopingBurstsRepeatEveryCycle)
{
    ParticleSystem* ps = makeSystem();
    ps->duration = 1.0f;
    ps->rateOverTime = 0;
    ps->startLifetime = 10.0f;
    // Entries are time and count, deliberately not in time order.
    ps->bursts = {{0.5f, 4}, {0.0f, 1}};
    ps->Play();
    run(ps, 2.7f);
    // Cycles start at 0, 1 and 2 (1 each) with bursts at 0.5, 1.5 and 2.5 (4 each).
    EXPECT_EQ(ps->particleCount(), 15);
}

TEST_F(Particles, MaxParticlesCapsEmission)
{
    ParticleSystem* ps = makeSystem();
    ps->maxParticles = 10;
    // The excess 15 are dropped.
    ps->Emit(25);
    EXPECT_EQ(ps->particleCount(), 10);
}

TEST_F(Particles, GravityAndSpeedMoveParticles)
{
    ParticleSystem* ps = makeSystem();
    ps->shape = ParticleShape::Cone;
    ps->shapeAngle = 0;
    // With no angle and no radius the particle starts at the origin and heads straight along +z,
    // so 3 units per second for 0.5 s gives 1.5.
    ps->shapeRadius = 0;
    ps->startSpeed = 3.0f;
    ps->gravityModifier = 1;
    ps->Emit(1);
    run(ps, 0.5f);
    ASSERT_EQ(ps->particleCount(), 1);
    const Particle& p = ps->Particles()[0];
    EXPECT_NEAR(p.position.z, 1.5f, 0.01f);                  // along the emitter's forward axis
    // The exact fall is 1.23. Stepping at 0.01 s may differ from it by about 0.025, hence the
    // wider tolerance.
    EXPECT_NEAR(p.position.y, -0.5f * 9.81f * 0.25f, 0.05f); // fallen under gravity
}

TEST_F(Particles, PauseFreezesAndPlayResumes)
{
    ParticleSystem* ps = makeSystem();
    ps->startLifetime = 1.0f;
    ps->rateOverTime = 0;
    ps->Emit(5);
    ps->Play();
    ps->Pause();
    EXPECT_TRUE(ps->isPaused());
    // Twice the lifetime passes, so any ageing while paused would empty the system.
    run(ps, 2.0f);
    EXPECT_EQ(ps->particleCount(), 5);
    ps->Play();
    EXPECT_TRUE(ps->isPlaying());
    run(ps, 1.1f);
    EXPECT_EQ(ps->particleCount(), 0);
}

TEST_F(Particles, PlayOnAwakeStartsTheSystem)
{
    auto* ps = GameObject::Create("Smoke")->AddComponent<ParticleSystem>();
    EXPECT_TRUE(ps->isPlaying());
}

TEST_F(Particles, SphereShapeSpreadsEveryWay)
{
    ParticleSystem* ps = makeSystem();
    ps->shape = ParticleShape::Sphere;
    ps->Emit(200);
    Vector3 sum(0);
    bool up = false, down = false;
    for (const Particle& p : ps->Particles()) {
        EXPECT_NEAR(glm::length(p.velocity), 2.0f, 1e-4f);
        sum += p.velocity;
        // Speed is 2, so y above 1 means within 60 degrees of straight up, which about a quarter
        // of an even spread satisfies.
        up = up || p.velocity.y > 1;
        down = down || p.velocity.y < -1;
    }
    EXPECT_TRUE(up && down);
    // Even directions nearly cancel, leaving an average of about 2 / sqrt(200) = 0.14. A half
    // sphere would give about 1.
    EXPECT_LT(glm::length(sum / 200.0f), 0.5f);
}
