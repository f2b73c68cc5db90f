#pragma once
// The application icon: a spinning top on a deep-blue rounded square, drawn in code so the
// build makes it and no binary picture lives in the repository.
#include "engine/render/RgbaImage.h"

namespace icon {

// SIZE x SIZE pixels (at least 16), anti-aliased, transparent outside the rounded square.
engine::RgbaImage DrawTopIcon(int size);

} // namespace icon
