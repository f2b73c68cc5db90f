#include "engine/core/Screen.h"

#include <atomic>

namespace engine {
namespace {
// Atomics: a backend may resize from its event thread while the game reads the size.
std::atomic<int> gWidth{Screen::kDefaultWidth};
std::atomic<int> gHeight{Screen::kDefaultHeight};
std::atomic<float> gDpi{Screen::kDefaultDpi};
std::atomic<unsigned> gVersion{0};
} // namespace

int Screen::width() {
    return gWidth.load();
}
int Screen::height() {
    return gHeight.load();
}
float Screen::dpi() {
    return gDpi.load();
}
unsigned Screen::version() {
    return gVersion.load();
}

void Screen::SetResolution(int w, int h) {
    if (w <= 0 || h <= 0) return;
    if (w == gWidth.load() && h == gHeight.load()) return;
    gWidth.store(w);
    gHeight.store(h);
    ++gVersion;
}

void Screen::SetDpi(float d) {
    if (d > 0) gDpi.store(d);
}

void Screen::Reset() {
    SetResolution(kDefaultWidth, kDefaultHeight);
    gDpi.store(kDefaultDpi);
}

} // namespace engine
