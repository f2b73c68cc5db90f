#pragma once
// What the tuoluo command line asks for.
#include <cstdint>
#include <optional>
#include <string>

struct RunOptions {
    bool headless = false;
    std::string dataDir;           // player data folder override
    std::optional<int> frames;     // stop after this many frames
    std::optional<double> seconds; // stop after this much game time
    bool fixedDt = false;          // advance the clock by exactly one frame time per frame
    int width = 1080;              // reference screen size; the window scales it to fit
    int height = 1920;
    std::string logFile;
    std::string screenshot; // write the window to this PNG at the end
    bool bot = false;       // a bot plays `battles` battles (implies fixedDt)
    int battles = 1;
    std::optional<uint64_t> seed; // the game's random source starts from this seed
    std::string sample;     // a framework sample to run instead of the game
    std::string luaFile;    // run this Lua file in the script host once it has started
};

// Parses "WxH"; false when malformed or not positive.
bool ParseSize(const std::string& text, int& width, int& height);
