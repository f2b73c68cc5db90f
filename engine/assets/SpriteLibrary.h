#pragma once
// SpriteLibraryAsset: sprites filed under categories and labels ("Flag" / "CN"), so that
// content can swap a picture by name without knowing where the sprite lives.
#include <memory>
#include <string>
#include <vector>

#include "engine/assets/Sprite.h"
#include "engine/core/Asset.h"

namespace engine {

class SpriteLibraryAsset : public Asset {
public:
    static constexpr const char* kKind = "SpriteLibrary";
    const char* kind() const override { return kKind; }

    struct Entry {
        std::string label;
        std::shared_ptr<Sprite> sprite;
    };
    struct Category {
        std::string name;
        std::vector<Entry> entries;
    };

    // The sprite filed under CATEGORY / LABEL; nullptr when there is none.
    std::shared_ptr<Sprite> GetSprite(const std::string& category, const std::string& label) const;
    // Names in the order they were added.
    std::vector<std::string> GetCategoryNames() const;
    std::vector<std::string> GetCategoryLabelNames(const std::string& category) const;
    // Files SPRITE under CATEGORY / LABEL, replacing what was there.
    void AddCategoryLabel(std::shared_ptr<Sprite> sprite, const std::string& category,
                          const std::string& label);
    void RemoveCategoryLabel(const std::string& category, const std::string& label);
    const std::vector<Category>& categories() const { return categories_; }

private:
    const Category* FindCategory(const std::string& name) const;
    std::vector<Category> categories_;
};

} // namespace engine
