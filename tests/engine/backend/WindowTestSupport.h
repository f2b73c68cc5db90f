#pragma once
// A hidden window with the renderer on a test engine; the test skips when none can open.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/backend/Backend.h"
#include "engine/render/RenderSystem.h"
#include "engine/testing/TestEngine.h"

namespace windowtest {

inline std::unique_ptr<engine::Backend> OpenWindow(int width = 540, int height = 960,
                                                   std::string* why = nullptr) {
    engine::BackendOptions o;
    o.width = width;
    o.height = height;
    o.hidden = false; // some X servers leave hidden windows without a back buffer
    o.vsync = false;
    o.frameCap = 0;
    o.resizable = true;
    std::string error;
    auto b = engine::CreateBackend(o, &error);
    if (why) *why = error;
    return b;
}

#define OPEN_WINDOW_OR_SKIP(var, width, height)                                                    \
    std::string var##Why;                                                                          \
    auto var = windowtest::OpenWindow(width, height, &var##Why);                                   \
    if (!var) GTEST_SKIP() << "no window can open here (" << var##Why << ")";

inline std::string ArtifactPath(const std::string& file) {
    return std::string(TUOLUO_BINARY_DIR) + "/test-artifacts/" + file;
}

} // namespace windowtest
