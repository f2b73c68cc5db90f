/*
 * Sets the process up from the run options, loads the boot scene and ticks the engine until the
 * game quits, a signal arrives or a frame or time limit is reached. The random source is seeded
 * after the boot scene has loaded but before the first tick. A failed set-up step or screenshot
 * prints one line and returns 2; otherwise the engine's exit code is returned.
 */
#include "game/app/GameLoop.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <random>
#include <thread>

#include "engine/backend/Backend.h"
#include "engine/core/Application.h"
#include "engine/core/Debug.h"
#include "engine/core/Engine.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Settings.h"
#include "engine/core/Time.h"
#include "game/TuoluoRandom.h"
#include "game/bot/BattleBot.h"
#include "game/main.h"
#include "ormek/Modules/LuaManagerModule/LuaManagerModule.h"
#include "sdk/googlesignin/GoogleAccountDialog.h"

namespace {

// The handler only sets this flag and the loop reads it between frames, so a signal lets the
// current frame finish and the screenshot below is still written.
std::atomic<bool> stopSignal{false};
void OnSignal(int) {
    stopSignal = true;
}

constexpr double kFrameSeconds = 1.0 / 60.0;

// One line on stderr, the way a fatal error leaves the program.
int Fatal(const std::string& reason) {
    std::fprintf(stderr, "tuoluo: %s\n", reason.c_str());
    return 2;
}

} // namespace

int RunGame(const RunOptions& options, const char* argv0) {
    engine::Application::Init(argv0);
    if (!options.dataDir.empty()) {
        std::string error;
        if (!engine::Application::CreatePrivateFolder(options.dataDir, &error))
            return Fatal("cannot create the data folder " + options.dataDir + ": " + error);
        engine::Application::SetPersistentDataPath(options.dataDir);
    }
    if (!options.logFile.empty() && !engine::Debug::OpenLogFile(options.logFile))
        return Fatal("cannot open the log file " + options.logFile);
    engine::Settings::Load(engine::Settings::DefaultPath());

    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);

    const bool fixedDt = options.fixedDt || options.bot;
    // The manual clock moves only through Advance in the loop, by 1/60 second a frame however long
    // the frame took. Both clocks are declared before the engine that holds a pointer to one of
    // them, so they outlive it.
    engine::ManualClock manual;
    engine::RealClock real;
    engine::Clock* clock = fixedDt ? static_cast<engine::Clock*>(&manual) : &real;
    engine::Engine engine(clock);

    // The window shows the reference screen at half scale (540 x 960 for 1080 x 1920),
    // shrunk further when the display is smaller; headless, Screen is the size itself.
    engine::BackendOptions backendOptions;
    backendOptions.headless = options.headless;
    // The lower bound of 1 matters for a width of 1, which integer division would turn into 0.
    backendOptions.width = options.headless ? options.width : std::max(1, options.width / 2);
    backendOptions.height = options.headless ? options.height : std::max(1, options.height / 2);
    std::string backendError;
    auto backend = engine::CreateBackend(backendOptions, &backendError);
    if (!backend) return Fatal("cannot open the game window: " + backendError);
    // A window asks for the Google account in a dialog; headless runs take it from the settings.
    if (!options.headless) google::GoogleAccountDialog::Install();

    // Set before the boot scene loads, because that scene names the main behaviour.
    main::Sample = options.sample;
    std::string boot = engine::Application::dataPath() + "/Boot.scene.json";
    if (!engine::SceneManager::LoadSceneFromFile(boot))
        return Fatal("cannot load the boot scene " + boot);

    // Without a given seed, two 32-bit draws form one 64-bit seed: the cast widens the first
    // before the shift moves it to the upper half.
    TuoluoRandom::Seed(
        options.seed.value_or(uint64_t(std::random_device{}()) << 32 | std::random_device{}()));
    std::unique_ptr<BattleBot> bot;
    // Without a seed the bot starts from 1 while the game's source gets a random one, so give a
    // seed when a bot run has to repeat.
    if (options.bot) bot = std::make_unique<BattleBot>(options.battles, options.seed.value_or(1));

    using Steady = std::chrono::steady_clock;
    auto nextFrame = Steady::now();
    int frames = 0;
    std::string luaFile = options.luaFile;
    while (!engine.quitRequested() && !stopSignal) {
        if (options.frames && frames >= *options.frames) break;
        // The margin absorbs rounding in the summed frame times: sixty steps of 1/60 may end just
        // below 1, and a one-second run would then take a 61st frame.
        if (options.seconds && engine::Time::time() >= *options.seconds - 1e-9) break;
        if (fixedDt) manual.Advance(kFrameSeconds);
        engine.Tick();
        if (bot) bot->Step();
        ++frames;
        // Tried after each frame until the call returns true; clearing the name then keeps the
        // file from running again.
        if (!luaFile.empty() && ormek::LuaManagerModule::RunFileIfStarted(luaFile)) luaFile.clear();
        if (!fixedDt) {
            // Pace real-time runs so an idle game does not spin a core.
            nextFrame += std::chrono::microseconds(int64_t(kFrameSeconds * 1e6));
            // A frame that overran its slot restarts the schedule from now, so one long frame is
            // not followed by a burst of unpaced ones.
            auto now = Steady::now();
            if (nextFrame > now)
                std::this_thread::sleep_until(nextFrame);
            else
                nextFrame = now;
        }
    }
    if (!options.screenshot.empty() && !backend->SaveScreenshot(options.screenshot))
        return Fatal("cannot write the screenshot " + options.screenshot);
    return engine.exitCode();
}
