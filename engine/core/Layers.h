#pragma once
// The 32 named layers. Built-in: 0 "Default", 1 "TransparentFX", 2 "Ignore Raycast",
// 4 "Water", 5 "UI"; the others can be named by the game.
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

namespace engine {

class LayerMask {
public:
    static constexpr int kCount = 32;
    static int NameToLayer(std::string_view name); // -1 when unknown
    static std::string LayerToName(int layer);       // "" when unnamed
    static void SetLayerName(int layer, std::string_view name);
    static uint32_t GetMask(std::initializer_list<std::string_view> names);
    static constexpr uint32_t kEverything = 0xFFFFFFFFu;
    static constexpr uint32_t kDefaultRaycastLayers = ~(1u << 2); // all but "Ignore Raycast"
};

} // namespace engine
