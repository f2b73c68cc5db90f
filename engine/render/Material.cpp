/*
 * Copies materials, provides the shared default and moves materials in and out of prefab data. The
 * PrefabValue pair decides between a reference to a shared asset and an inline object, and hands
 * the inline fields to Material::Serialize through a nested archive. The name travels outside
 * Serialize, so both sides handle it themselves.
 */
#include "engine/render/Material.h"

#include "engine/core/Prefab.h"

namespace engine {

// Copies field by field, so a property added to Material must be added here and in Serialize. The
// texture pointer is copied, not the image: both materials then show the same asset.
std::shared_ptr<Material> Material::Clone() const {
    auto m = std::make_shared<Material>();
    m->name = name;
    m->color = color;
    m->emission = emission;
    m->unlit = unlit;
    m->blend = blend;
    m->glossiness = glossiness;
    m->doubleSided = doubleSided;
    m->mainTexture = mainTexture;
    m->textureScale = textureScale;
    m->textureOffset = textureOffset;
    return m;
}

void Material::Serialize(PrefabArchive& ar) {
    ar.Field("color", color);
    ar.Field("emission", emission);
    ar.Field("unlit", unlit);
    ar.Field("blend", blend);
    ar.Field("glossiness", glossiness);
    ar.Field("doubleSided", doubleSided);
    ar.Field("mainTexture", mainTexture);
    ar.Field("textureScale", textureScale);
    ar.Field("textureOffset", textureOffset);
}

std::shared_ptr<Material> Material::Default() {
    // Built once on the first call; every caller gets the same object, so an edit to it shows
    // wherever the default is used.
    static const std::shared_ptr<Material> shared = [] {
        auto m = std::make_shared<Material>();
        m->name = "Default-Material";
        return m;
    }();
    return shared;
}

void PrefabValue<std::shared_ptr<Material>>::Read(const nlohmann::json& j,
                                                  std::shared_ptr<Material>& v, PrefabArchive& ar) {
    // A name or an {"asset": ...} reference (or a clone's table entry) is a shared material;
    // any other object describes one inline.
    bool reference =
        j.is_string() || (j.is_object() && (j.contains("asset") || j.contains("table")));
    if (reference) {
        auto a = prefab_detail::ReadAsset(j, Material::kKind, ar);
        v = std::dynamic_pointer_cast<Material>(a);
        // Throws only when an asset was found but is not a Material; a null result from ReadAsset
        // passes through as a null material.
        if (a && !v) throw std::runtime_error("asset has the wrong kind");
        return;
    }
    if (!j.is_object()) throw std::runtime_error("expected a material object");
    auto m = std::make_shared<Material>();
    m->name = j.value("name", "");
    // The nested archive works on a local copy because j is const here.
    nlohmann::json node = j;
    PrefabArchive inner(node, ar.context(), true, ar.pointer() + "/material");
    m->Serialize(inner);
    // Assigned last, so an exception while reading the fields leaves the caller's material as it
    // was.
    v = std::move(m);
}

void PrefabValue<std::shared_ptr<Material>>::Write(nlohmann::json& j,
                                                   const std::shared_ptr<Material>& v,
                                                   PrefabArchive& ar) {
    if (!v) {
        j = nullptr;
        return;
    }
    // A copy within the process keeps sharing the same material, as the original did.
    if (ar.context().sameProcessClone) {
        prefab_detail::WriteAsset(j, v, ar);
        return;
    }
    j = nlohmann::json::object();
    if (!v->name.empty()) j["name"] = v->name;
    PrefabArchive inner(j, ar.context(), false, ar.pointer() + "/material");
    v->Serialize(inner);
}

} // namespace engine
