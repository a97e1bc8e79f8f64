// ParticleSystem: a small CPU particle emitter for the game's smoke puffs, death burst, star
// sparkle and light rays. Bursts and continuous emission from a cone, sphere or box; each particle
// gets a start colour, lifetime, speed and size, falls with gravity, and is drawn as a quad facing
// the camera (or stretched along its motion) with alpha or additive blending.
#pragma once

#include "platform/core/Component.h"
#include "platform/core/Math.h"

#include <cstdint>
#include <memory>
#include <random>
#include <vector>

namespace platform {

class Material;

// A value picked between two bounds for every particle (equal bounds: a constant).
struct MinMax {
    float min = 0, max = 0;
    MinMax() = default;
    MinMax(float value) : min(value), max(value) {}
    MinMax(float lo, float hi) : min(lo), max(hi) {}
};

struct ParticleBurst {
    float time = 0; // seconds into each cycle
    int count = 10;
};

enum class ParticleShape { Cone, Sphere, Hemisphere, Box };
enum class ParticleBlend { Alpha, Additive };
enum class ParticleRenderMode { Billboard, Stretched };
enum class SimulationSpace { Local, World };

struct Particle {
    Vector3 position{0, 0, 0}; // in the system's simulation space
    Vector3 velocity{0, 0, 0};
    Color color;
    float size = 1;
    float rotation = 0; // degrees around the view axis
    float age = 0;
    float lifetime = 1;
};

class ParticleSystem : public Behaviour {
public:
    ParticleSystem();
    ~ParticleSystem() override;

    // Main
    float duration = 5;
    bool loop = true;
    bool playOnAwake = true;
    MinMax startLifetime{5};
    MinMax startSpeed{5};
    MinMax startSize{1};
    MinMax startRotation{0};
    Color startColor{1, 1, 1, 1};
    Color startColor2{1, 1, 1, 1}; // each particle's colour lies between the two
    bool randomBetweenColors = false;
    float gravityModifier = 0;
    float drag = 0; // share of the speed lost per second
    int maxParticles = 1000;
    SimulationSpace simulationSpace = SimulationSpace::Local;
    bool useUnscaledTime = false;

    // Emission
    float rateOverTime = 10; // particles a second while playing
    std::vector<ParticleBurst> bursts;

    // Shape, around the object's forward (+z) axis for a cone
    ParticleShape shape = ParticleShape::Cone;
    float shapeAngle = 25; // degrees from the axis
    float shapeRadius = 1;
    Vector3 shapeBoxSize{1, 1, 1};

    // Over lifetime: colour multiplied from the first to the second, size scaled between the two.
    bool colorOverLifetime = false;
    Color lifetimeColorStart{1, 1, 1, 1};
    Color lifetimeColorEnd{1, 1, 1, 0};
    bool sizeOverLifetime = false;
    float lifetimeSizeStart = 1;
    float lifetimeSizeEnd = 0;

    // Rendering
    ParticleBlend blend = ParticleBlend::Alpha;
    ParticleRenderMode renderMode = ParticleRenderMode::Billboard;
    float lengthScale = 2;              // stretched: length in sizes per unit of speed
    std::shared_ptr<Material> material; // texture and tint; none: a soft round dot
    int sortingOrder = 0;

    uint32_t randomSeed = 1;

    void Play();
    void Pause();
    // Stops emitting; live particles run out their lives unless `clear`.
    void Stop(bool clear = false);
    void Clear();
    void Emit(int count);
    // Advances the system by `seconds` (Update does this with the frame's delta time).
    void Simulate(float seconds);

    bool isPlaying() const { return playing && !paused; }
    bool isPaused() const { return paused; }
    bool isEmitting() const { return playing && emitting && !paused; }
    bool isStopped() const { return !playing && particles.empty(); }
    bool IsAlive() const { return playing || !particles.empty(); }
    int particleCount() const { return static_cast<int>(particles.size()); }
    float time() const { return cycleTime; }
    const std::vector<Particle>& Particles() const { return particles; }
    // Local to world matrix of the simulation space (identity for world-space systems).
    Matrix4 simulationToWorld() const;

    static const std::vector<ParticleSystem*>& all();

    void Awake() override;
    void Update() override;

private:
    void spawn(const Matrix4& emitterToSim);
    float pick(const MinMax& range);

    std::vector<Particle> particles;
    std::mt19937 rng;
    bool seeded = false;
    bool playing = false;
    bool emitting = false;
    bool paused = false;
    float cycleTime = 0;
    float emitDebt = 0; // fractional particles owed by the continuous rate
    size_t nextBurst = 0;
};

} // namespace platform
