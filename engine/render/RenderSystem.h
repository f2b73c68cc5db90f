#pragma once
// RenderSystem: the OpenGL renderer. The windowed backend installs it on the context it
// creates; headless runs have none (Find() returns nullptr) and draw nothing. Everything but
// Find() is built into the window library (engine/window), so only code that runs with a
// window (the SDL backend, tests and benchmarks that read pixels) calls the rest. Each frame
// (step 6 of the frame loop) it draws every enabled camera by depth: clear, lit meshes,
// transparent meshes and particles, then the UI canvases of that camera; screen-overlay
// canvases come last.
#include <memory>
#include <string>

#include <glm/glm.hpp>

#include "engine/core/EngineSystem.h"
#include "engine/render/RenderQuality.h"
#include "engine/render/RgbaImage.h"

namespace engine {

class Engine;

struct RenderStats {
    int drawCalls = 0;
    int triangles = 0;
    int cameras = 0;
    int shadowCasters = 0;
    int textUploads = 0; // text images rasterised and uploaded this frame
    int textCached = 0;  // text images kept from earlier frames
};

class RenderSystem : public EngineSystem {
public:
    // Creates the renderer on the GL context current on this thread and adds it to ENGINE.
    // CONTEXT keeps that context alive until the renderer has released its GL objects.
    // nullptr with ERROR set when the context lacks OpenGL 3.3.
    static RenderSystem* Install(Engine& engine, std::shared_ptr<void> context,
                                 std::string* error = nullptr);
    // The running engine's renderer, or nullptr (headless). Always loaded: it asks a table
    // the renderer joins when installed, not the engine's systems by type.
    static RenderSystem* Find();

    ~RenderSystem() override;

    int order() const override { return 100; }
    void OnRender() override;

    // The size of the surface drawn into, in pixels.
    void SetDrawableSize(int width, int height);
    glm::ivec2 drawableSize() const;

    // Draws the current state of the scene into the back buffer now.
    void RenderFrame();
    // The back buffer as drawn, top row first.
    RgbaImage ReadPixels() const;

    const RenderStats& stats() const;
    // The GL driver, e.g. "llvmpipe (LLVM 15.0.6, 256 bits)".
    std::string rendererName() const;
    // The level chosen when the renderer was installed (setting "render.quality").
    RenderQuality quality() const;

    struct Impl;

private:
    RenderSystem();
    // The table Find() reads: an installed renderer joins it, a destroyed one leaves.
    static void Track(Engine& engine, RenderSystem* system);
    static void Untrack(RenderSystem* system);
    std::unique_ptr<Impl> impl_;
};

} // namespace engine
