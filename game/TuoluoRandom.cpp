#include "game/TuoluoRandom.h"

namespace {

uint64_t seed_ = 1;
uint64_t state_ = 0;

// SplitMix64: small, fast and identical on every platform.
uint64_t Mix(uint64_t& s) {
    uint64_t z = (s += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

bool seeded_ = false;

} // namespace

void TuoluoRandom::Seed(uint64_t seed) {
    seed_ = seed;
    state_ = seed;
    seeded_ = true;
}

uint64_t TuoluoRandom::CurrentSeed() {
    return seed_;
}

uint64_t TuoluoRandom::Next() {
    if (!seeded_) Seed(seed_);
    return Mix(state_);
}

int32_t TuoluoRandom::Range(int32_t min, int32_t maxExclusive) {
    if (maxExclusive <= min) return min;
    uint64_t span = uint64_t(int64_t(maxExclusive) - int64_t(min));
    // Multiply-shift keeps the bias below 2^-32 for the small spans the game uses.
    uint64_t r = Next() >> 32;
    return int32_t(int64_t(min) + int64_t((r * span) >> 32));
}

float TuoluoRandom::Range(float min, float max) {
    // 24 bits give every float step of [0, 1] with both ends reachable.
    double unit = double(Next() >> 40) / double((1u << 24) - 1);
    return float(double(min) + (double(max) - double(min)) * unit);
}
