#pragma once
// Screen: the size of the drawing surface in pixels and its density. The windowed backend
// sets it from the window; headless runs and tests set it by hand. Default 1080 x 1920, the
// portrait reference size of the game.
namespace engine {

class Screen {
public:
    static int width();
    static int height();
    static float dpi();
    // Sets the surface size; non-positive sizes are ignored.
    static void SetResolution(int width, int height);
    static void SetDpi(float dpi);
    // Back to 1080 x 1920 at 160 dpi.
    static void Reset();
    // Increases whenever the size changes, so layouts can notice.
    static unsigned version();

    static constexpr int kDefaultWidth = 1080;
    static constexpr int kDefaultHeight = 1920;
    static constexpr float kDefaultDpi = 160;
};

} // namespace engine
