/*
 * Keeps one process-wide table of layer names, indexed by layer number, and translates between
 * names, numbers and bit masks.
 */
#include "engine/core/Layers.h"

#include <array>
#include <mutex>

namespace engine {
namespace {
std::array<std::string, LayerMask::kCount>& Names() {
    static std::array<std::string, LayerMask::kCount> names = [] {
        std::array<std::string, LayerMask::kCount> n;
        n[0] = "Default";
        n[1] = "TransparentFX";
        n[2] = "Ignore Raycast";
        n[4] = "Water";
        n[5] = "UI";
        return n;
    }();
    return names;
}
} // namespace

// An empty name is refused because unnamed layers hold empty strings and would match it. If two
// layers share a name, the lower number wins.
int LayerMask::NameToLayer(std::string_view name) {
    if (name.empty()) return -1;
    auto& names = Names();
    for (int i = 0; i < kCount; ++i)
        if (names[i] == name) return i;
    return -1;
}

std::string LayerMask::LayerToName(int layer) {
    if (layer < 0 || layer >= kCount) return {};
    return Names()[layer];
}

void LayerMask::SetLayerName(int layer, std::string_view name) {
    if (layer < 0 || layer >= kCount) return;
    Names()[layer] = std::string(name);
}

// Each known name sets the bit of its layer: "Water" and "UI" give 16 + 32 = 48. Unknown names add
// nothing.
uint32_t LayerMask::GetMask(std::initializer_list<std::string_view> names) {
    uint32_t mask = 0;
    for (auto n : names) {
        int l = NameToLayer(n);
        if (l >= 0) mask |= 1u << l;
    }
    return mask;
}

} // namespace engine
