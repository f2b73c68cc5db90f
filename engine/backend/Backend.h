#pragma once
// Backend: what the game runs on. `headless` has no window and no GL context (dummy audio,
// scripted or no input); `sdl` opens a window with an OpenGL 3.3 context, the renderer, the
// SDL2_mixer sound device and real input. `sdl` is built into the window library, which the
// first windowed CreateBackend opens (engine/core/WindowLibrary.h), so a headless process
// never maps SDL or GL. The executable makes one after the engine:
//
//   engine::Engine engine;
//   engine::BackendOptions options;           // 540 x 960 window, vsync, 60 fps cap
//   options.headless = false;
//   auto backend = engine::CreateBackend(options);
//   if (!backend) return 1;                        // the reason is logged
//   while (!engine.quitRequested()) engine.Tick(); // the backend joins every frame
//   backend->SaveScreenshot("shot.png");
//
// The backend joins the engine's frame loop itself: it polls window and input events at the
// start of each frame (PumpEvents) and shows the drawn frame at its end (Present, with vsync
// and a frame cap). Closing the window asks the engine to quit. The backend may be destroyed
// before or after the engine.
#include <memory>
#include <string>

#include <glm/glm.hpp>

namespace engine {

struct BackendOptions {
    bool headless = false;
    // Window size in screen points (the drawable may have more pixels on HiDPI screens);
    // headless: the Screen size.
    int width = 540;
    int height = 960;
    std::string title = "TuoLuo";
    bool resizable = true;
    bool vsync = true;
    // Frames per second at most (0: no cap); keeps an idle game from spinning a core. An
    // engine on a manual clock is never held back.
    int frameCap = 60;
    // Keep the window hidden (windowed tests, screenshots).
    bool hidden = false;
    // Open the sound device (sdl); without one, sound stays silent but timed.
    bool audio = true;
};

class Backend {
public:
    virtual ~Backend() = default;
    // "headless" or "sdl".
    virtual const char* name() const = 0;
    bool headless() const { return std::string(name()) == "headless"; }

    // Window and input events into the engine (run at the start of every frame).
    virtual void PumpEvents() = 0;
    // Shows the frame and holds to the frame cap (run at the end of every frame).
    virtual void Present() = 0;
    // Draws the scene as it is now and writes the window's pixels as a PNG. False (logged)
    // when there is no window or the file cannot be written.
    virtual bool SaveScreenshot(const std::string& path) = 0;
    // The window was closed (or the system asked the game to quit).
    virtual bool ShouldQuit() const = 0;

    // Window size in screen points and drawable size in pixels (equal when headless).
    virtual glm::ivec2 windowSize() const = 0;
    virtual glm::ivec2 drawableSize() const = 0;
};

// Makes the backend for the current engine (Engine::Current()). nullptr with the reason
// logged (and in ERROR) when the window or its GL context cannot be made.
std::unique_ptr<Backend> CreateBackend(const BackendOptions& options, std::string* error = nullptr);
std::unique_ptr<Backend> CreateBackend(bool headless, int width = 540, int height = 960);

} // namespace engine
