// The tuoluo executable: parses the command line and runs the game.
#include <CLI/CLI.hpp>

#include "game/RegisterGameTypes.h"
#include "game/app/GameLoop.h"
#include "samples/actors/RegisterActorSampleTypes.h"

// The exit code is RunGame's result, or the parser's own code when parsing stops early.
int main(int argc, char** argv) {
    // Everything the game and the samples start by name, before any scene or module exists.
    game::RegisterGameTypes();
    sample::RegisterActorSampleTypes();
    // The parser writes straight into these fields, so an option that is not given keeps the
    // default from RunOptions.
    RunOptions options;
    CLI::App app{"TuoLuo: an arena game about spinning tops"};
    app.add_flag("--headless", options.headless, "Run without a window, sound device or GL");
    app.add_option("--data-dir", options.dataDir, "Folder for the player's data");
    // The check runs during parsing, so 0 or a negative count is refused before the game starts.
    app.add_option("--frames", options.frames, "Stop after N frames")->check(CLI::PositiveNumber);
    app.add_option("--seconds", options.seconds, "Stop after S seconds of game time")
        ->check(CLI::PositiveNumber);
    app.add_flag("--fixed-dt", options.fixedDt,
                 "Advance the clock by exactly one frame (1/60 s) per frame, with no waiting "
                 "between frames (no frame cap or vsync, also in a window)");
    // Taken as text first and split into width and height after parsing. It must outlive the parse
    // call, because the option keeps a reference to it.
    std::string size;
    app.add_option("--size", size,
                   "Game screen WxH in pixels (default 1080x1920). Headless: the screen is "
                   "exactly WxH. In a window: the window opens at half of it (540x960 by "
                   "default), shrunk to fit the display, and the screen is the window's size");
    app.add_option("--log-file", options.logFile, "Also write the log to this file");
    app.add_option("--screenshot", options.screenshot, "Write the window to this PNG at the end");
    // A name outside the list is a parse error, so RunGame gets either "actors" or the untouched
    // default.
    app.add_option("--sample", options.sample, "Run a framework sample instead of the game")
        ->check(CLI::IsMember({"actors"}));
    app.add_flag("--bot", options.bot,
                 "A bot plays the battles (with --fixed-dt), one JSON line per battle on stdout");
    app.add_option("--battles", options.battles, "Battles the bot plays (default 1)")
        ->check(CLI::PositiveNumber);
    app.add_option("--seed", options.seed, "Seed of the game's randomness");
    app.add_option("--lua", options.luaFile, "Run this Lua file once the framework is up");
    try {
        app.parse(argc, argv);
        // An empty text means no size was asked for, and the defaults stay. A malformed one is
        // thrown as the parser's own error type, so it ends in the same handler as other bad
        // options.
        if (!size.empty() && !ParseSize(size, options.width, options.height))
            throw CLI::ValidationError("--size", "expected WxH, for example 540x960");
    } catch (const CLI::ParseError& e) {
        // A request for help arrives here too: exit prints the help text and returns 0, while for
        // real errors it prints the message and returns a nonzero code.
        return app.exit(e);
    }
    return RunGame(options, argv[0]);
}
