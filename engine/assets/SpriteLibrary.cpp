/*
 * Keeps sprites in a two-level list of categories and labels, searched in order by exact name.
 * FindCategory serves both lookups and edits. Adding creates a missing category and removing the
 * last label drops its category, so these edits leave no empty category behind.
 */
#include "engine/assets/SpriteLibrary.h"

#include <algorithm>

namespace engine {

// The pointer aims into categories_, so it must not be kept across a call that adds or removes a
// category.
const SpriteLibraryAsset::Category* SpriteLibraryAsset::FindCategory(const std::string& n) const {
    for (auto& c : categories_)
        if (c.name == n) return &c;
    return nullptr;
}

std::shared_ptr<Sprite> SpriteLibraryAsset::GetSprite(const std::string& category,
                                                      const std::string& label) const {
    if (auto* c = FindCategory(category))
        for (auto& e : c->entries)
            if (e.label == label) return e.sprite;
    return nullptr;
}

std::vector<std::string> SpriteLibraryAsset::GetCategoryNames() const {
    std::vector<std::string> out;
    for (auto& c : categories_)
        out.push_back(c.name);
    return out;
}

std::vector<std::string> SpriteLibraryAsset::GetCategoryLabelNames(const std::string& n) const {
    std::vector<std::string> out;
    if (auto* c = FindCategory(n))
        for (auto& e : c->entries)
            out.push_back(e.label);
    return out;
}

void SpriteLibraryAsset::AddCategoryLabel(std::shared_ptr<Sprite> sprite,
                                          const std::string& category, const std::string& label) {
    auto* c = const_cast<Category*>(FindCategory(category));
    if (!c) {
        categories_.push_back({category, {}});
        // Taken after the push, which may have moved the whole vector to new storage.
        c = &categories_.back();
    }
    for (auto& e : c->entries)
        if (e.label == label) {
            // Replacing in place keeps the label's position in the name list. A null sprite is
            // stored too, and GetSprite then answers as if the label were missing.
            e.sprite = std::move(sprite);
            return;
        }
    c->entries.push_back({label, std::move(sprite)});
}

void SpriteLibraryAsset::RemoveCategoryLabel(const std::string& category,
                                             const std::string& label) {
    auto* c = const_cast<Category*>(FindCategory(category));
    if (!c) return;
    std::erase_if(c->entries, [&](const Entry& e) { return e.label == label; });
    // Comes last, since erasing from categories_ invalidates c.
    if (c->entries.empty())
        std::erase_if(categories_, [&](const Category& k) { return k.name == category; });
}

} // namespace engine
