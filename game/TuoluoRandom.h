#pragma once
// The one random source of the game: arena choice, opponent picks, critical draws, opponent
// timers and bomb decisions all draw from it, so a battle replays from its seed (together
// with a fixed frame time). The draws are computed here rather than by the standard library's
// distributions, whose results differ between library versions.
#include <cstdint>

class TuoluoRandom {
public:
    // Restarts the sequence.
    static void Seed(uint64_t seed);
    static uint64_t CurrentSeed();
    // An integer in [min, maxExclusive); min when the range is empty.
    static int32_t Range(int32_t min, int32_t maxExclusive);
    // A float in [min, max], both ends included.
    static float Range(float min, float max);
    // 64 raw bits.
    static uint64_t Next();
};
