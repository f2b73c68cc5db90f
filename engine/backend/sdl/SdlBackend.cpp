/*
 * Opens a window with an OpenGL 3.3 core context and ties it to the engine's frames. Create makes
 * sure a display answers, makes window and context, installs the renderer on them, then adds a
 * frame system that polls events when a frame starts and swaps when it ends. Window, sizes, quit
 * flag and timers live in one State, owned jointly by the backend, the frame system and the
 * context handle given to the renderer. Polled events are converted with the sizes in State before
 * they reach the input queue.
 */
#include "engine/backend/sdl/SdlBackend.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>

#include "engine/audio/AudioSystem.h"
#include "engine/backend/FramePacing.h"
#include "engine/backend/sdl/FrameReport.h"
#include "engine/backend/sdl/SdlInput.h"
#include "engine/core/Debug.h"
#include "engine/core/Engine.h"
#include "engine/core/Screen.h"
#include "engine/input/Input.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/text/TextFontMetrics.h"

namespace engine {

struct SdlBackend::State {
    Engine* engine = nullptr;
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
    bool quit = false;
    int frameCap = 60;
    // Counter value once the previous frame was swapped and held; 0 until the first capped
    // Present, which is therefore not held.
    Uint64 lastPresent = 0;
    sdl::PointMapping mapping;
    std::optional<FrameReport> report;
    // Set by Pump only while the report is on; 0 keeps a Present that precedes the first Pump out
    // of the report.
    Uint64 frameStart = 0;
    Uint64 askedAt = 0; // when the window was asked for
    bool firstShown = false;

    // The context goes before its window, and both before the video subsystem they depend on.
    // Create starts the subsystems before it makes a State, so from then on its early returns
    // clean up just by dropping the State.
    ~State() {
        if (context) SDL_GL_DeleteContext(context);
        if (window) SDL_DestroyWindow(window);
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    }

    // Brings the mapping, Screen and the renderer to the window's present size together. Create
    // calls it once after the renderer is installed, Pump again on each size or display change.
    void UpdateSizes() {
        SDL_GetWindowSize(window, &mapping.window.x, &mapping.window.y);
        SDL_GL_GetDrawableSize(window, &mapping.drawable.x, &mapping.drawable.y);
        mapping.drawable = glm::max(mapping.drawable, glm::ivec2(1));
        Screen::SetResolution(mapping.drawable.x, mapping.drawable.y);
        // The display's DPI counts window points, so it is scaled to drawable pixels: 96 DPI with
        // an 800 point window and a 1600 pixel drawable gives 192. When SDL knows no DPI, Screen
        // keeps the value it has.
        int display = SDL_GetWindowDisplayIndex(window);
        float ddpi = 0;
        if (display >= 0 && SDL_GetDisplayDPI(display, &ddpi, nullptr, nullptr) == 0 && ddpi > 0)
            Screen::SetDpi(ddpi * float(mapping.drawable.x) / float(std::max(1, mapping.window.x)));
        if (auto* r = RenderSystem::Find())
            r->SetDrawableSize(mapping.drawable.x, mapping.drawable.y);
    }

    void Pump() {
        if (report) frameStart = SDL_GetPerformanceCounter();
        SDL_Event e;
        // Events are handled in queue order, so mouse and touch events behind a resize are already
        // mapped with the new sizes.
        while (SDL_PollEvent(&e)) {
            if (e.type == SDL_QUIT) {
                quit = true;
                // Closing is told twice: the engine gets a quit request, and the flag answers
                // ShouldQuit for whoever drives the backend.
                if (engine) engine->RequestQuit(0);
                continue;
            }
            if (e.type == SDL_WINDOWEVENT) {
                if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED ||
                    e.window.event == SDL_WINDOWEVENT_RESIZED ||
                    e.window.event == SDL_WINDOWEVENT_DISPLAY_CHANGED)
                    UpdateSizes();
                continue;
            }
            if (auto input = sdl::ToInputEvent(e, mapping)) Input::Enqueue(std::move(*input));
        }
    }

    void Present() {
        SDL_GL_SwapWindow(window);
        // Measured ahead of the cap's sleep below, which would otherwise count as work.
        if (report && frameStart) Report();
        if (frameCap <= 0) return;
        // Vsync usually paces the swap already; without it (virtual displays, vsync off)
        // the cap sleeps away the rest of the frame.
        Uint64 freq = SDL_GetPerformanceFrequency();
        // Counter ticks per frame. At 1,000,000,000 ticks a second and a cap of 60 that is
        // 16,666,666; if 10 ms have passed, 6,666,666 ticks are left, which the division below
        // rounds down to a 6 ms sleep.
        Uint64 period = freq / Uint64(frameCap);
        Uint64 now = SDL_GetPerformanceCounter();
        if (lastPresent && now - lastPresent < period) {
            Uint64 ms = (period - (now - lastPresent)) * 1000 / freq;
            if (ms > 0) SDL_Delay(Uint32(ms));
            now = SDL_GetPerformanceCounter();
        }
        // Taken after the sleep, so the next frame is measured from when this one was really
        // released.
        lastPresent = now;
    }

    // Called only with report set and a frame start recorded. Draw counts stay 0 when there is no
    // renderer.
    void Report() {
        FrameSample sample;
        sample.workMs = double(SDL_GetPerformanceCounter() - frameStart) * 1000.0 /
                        double(SDL_GetPerformanceFrequency());
        if (auto* r = RenderSystem::Find()) {
            sample.drawCalls = r->stats().drawCalls;
            sample.triangles = r->stats().triangles;
        }
        // Logged once per State. The span starts at the top of Create, so it includes starting
        // SDL, any retries for a busy display and the setup up to the first swap.
        if (!firstShown) {
            firstShown = true;
            char line[160];
            std::snprintf(line, sizeof line,
                          "First frame: shown %.1f ms after the window was asked for, %.1f ms of "
                          "it the frame's own work",
                          double(SDL_GetPerformanceCounter() - askedAt) * 1000.0 /
                              double(SDL_GetPerformanceFrequency()),
                          sample.workMs);
            Debug::Log(line);
        }
        if (auto line = report->Add(sample)) Debug::Log(*line);
    }
};

namespace {

// Polls the window before input is applied, shows the frame when everything has drawn.
class SdlFrameSystem final : public EngineSystem {
public:
    explicit SdlFrameSystem(std::shared_ptr<SdlBackend::State> s) : state_(std::move(s)) {}
    // Ordered ahead of InputSystem: events queued by Pump must be there when that system applies
    // input, or they would count a frame late.
    int order() const override { return InputSystem::kOrder - 10; }
    void OnFrameStart() override { state_->Pump(); }
    void OnEndOfFrame() override { state_->Present(); }

private:
    std::shared_ptr<SdlBackend::State> state_;
};

// A window that fits on the display it opens on, keeping the asked aspect ratio.
glm::ivec2 FitToDisplay(int width, int height) {
    SDL_Rect usable;
    if (SDL_GetDisplayUsableBounds(0, &usable) != 0 || usable.w <= 0 || usable.h <= 0)
        return {width, height};
    // The 1.0 keeps a small window from being enlarged. Asking for 1920x1080 on a usable 1280x1000
    // gives a scale of 0.667 from the width, hence 1280x720.
    float scale = std::min({1.0f, float(usable.w) / float(width), float(usable.h) / float(height)});
    return {std::max(1, int(std::lround(float(width) * scale))),
            std::max(1, int(std::lround(float(height) * scale)))};
}

} // namespace

std::unique_ptr<SdlBackend> SdlBackend::Create(Engine& engine, const BackendOptions& options,
                                               std::string* error) {
    Uint64 askedAt = SDL_GetPerformanceCounter();
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        *error = std::string("no video device: ") + SDL_GetError();
        return nullptr;
    }
    // Without a display SDL falls back to drivers that show nothing; a game window that no
    // one can see is an error unless asked for by name. A display that is there but busy
    // (a loaded virtual server) gets a few more tries.
    auto invisible = [] {
        std::string d = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
        return (d == "offscreen" || d == "dummy") && !SDL_getenv("SDL_VIDEODRIVER");
    };
    bool hasDisplay = SDL_getenv("DISPLAY") || SDL_getenv("WAYLAND_DISPLAY");
    // Restarting the subsystems makes SDL choose a driver again. Five tries 200 ms apart wait
    // about a second in all, and without a display variable there is no waiting.
    for (int attempt = 0; invisible() && hasDisplay && attempt < 5; ++attempt) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        SDL_Delay(200);
        SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    }
    if (invisible()) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        if (!hasDisplay) {
            *error = "no display (DISPLAY and WAYLAND_DISPLAY are not set; "
                     "SDL_VIDEODRIVER=offscreen draws without one)";
        } else {
            // The fallback driver started without an error, so there is no reason to report yet.
            // Starting the x11 driver by name makes SDL say why it fails; the text is copied
            // before the video quits again.
            std::string why = SDL_VideoInit("x11") == 0 ? "" : SDL_GetError();
            SDL_VideoQuit();
            *error = "the display does not answer" + (why.empty() ? "" : ": " + why);
        }
        return nullptr;
    }
    auto state = std::make_shared<State>();
    state->engine = &engine;
    // A manual clock (tests, --fixed-dt) makes frames as fast as it can: no cap, no vsync.
    state->frameCap = FrameCapFor(engine, options);
    const bool vsync = VsyncFor(engine, options);
    if (auto frames = FrameReport::FramesFromEnvironment()) state->report.emplace(*frames);
    state->askedAt = askedAt;

    // SDL reads these attributes when it creates the window and context, so they must be set
    // before both.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
    if (options.resizable) flags |= SDL_WINDOW_RESIZABLE;
    if (options.hidden) flags |= SDL_WINDOW_HIDDEN;
    // A hidden window keeps the exact size asked for, even one larger than the display.
    glm::ivec2 size = options.hidden ? glm::ivec2(options.width, options.height)
                                     : FitToDisplay(options.width, options.height);
    state->window = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED,
                                     SDL_WINDOWPOS_CENTERED, size.x, size.y, flags);
    if (!state->window) {
        *error = std::string("cannot create the window: ") + SDL_GetError();
        return nullptr;
    }
    state->context = SDL_GL_CreateContext(state->window);
    if (!state->context) {
        *error = std::string("cannot create an OpenGL 3.3 core context: ") + SDL_GetError();
        return nullptr;
    }
    SDL_GL_MakeCurrent(state->window, state->context);
    // A refused swap interval is only a warning, and only if vsync was wanted, as Present still
    // keeps the frame cap by sleeping.
    if (SDL_GL_SetSwapInterval(vsync ? 1 : 0) != 0 && vsync)
        Debug::LogWarning(std::string("No vsync, holding to the frame cap only: ") +
                          SDL_GetError());

    // The renderer keeps the window and context alive until its GL objects are gone.
    std::shared_ptr<void> context(state, state->context);
    // The handle points at the GL context but shares ownership of the whole State, so holding it
    // also holds the window.
    if (!RenderSystem::Install(engine, context, error)) return nullptr;
    state->UpdateSizes();
    // Input's system exists before the first events arrive, so they count in their frame.
    engine.EnsureSystem<InputSystem>();
    engine.AddSystem(std::make_unique<SdlFrameSystem>(state));
    InstallTextFontMetrics();
    if (options.audio)
        AudioSystem::Get().OpenMixer();
    else
        AudioSystem::Get();
    // SDL sends the SDL_TEXTINPUT events that ToInputEvent turns into text only while text input
    // is started.
    SDL_StartTextInput();
    Debug::Log("Window " + std::to_string(state->mapping.window.x) + "x" +
               std::to_string(state->mapping.window.y) + " (drawable " +
               std::to_string(state->mapping.drawable.x) + "x" +
               std::to_string(state->mapping.drawable.y) + "), renderer " +
               RenderSystem::Find()->rendererName() + ", sound " + AudioSystem::Get().deviceName());
    // The constructor is private, which rules out std::make_unique.
    return std::unique_ptr<SdlBackend>(new SdlBackend(std::move(state)));
}

// Gives up only the backend's share of State; the window stays open while the frame system or the
// renderer still holds one.
SdlBackend::~SdlBackend() = default;

// The frame system already does this at each frame start. With the report on, another call also
// restarts the frame's work timer.
void SdlBackend::PumpEvents() {
    state_->Pump();
}

void SdlBackend::Present() {
    state_->Present();
}

bool SdlBackend::SaveScreenshot(const std::string& path) {
    RenderSystem* r = RenderSystem::Find();
    if (!r) {
        Debug::LogError("Cannot write the screenshot " + path + ": the renderer is gone");
        return false;
    }
    // Draws the frame anew before reading, since the back buffer's contents are not defined after
    // a swap.
    r->RenderFrame();
    std::string error;
    if (!SavePng(r->ReadPixels(), path, &error)) {
        Debug::LogError("Cannot write the screenshot " + error);
        return false;
    }
    Debug::Log("Screenshot written to " + path);
    return true;
}

bool SdlBackend::ShouldQuit() const {
    return state_->quit;
}

glm::ivec2 SdlBackend::windowSize() const {
    return state_->mapping.window;
}

glm::ivec2 SdlBackend::drawableSize() const {
    return state_->mapping.drawable;
}

} // namespace engine
