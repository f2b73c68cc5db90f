#pragma once
// Material: how a mesh surface looks. Shared between renderers (edit a Clone() to change one
// object only). In prefabs a material is written inline ({"color": "#FF8800", "unlit": true})
// or named as an asset ({"asset": "Gold"}).
#include <memory>

#include <glm/glm.hpp>

#include "engine/core/Asset.h"
#include "engine/core/Color.h"
#include "engine/core/PrefabFwd.h"

namespace engine {

// How a surface combines with what is behind it.
enum class BlendMode { Opaque = 0, Transparent = 1, Additive = 2 };

class Material : public Asset {
public:
    static constexpr const char* kKind = "Material";
    const char* kind() const override { return kKind; }

    Material() = default;
    explicit Material(Color c) : color(c) {}

    Color color = Color::white();
    // Light the surface gives off by itself, added after lighting.
    Color emission = Color::black();
    // Unlit surfaces show color (times texture) as is.
    bool unlit = false;
    BlendMode blend = BlendMode::Opaque;
    // 0 = matte, 1 = a small sharp highlight.
    float glossiness = 0.25f;
    // Drawn from both sides (flat shapes seen from below).
    bool doubleSided = false;
    // An image multiplied with color; any asset that the renderer can turn into a texture
    // (a texture or a sprite). Null: plain colour.
    std::shared_ptr<Asset> mainTexture;
    glm::vec2 textureScale{1, 1};
    glm::vec2 textureOffset{0, 0};

    // A new material with the same properties (and name).
    std::shared_ptr<Material> Clone() const;
    // The material's fields (not its name) as prefab properties.
    void Serialize(PrefabArchive& archive);

    // The shared default (white, lit, opaque).
    static std::shared_ptr<Material> Default();
};

template <> struct PrefabValue<std::shared_ptr<Material>> {
    static void Read(const nlohmann::json& j, std::shared_ptr<Material>& v, PrefabArchive& ar);
    static void Write(nlohmann::json& j, const std::shared_ptr<Material>& v, PrefabArchive& ar);
};

} // namespace engine
