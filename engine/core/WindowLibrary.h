#pragma once
// The window library: everything that needs a display, a GL driver, real fonts or a sound
// device (the SDL backend, the OpenGL renderer, the text rasterizer, the mixer device) lives in
// libengine_window.so, which no executable links. A headless run never opens it, so it maps
// none of SDL, GL, FreeType, HarfBuzz or the sound servers' libraries.
//
// Loading it runs its entry point, which installs the factories the always-loaded parts ask
// for (the windowed backend, the mixer device). The library sits beside the engine's own
// libraries (build/lib, or <prefix>/lib/tuoluo when installed).
#include <string>

namespace engine {

// Opens the window library once per process and installs its factories. Later calls return
// the first call's result. False with ERROR set when the file is missing or will not load.
// Safe from any thread.
bool LoadWindowLibrary(std::string* error = nullptr);

// Whether the window library is loaded in this process (it never unloads).
bool WindowLibraryLoaded();

// Where LoadWindowLibrary looks for the library: beside the engine's core library.
std::string WindowLibraryPath();

// The name of the entry point the library exports: `extern "C" void engine_window_install()`.
inline constexpr const char* kWindowLibraryEntry = "engine_window_install";

} // namespace engine
