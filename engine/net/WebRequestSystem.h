#pragma once
// Joins the web request pump to the frame loop: one poll at the start of every frame. The
// first request sent while an engine runs adds it to that engine, so nothing has to set it up.
#include "engine/core/EngineSystem.h"

namespace engine {

class WebRequestSystem final : public EngineSystem {
public:
    // After the default systems (input), and appended behind them when added mid-frame.
    int order() const override { return 100; }
    void OnFrameStart() override;
};

} // namespace engine
