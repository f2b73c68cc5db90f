#pragma once
// Glyph metrics of the real fonts for the UI's text layout (Font::SetMetricsProvider). The
// windowed backend installs them; headless runs keep the estimate.
namespace engine {

void InstallTextFontMetrics();

} // namespace engine
