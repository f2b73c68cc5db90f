/*
 * Looks up the text and picture of a promotional card by name. FindCreative starts from texts
 * compiled in, then lays over them whatever the creatives bundle offers, so a caller gets usable
 * texts even without a bundle. The opened bundle is cached in unguarded statics, which is why
 * calls must stay on one thread.
 */
#include "sdk/mobileads/detail/Creatives.h"

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "engine/assets/AssetBundle.h"
#include "engine/assets/Sprite.h"
#include "engine/assets/Texture2D.h"
#include "engine/core/Application.h"
#include "engine/core/Asset.h"
#include "engine/core/Debug.h"

namespace mobileads::detail {

namespace {

std::shared_ptr<engine::AssetBundle> Bundle(const std::string& bundlePath) {
    static std::shared_ptr<engine::AssetBundle> bundle;
    static std::string loadedFrom;
    static bool reported = false;
    // An absolute bundlePath replaces the data folder here, as the path operator / does.
    std::string path =
        (std::filesystem::path(engine::Application::persistentDataPath()) / bundlePath).string();
    if (bundle && loadedFrom == path && bundle->loaded()) return bundle;
    // The id is the last folder plus the file name without extension:
    // "AppResources/admobmodule/creative.zyph" gives "admobmodule/creative". If a bundle with that
    // id is already loaded, it is shared and not loaded a second time.
    std::string id = std::filesystem::path(bundlePath).parent_path().filename().string() + "/" +
                     std::filesystem::path(bundlePath).stem().string();
    if (auto loaded = engine::AssetBundle::FindLoaded(id)) {
        bundle = loaded;
        loadedFrom = path;
        return bundle;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        // Warned once per run, though the file is tried again on later calls.
        if (!reported) engine::Debug::LogWarning("House ads: no creatives at " + path);
        reported = true;
        return nullptr;
    }
    std::stringstream bytes;
    bytes << in.rdbuf();
    bundle = engine::AssetBundle::LoadFromMemory(bytes.str(), path);
    loadedFrom = path;
    return bundle;
}

Creative BuiltIn(const std::string& name) {
    if (name == "arena")
        return {name, "New arena: the Crater", "Ten rivals, one bowl. Stay on!", {}};
    if (name == "tip")
        return {name, "Tip of the day", "Strike at an angle: criticals push twice as far.", {}};
    // The card for "top" and for any unknown name.
    return {name, "Meet the Comet", "A fast new top with a fiery spin.", {}};
}

} // namespace

Creative FindCreative(const std::string& bundlePath, const std::string& name) {
    Creative c = BuiltIn(name);
    auto bundle = Bundle(bundlePath);
    if (!bundle) return c;
    if (auto texts = bundle->LoadAsset<engine::TextAsset>("creatives")) {
        // Exceptions are off: broken JSON yields a discarded value, which fails is_object and
        // leaves the built-in texts.
        auto j = nlohmann::json::parse(texts->text, nullptr, false);
        if (j.is_object() && j.contains("cards") && j["cards"].is_array())
            for (auto& card : j["cards"])
                if (card.is_object() && card.value("name", "") == name) {
                    // A field the card lacks keeps its present text. The loop does not stop at a
                    // match, so with duplicate names the last card wins.
                    c.title = card.value("title", c.title);
                    c.line = card.value("line", c.line);
                }
    }
    c.picture = bundle->LoadAsset<engine::Sprite>(name);
    // A bundle may hold the picture as a plain texture; it is wrapped in a sprite then.
    if (!c.picture)
        if (auto texture = bundle->LoadAsset<engine::Texture2D>(name))
            c.picture = engine::Sprite::Create(texture);
    return c;
}

} // namespace mobileads::detail
