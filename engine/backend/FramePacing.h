#pragma once
// Whether a backend holds an engine's frames to real time (vsync, frame cap). Only a real
// clock is held back: on a manual clock (tests, --fixed-dt) frames follow each other as fast
// as they are made, windowed or not.
namespace engine {

class Engine;
struct BackendOptions;

// The frame cap to keep, in frames per second; 0 for none.
int FrameCapFor(const Engine& engine, const BackendOptions& options);
// Whether the swap waits for the display's vertical blank.
bool VsyncFor(const Engine& engine, const BackendOptions& options);

} // namespace engine
