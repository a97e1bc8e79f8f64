// RunRandom: a Mersenne Twister reseeded per run.
#include "game/rules/RunRandom.h"

namespace {

// Keeps one engine for the whole program, made on first use and restarted by NewRun.
struct State {
    std::mt19937 engine{0};
    uint32_t seed = 0;
    std::optional<uint32_t> fixed;
};

State& S()
{
    static State s;
    return s;
}

} // namespace

std::mt19937& RunRandom::Engine()
{
    return S().engine;
}

uint32_t RunRandom::Seed()
{
    return S().seed;
}

void RunRandom::SetFixedSeed(std::optional<uint32_t> seed)
{
    S().fixed = seed;
}

void RunRandom::NewRun()
{
    State& s = S();
    // The chosen seed is stored before reseeding, so Seed() can name a drawn one too.
    s.seed = s.fixed ? *s.fixed : std::random_device{}();
    s.engine.seed(s.seed);
}
