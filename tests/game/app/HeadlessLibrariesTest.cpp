// What the shipped game maps into memory: a headless bot battle loads no window, GL, font,
// image or sound library, while asking for a window opens the window library and SDL with it.
// The dynamic loader's own record (LD_DEBUG=files) lists every object loaded over the whole
// run, including those opened with dlopen, so nothing loaded and dropped again goes unseen.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <set>
#include <string>
#include <sys/wait.h>

#include "tests/engine/core/ScratchFolder.h"

namespace {

namespace fs = std::filesystem;

using Folder = engine::test::ScratchFolder;

struct RecordedRun {
    int status = -1;
    std::set<std::string> loaded; // file names, e.g. "libSDL2-2.0.so.0"
};

// Runs the game with ARGS and the loader's record written into F (one file per process).
RecordedRun RunRecorded(const Folder& f, const std::string& env, const std::string& args) {
    fs::path record = f / "record";
    fs::create_directories(record);
    std::string cmd = env + " LD_DEBUG=files LD_DEBUG_OUTPUT=" + (record / "ld").string() + " " +
                      std::string(TUOLUO_BINARY_DIR) + "/bin/tuoluo " + args + " --data-dir " +
                      (f / "data") + " >" + (f / "out.txt") + " 2>&1";
    RecordedRun run;
    int status = std::system(cmd.c_str());
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    // "  1234:	file=libSDL2-2.0.so.0 [0];  needed by ..." and "... dynamically loaded by ...".
    static const std::regex kFile(R"(file=(\S+) \[)");
    for (const auto& entry : fs::directory_iterator(record)) {
        std::ifstream in(entry.path());
        std::string line;
        while (std::getline(in, line)) {
            std::smatch m;
            if (std::regex_search(line, m, kFile))
                run.loaded.insert(fs::path(m[1].str()).filename().string());
        }
    }
    return run;
}

// Libraries only a window, a GL driver, the font rasterizer, SDL's image codecs or a sound
// device needs.
const std::regex kWindowOnly(R"(^lib()"
                             R"(SDL2|engine_window|epoxy|GL|EGL|GLX|gbm|drm|vulkan|)"
                             R"(X11|X[a-z]+|xcb|xkbcommon|wayland|decor|dbus|)"
                             R"(freetype|harfbuzz|png|jpeg|tiff|webp|)"
                             R"(asound|pulse|sndio|jack|fluidsynth|modplug)"
                             R"()[-_.0-9a-z]*\.so.*)");

std::set<std::string> WindowOnly(const std::set<std::string>& loaded) {
    std::set<std::string> found;
    for (const auto& name : loaded)
        if (std::regex_match(name, kWindowOnly)) found.insert(name);
    return found;
}

std::string Joined(const std::set<std::string>& names) {
    std::string out;
    for (const auto& n : names)
        out += n + " ";
    return out;
}

} // namespace

TEST(HeadlessLibraries, ABotBattleLoadsNoWindowGlFontImageOrSoundLibrary) {
    Folder f;
    RecordedRun run = RunRecorded(f, "", "--headless --bot --battles 1 --seed 3");
    ASSERT_EQ(run.status, 0);
    // The record is real: the engine's own libraries are in it.
    ASSERT_TRUE(run.loaded.count("libengine_core.so")) << Joined(run.loaded);
    ASSERT_TRUE(run.loaded.count("libengine_render.so")) << Joined(run.loaded);
    EXPECT_EQ(Joined(WindowOnly(run.loaded)), "");
}

TEST(HeadlessLibraries, AskingForAWindowOpensTheWindowLibraryAndSdl) {
    Folder f;
    // Without a display the window then fails with its reason; the libraries are loaded by
    // that point either way.
    RecordedRun run =
        RunRecorded(f, "env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER", "--frames 1");
    std::set<std::string> found = WindowOnly(run.loaded);
    EXPECT_TRUE(found.count("libengine_window.so")) << Joined(run.loaded);
    EXPECT_TRUE(found.count("libSDL2-2.0.so.0")) << Joined(run.loaded);
    EXPECT_TRUE(found.count("libepoxy.so.0")) << Joined(run.loaded);
}
