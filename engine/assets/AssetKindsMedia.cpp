// Bundle loaders of the media kinds: clips, textures with their sprites, sprite libraries and
// font descriptions. Their blobs are the authored files (docs/bundle-format.md); settings come
// from the entry's meta.
#include <algorithm>
#include <cstring>
#include <span>

#include "engine/assets/AssetKinds.h"
#include "engine/assets/AudioClip.h"
#include "engine/assets/Font.h"
#include "engine/assets/Sprite.h"
#include "engine/assets/SpriteLibrary.h"
#include "engine/assets/Texture2D.h"
#include "engine/core/JsonText.h"
#include "engine/net/ImageDecoder.h"

namespace engine {

namespace {

LoadedAsset LoadClip(const AssetSource& src, std::string* error) {
    return {AudioClip::FromBytes(src.entry.name, src.bytes, error), {}};
}

template <int N> glm::vec<N, float> Vec(const nlohmann::json& j, glm::vec<N, float> fallback) {
    if (!j.is_array() || j.size() != N) return fallback;
    glm::vec<N, float> v;
    for (int i = 0; i < N; ++i)
        v[i] = j[i].get<float>();
    return v;
}

// A picture, and its sprites: meta "sprites" lists [{"name", "rect": [x, y, w, h], "pivot",
// "border", "pixelsPerUnit"}] (pixels, origin bottom-left); without a list the whole picture
// is one sprite of the texture's name.
LoadedAsset LoadTexture(const AssetSource& src, std::string* error) {
    std::string why;
    auto image =
        DecodeImage(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(src.bytes.data()),
                                             src.bytes.size()),
                    why);
    if (!image) {
        *error = why;
        return {};
    }
    auto texture = std::make_shared<Texture2D>(src.entry.name, image->width, image->height);
    // Decoded rows run from the top down; the texture's row 0 is the bottom one.
    std::vector<uint8_t> rgba(image->rgba.size());
    size_t row = size_t(image->width) * 4;
    for (int y = 0; y < image->height; ++y)
        std::memcpy(rgba.data() + size_t(y) * row,
                    image->rgba.data() + size_t(image->height - 1 - y) * row, row);
    texture->SetPixels(std::move(rgba));
    const auto& meta = src.entry.meta;
    if (meta.value("filterMode", "") == "Point") texture->filterMode = FilterMode::Point;
    if (meta.value("wrapMode", "") == "Repeat") texture->wrapMode = TextureWrapMode::Repeat;

    LoadedAsset out{texture, {}};
    float ppu = meta.value("pixelsPerUnit", 100.0f);
    auto sprites = meta.find("sprites");
    if (sprites == meta.end() || !sprites->is_array() || sprites->empty()) {
        auto s = Sprite::Create(texture, {}, {0.5f, 0.5f}, ppu);
        s->name = src.entry.name;
        out.subAssets.push_back(s);
        return out;
    }
    for (const auto& d : *sprites) {
        if (!d.is_object() || !d.contains("name") || !d["name"].is_string()) {
            *error = "a sprite needs a \"name\"";
            return {};
        }
        auto r = Vec<4>(d.value("rect", nlohmann::json()), {0, 0, 0, 0});
        if (r[0] < 0 || r[1] < 0 || r[0] + r[2] > float(image->width) ||
            r[1] + r[3] > float(image->height)) {
            *error = "the sprite '" + d["name"].get<std::string>() + "' lies outside the picture";
            return {};
        }
        auto s = Sprite::Create(texture, Rect(r[0], r[1], r[2], r[3]),
                                Vec<2>(d.value("pivot", nlohmann::json()), {0.5f, 0.5f}),
                                d.value("pixelsPerUnit", ppu),
                                Vec<4>(d.value("border", nlohmann::json()), {0, 0, 0, 0}));
        s->name = d["name"].get<std::string>();
        out.subAssets.push_back(s);
    }
    return out;
}

// {"categories": [{"name": "Flag", "entries": [{"label": "CN", "sprite": "flag_cn"}]}]}; the
// sprites are found in this bundle or its dependencies.
LoadedAsset LoadSpriteLibrary(const AssetSource& src, std::string* error) {
    nlohmann::json doc;
    try {
        doc = ParseJsonText<nlohmann::json>(src.bytes);
    } catch (const std::exception& e) {
        *error = std::string("malformed JSON: ") + e.what();
        return {};
    }
    auto library = std::make_shared<SpriteLibraryAsset>();
    library->name = src.entry.name;
    for (const auto& c : doc.value("categories", nlohmann::json::array())) {
        std::string category = c.value("name", "");
        for (const auto& e : c.value("entries", nlohmann::json::array())) {
            std::string sprite = e.value("sprite", "");
            auto found =
                src.resolver
                    ? std::dynamic_pointer_cast<Sprite>(src.resolver(sprite, Sprite::kKind))
                    : nullptr;
            if (!found) {
                *error = "sprite '" + sprite + "' of " + category + "/" + e.value("label", "") +
                         " not found";
                return {};
            }
            library->AddCategoryLabel(found, category, e.value("label", ""));
        }
    }
    return {library, {}};
}

// {"families": ["Noto Sans", ...], "size": 36}: fonts come from the system's font folders.
LoadedAsset LoadFont(const AssetSource& src, std::string* error) {
    nlohmann::json doc;
    try {
        doc = ParseJsonText<nlohmann::json>(src.bytes);
    } catch (const std::exception& e) {
        *error = std::string("malformed JSON: ") + e.what();
        return {};
    }
    auto families = doc.value("families", std::vector<std::string>{});
    if (families.empty()) {
        *error = "a font needs \"families\"";
        return {};
    }
    return {std::make_shared<Font>(src.entry.name, families, "", doc.value("size", 36)), {}};
}

} // namespace

void RegisterMediaAssetKinds() {
    AssetKinds::Register(AudioClip::kKind, LoadClip);
    AssetKinds::Register(Texture2D::kKind, LoadTexture, [](Asset& a) {
        if (auto* t = dynamic_cast<Texture2D*>(&a)) t->Resize(0, 0);
    });
    AssetKinds::Register(SpriteLibraryAsset::kKind, LoadSpriteLibrary);
    AssetKinds::Register(Font::kKind, LoadFont);
}

} // namespace engine
