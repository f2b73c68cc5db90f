#pragma once
// Asset: something loaded by name (prefab, scene, table, text, clip, texture, sprite...).
#include <functional>
#include <memory>
#include <string>

#include "engine/core/Object.h"

namespace engine {

class Asset : public Object {
public:
    // The kind name used by bundles and prefab references ("Prefab", "TextAsset", ...).
    virtual const char* kind() const = 0;
};

// Text content (a .txt/.json/.lua file of a bundle).
class TextAsset : public Asset {
public:
    TextAsset() = default;
    TextAsset(std::string n, std::string t) : text(std::move(t)) { name = std::move(n); }
    const char* kind() const override { return "TextAsset"; }
    std::string text;
    std::string bytes() const { return text; }
};

// Finds an asset that a prefab or scene refers to by name ("kind" narrows it: "Sprite", ...).
using AssetResolver =
    std::function<std::shared_ptr<Asset>(const std::string& name, const std::string& kind)>;

} // namespace engine
