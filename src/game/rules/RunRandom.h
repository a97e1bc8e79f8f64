// RunRandom: the one random source of a run (tile designs, scenery, camera sways, a theme picked at
// random), seeded when the run's scene is built, so the same song, seed and touches give the same run.
// The seed is drawn afresh for every run unless one was fixed (--seed).
#pragma once

#include <cstdint>
#include <optional>
#include <random>

class RunRandom {
public:
    static std::mt19937& Engine();
    // The seed the current run started from.
    static uint32_t Seed();
    // A fixed seed for every run from now on; none draws one per run again.
    static void SetFixedSeed(std::optional<uint32_t> seed);
    // Starts a run: takes the fixed seed or draws one, and reseeds the engine.
    static void NewRun();
};
