#pragma once
// The headless bot: from the home scene it takes the best owned top into battle, steers it
// against the nearest opponent (keeping clear of the edge), takes the plain reward on the
// result panel and goes home, BATTLES times. Each battle restarts the game's random source
// from a seed derived from the base seed and the battle's number, and ends with one JSON line
// on standard output.
#include <cstdint>
#include <string>

class BattleBot {
public:
    // STANDALONE: print the lines on standard output and end the program after the last
    // battle; otherwise the lines are only kept (LastLine).
    BattleBot(int battles, uint64_t seed, bool standalone = true);
    const std::string& LastLine() const { return lastLine_; }
    ~BattleBot();

    // After each frame.
    void Step();
    bool Done() const { return played_ >= battles_; }
    // The seed of battle INDEX (0-based) for base seed SEED.
    static uint64_t BattleSeed(uint64_t seed, int index);
    // Battles abandoned after this much game time count as lost.
    static constexpr float kBattleTimeLimit = 600;

private:
    enum class Phase { WaitHome, WaitBattle, Fighting, WaitPanel, Leaving };
    void Report();
    int battles_;
    uint64_t seed_;
    int played_ = 0;
    Phase phase_ = Phase::WaitHome;
    uint64_t battleSeed_ = 0;
    float phaseStart_ = 0;
    bool standalone_ = true;
    std::string lastLine_;
};
