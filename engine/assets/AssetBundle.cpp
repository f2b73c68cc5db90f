/*
 * Turns the bytes of a bundle file into an AssetBundle and hands out its assets by name. Loading
 * checks the header, sizes, checksum and index in turn, then fills lookup tables without building
 * an asset. LoadEntry builds an asset on its first request and caches it; the name queries find
 * entry numbers with Matching and get the objects from LoadEntry. A shared list of weak pointers
 * records the live bundles, and through it a resolver can go on from one bundle to its loaded
 * dependencies. Unload empties the cache and frees the bytes, after which the bundle can build
 * nothing more.
 */
#include "engine/assets/AssetBundle.h"

#include <algorithm>
#include <map>

#include "engine/assets/AssetBundleFormat.h"
#include "engine/core/Debug.h"
#include "engine/core/Engine.h"
#include "engine/core/JsonText.h"
#include "engine/core/SceneManager.h"

namespace engine {

namespace {

// The cast matters: tolower is undefined for a negative char, which bytes above 127 can be.
std::string Lower(std::string_view s) {
    std::string out(s);
    for (auto& c : out)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// A dot in a folder name does not count: "v1.2/icon" stays whole, while "ui/icon.hd.png" becomes
// "ui/icon.hd".
std::string WithoutLastExtension(const std::string& path) {
    size_t slash = path.find_last_of('/');
    size_t dot = path.find_last_of('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return path;
    return path.substr(0, dot);
}

// Bundle ids compare without their suffix and letter case: "Game/Prefab.zyph" is "game/prefab".
std::string IdKey(std::string_view id) {
    std::string key = Lower(id);
    size_t slash = key.find('/');
    // Cuts at the first dot after the first slash, unlike WithoutLastExtension: "v1.2/ui.hd.zyph"
    // gives "v1.2/ui". An id without a slash is cut at its first dot.
    size_t dot = key.find('.', slash == std::string::npos ? 0 : slash);
    if (dot != std::string::npos) key.resize(dot);
    return key;
}

// Loaded bundles, main thread only. Weak, so a bundle nobody holds goes away.
std::vector<std::weak_ptr<AssetBundle>>& Live() {
    static std::vector<std::weak_ptr<AssetBundle>> live;
    return live;
}

void Prune() {
    auto& live = Live();
    live.erase(std::remove_if(live.begin(), live.end(),
                              [](const std::weak_ptr<AssetBundle>& w) { return w.expired(); }),
               live.end());
}

// Logs the reason and copies it out when the caller passed a place for it, which may be null.
bool Fail(std::string* error, const std::string& origin, const std::string& reason) {
    std::string text = origin + ": " + reason;
    Debug::LogError(text);
    if (error) *error = text;
    return false;
}

// Checks the index and fills the outputs as it goes. On false they may be half filled, so the
// caller has to throw them away; reason then says what was wrong.
bool ParseIndex(const nlohmann::json& index, uint64_t blobSize, std::string& name,
                std::vector<std::string>& deps, std::vector<BundleAssetEntry>& entries,
                std::string& reason) {
    if (!index.is_object()) {
        reason = "malformed index: expected a JSON object";
        return false;
    }
    auto n = index.find("name");
    if (n == index.end() || !n->is_string() || n->get<std::string>().empty()) {
        reason = "malformed index: \"name\" must be a non-empty string";
        return false;
    }
    name = n->get<std::string>();
    // A bundle may leave dependencies out, but a value of another type is refused.
    if (auto d = index.find("dependencies"); d != index.end()) {
        if (!d->is_array()) {
            reason = "malformed index: \"dependencies\" must be an array";
            return false;
        }
        for (auto& dep : *d) {
            if (!dep.is_string()) {
                reason = "malformed index: a dependency is not a string";
                return false;
            }
            deps.push_back(dep.get<std::string>());
        }
    }
    auto a = index.find("assets");
    if (a == index.end() || !a->is_array()) {
        reason = "malformed index: \"assets\" must be an array";
        return false;
    }
    std::map<std::string, size_t> paths;
    for (size_t i = 0; i < a->size(); ++i) {
        const auto& e = (*a)[i];
        std::string where = "asset #" + std::to_string(i);
        if (!e.is_object()) {
            reason = "malformed index: " + where + " is not an object";
            return false;
        }
        // A missing optional key passes and leaves the output untouched. A key that is there must
        // hold non-empty text, even when it is optional.
        auto str = [&](const char* key, std::string& out, bool required) {
            auto it = e.find(key);
            if (it == e.end()) return !required;
            if (!it->is_string() || it->get<std::string>().empty()) return false;
            out = it->get<std::string>();
            return true;
        };
        // Takes non-negative whole numbers only; -1, 1.5 and "12" are refused.
        auto num = [&](const char* key, uint64_t& out) {
            auto it = e.find(key);
            if (it == e.end() || !it->is_number_unsigned()) return false;
            out = it->get<uint64_t>();
            return true;
        };
        BundleAssetEntry entry;
        if (!str("name", entry.name, true)) {
            reason = "malformed index: " + where + " needs a \"name\"";
            return false;
        }
        where = "asset '" + entry.name + "'";
        if (!str("kind", entry.kind, true) || !str("path", entry.path, false)) {
            reason = "malformed index: " + where + " needs a \"kind\" (and a text \"path\")";
            return false;
        }
        // An entry without a path goes by its name, so two such entries with one name clash in the
        // path check below.
        if (entry.path.empty()) entry.path = entry.name;
        if (!num("offset", entry.offset) || !num("size", entry.size)) {
            reason = "malformed index: " + where + " needs whole numbers \"offset\" and \"size\"";
            return false;
        }
        // Written as a subtraction because offset + size could wrap around in 64 bits. The offset
        // is tested first, so the subtraction cannot wrap either. With 100 bytes of data, offset
        // 90 and size 20 fail, since only 10 are left.
        if (entry.offset > blobSize || entry.size > blobSize - entry.offset) {
            reason = "index entry " + where + " points past the end of the data (offset " +
                     std::to_string(entry.offset) + " + size " + std::to_string(entry.size) +
                     " > " + std::to_string(blobSize) + " bytes)";
            return false;
        }
        if (auto m = e.find("meta"); m != e.end()) {
            if (!m->is_object()) {
                reason = "malformed index: " + where + " has a \"meta\" that is not an object";
                return false;
            }
            entry.meta = *m;
        }
        // Paths must differ by more than letter case: "UI/Icon.png" and "ui/icon.png" clash. Names
        // may repeat.
        auto [it, fresh] = paths.emplace(Lower(entry.path), i);
        if (!fresh) {
            reason = "malformed index: two assets have the path '" + entry.path + "'";
            return false;
        }
        entries.push_back(std::move(entry));
    }
    return true;
}

} // namespace

// Gives null on failure, with the reason logged and copied to error if that is set. The checks
// build on each other, so their order has to stay: each relies on sizes the earlier ones have
// proved.
std::shared_ptr<AssetBundle> AssetBundle::LoadFromMemory(std::string bytes, std::string origin,
                                                         std::string* error) {
    namespace bf = bundle_format;
    if (bytes.size() < bf::kHeaderSize) {
        Fail(error, origin,
             "not a bundle: " + std::to_string(bytes.size()) + " bytes is too short for a header");
        return nullptr;
    }
    bf::Header h;
    if (!bf::DecodeHeader(bytes, h)) {
        Fail(error, origin, "not a bundle: wrong magic (expected \"ZYPH\")");
        return nullptr;
    }
    if (h.version != bf::kVersion) {
        Fail(error, origin, "unsupported bundle format version " + std::to_string(h.version));
        return nullptr;
    }
    // A file shorter than its header says is called truncated, and a longer one damaged.
    if (h.fileSize != bytes.size()) {
        Fail(error, origin,
             (bytes.size() < h.fileSize ? "truncated: the header says "
                                        : "damaged: the header says ") +
                 std::to_string(h.fileSize) + " bytes, the file has " +
                 std::to_string(bytes.size()));
        return nullptr;
    }
    // The subtractions cannot wrap, because fileSize is now known to equal the real length, which
    // covers the header. With 1000 bytes after the header and an index of 300, blobSize has to be
    // 700.
    if (h.indexSize > bf::kMaxIndexSize || h.indexSize > h.fileSize - bf::kHeaderSize ||
        h.blobSize != h.fileSize - bf::kHeaderSize - h.indexSize) {
        Fail(error, origin, "damaged: the index and data sizes do not add up to the file size");
        return nullptr;
    }
    std::string_view body(bytes.data() + bf::kHeaderSize, bytes.size() - bf::kHeaderSize);
    // The checksum covers all that follows the header, index and data alike.
    if (bf::Crc32(body) != h.crc) {
        Fail(error, origin, "damaged: checksum mismatch");
        return nullptr;
    }
    nlohmann::json index;
    try {
        index = ParseJsonText<nlohmann::json>(body.substr(0, h.indexSize));
    } catch (const std::exception& e) {
        Fail(error, origin, std::string("malformed index: ") + e.what());
        return nullptr;
    }
    std::shared_ptr<AssetBundle> b(new AssetBundle());
    std::string reason;
    // If this or the next check fails, the new bundle is dropped before it is listed or has
    // registered a scene, so there is nothing to undo.
    if (!ParseIndex(index, h.blobSize, b->name_, b->dependencies_, b->entries_, reason)) {
        Fail(error, origin, reason);
        return nullptr;
    }
    // One bundle per id, compared by IdKey, so a copy whose name differs only in suffix or letter
    // case is refused too.
    if (auto other = FindLoaded(b->name_)) {
        Fail(error, origin,
             "the bundle '" + b->name_ + "' is already loaded from " + other->origin());
        return nullptr;
    }
    b->origin_ = std::move(origin);
    b->blobStart_ = bf::kHeaderSize + h.indexSize;
    b->bytes_ = std::move(bytes);
    // cache_ and failed_ run parallel to entries_: one number means the same asset in all three.
    b->cache_.resize(b->entries_.size());
    b->failed_.assign(b->entries_.size(), false);
    for (size_t i = 0; i < b->entries_.size(); ++i) {
        const auto& e = b->entries_[i];
        std::string path = Lower(e.path);
        // An entry answers to three keys. Name "Icon" with path "UI/Icon.png" gives "icon",
        // "ui/icon" and "ui/icon.png". The path is moved away last because the line before still
        // needs it.
        b->byKey_.emplace(Lower(e.name), i);
        b->byKey_.emplace(WithoutLastExtension(path), i);
        b->byKey_.emplace(std::move(path), i);
        // Listing sub-asset names here lets a lookup find the entry that holds one without
        // building it first.
        if (auto subs = e.meta.find("subAssets"); subs != e.meta.end() && subs->is_array())
            for (auto& sub : *subs)
                if (sub.is_string()) b->bySubAsset_.emplace(Lower(sub.get<std::string>()), i);
    }
    Prune();
    Live().push_back(b);

    // Scenes become loadable by name while the bundle is loaded.
    if (Engine::CurrentOrNull()) {
        for (auto& e : b->entries_) {
            if (e.kind != SceneAsset::kKind) continue;
            // substr copies the scene's bytes, so the registered text does not depend on bytes_.
            // resolver() needs the bundle to be owned by a shared_ptr, which it is by now.
            SceneManager::RegisterScene(e.name, b->bytes_.substr(b->blobStart_ + e.offset, e.size),
                                        b->origin_ + ":" + e.path, b->resolver());
            b->scenes_.push_back(e.name);
        }
    }
    return b;
}

// After Unload there is nothing left to do here, because it has already withdrawn the scenes.
AssetBundle::~AssetBundle() {
    if (loaded_ && Engine::CurrentOrNull())
        for (auto& s : scenes_)
            SceneManager::UnregisterScene(s);
}

std::vector<std::string> AssetBundle::GetAllAssetNames() const {
    std::vector<std::string> names;
    for (auto& e : entries_)
        names.push_back(e.name);
    return names;
}

std::vector<std::string> AssetBundle::GetAllScenePaths() const {
    std::vector<std::string> paths;
    for (auto& e : entries_)
        if (e.kind == SceneAsset::kKind) paths.push_back(e.path);
    return paths;
}

// Looks at the index only, so it can be true for an asset that later fails to load. Sub-asset
// names listed in the index count as well.
bool AssetBundle::Contains(std::string_view name) const {
    return !Matching(name).empty();
}

// Gives entry numbers: first the entries known by this name or path, then those that only hold a
// sub-asset of that name. Nothing is built.
std::vector<size_t> AssetBundle::Matching(std::string_view name) const {
    std::string want = Lower(name);
    std::vector<size_t> main, holders;
    auto [a, b] = byKey_.equal_range(want);
    for (auto it = a; it != b; ++it)
        main.push_back(it->second);
    auto [c, d] = bySubAsset_.equal_range(want);
    for (auto it = c; it != d; ++it)
        if (std::find(main.begin(), main.end(), it->second) == main.end())
            holders.push_back(it->second);
    // Index order within each group, whatever order the hash map keeps.
    std::sort(main.begin(), main.end());
    // One entry can sit under the same key more than once, for example when its name equals its
    // path. unique removes only neighbours, so the sort has to come first.
    main.erase(std::unique(main.begin(), main.end()), main.end());
    std::sort(holders.begin(), holders.end());
    main.insert(main.end(), holders.begin(), holders.end());
    return main;
}

// Tells an entry's own name or path from a match through a sub-asset. The text must already be in
// lower case.
bool AssetBundle::NamedBy(size_t i, const std::string& lowered) const {
    auto [a, b] = byKey_.equal_range(lowered);
    for (auto it = a; it != b; ++it)
        if (it->second == i) return true;
    return false;
}

// Builds entry i or returns the cached one; null means unloaded, out of range or failed. The cache
// owns the result, so the pointer is good only until the slot is cleared. A failure is remembered,
// so it is logged once and not tried again.
const LoadedAsset* AssetBundle::LoadEntry(size_t i) {
    // An unloaded bundle has no bytes left to build from.
    if (!loaded_ || i >= cache_.size()) return nullptr;
    if (cache_[i]) return cache_[i].get();
    if (failed_[i]) return nullptr;
    const auto& e = entries_[i];
    std::string where = origin_ + ":" + e.path;
    const auto* kind = AssetKinds::Find(e.kind);
    if (!kind || !kind->load) {
        std::string message = where + ": no loader for the asset kind '" + e.kind + "'";
        // With no kind at all the start-up call is missing, not this one loader.
        if (AssetKinds::Names().empty())
            message += " (no asset kind is registered: the program has not called "
                       "engine::RegisterEngineTypes or its library's registration function)";
        Debug::LogError(message);
        failed_[i] = true;
        return nullptr;
    }
    // The entry's bytes are passed as a view into bytes_, with no copy made here, and Unload frees
    // them.
    AssetSource src{e, std::string_view(bytes_).substr(blobStart_ + e.offset, e.size), where,
                    resolver()};
    std::string error;
    LoadedAsset loaded;
    try {
        loaded = kind->load(src, &error);
    } catch (const std::exception& ex) {
        error = ex.what();
        loaded = {};
    }
    // Without a main asset the load has failed, even if sub-assets came back.
    if (!loaded.main) {
        Debug::LogError(where + ": cannot load the " + e.kind + " asset '" + e.name +
                        "': " + (error.empty() ? std::string("the loader gave nothing") : error));
        failed_[i] = true;
        return nullptr;
    }
    if (loaded.main->name.empty()) loaded.main->name = e.name;
    cache_[i] = std::make_unique<LoadedAsset>(std::move(loaded));
    return cache_[i].get();
}

// Collects the assets that answer to a name, in the order of Matching. An entry called "Icons"
// with a sub-asset "icons" gives both, the main one first. Entries that fail to load are passed
// over.
std::vector<std::shared_ptr<Asset>> AssetBundle::Candidates(std::string_view name) {
    std::string want = Lower(name);
    std::vector<std::shared_ptr<Asset>> out;
    for (size_t i : Matching(name)) {
        const LoadedAsset* a = LoadEntry(i);
        if (!a) continue;
        if (NamedBy(i, want)) out.push_back(a->main);
        for (auto& s : a->subAssets)
            if (s && Lower(s->name) == want) out.push_back(s);
    }
    return out;
}

// Builds each entry not yet cached, so the first call may be slow. The order is that of the index,
// with sub-assets after their main asset.
std::vector<std::shared_ptr<Asset>> AssetBundle::All() {
    std::vector<std::shared_ptr<Asset>> out;
    for (size_t i = 0; i < entries_.size(); ++i) {
        const LoadedAsset* a = LoadEntry(i);
        if (!a) continue;
        out.push_back(a->main);
        for (auto& s : a->subAssets)
            if (s) out.push_back(s);
    }
    return out;
}

// Answers from the first matching entry that loads and ignores later ones. The name of a sub-asset
// alone gives an empty list.
std::vector<std::shared_ptr<Asset>> AssetBundle::WithSubAssets(std::string_view name) {
    std::string want = Lower(name);
    for (size_t i : Matching(name)) {
        if (!NamedBy(i, want)) continue;
        const LoadedAsset* a = LoadEntry(i);
        if (!a) continue;
        std::vector<std::shared_ptr<Asset>> out{a->main};
        for (auto& s : a->subAssets)
            if (s) out.push_back(s);
        return out;
    }
    return {};
}

void AssetBundle::Unload(bool keepLoadedObjects) {
    if (!loaded_) return;
    // Cleared first, so that LoadEntry and FindLoaded turn this bundle away while its assets are
    // being released. A second call returns at the line above.
    loaded_ = false;
    if (Engine::CurrentOrNull())
        for (auto& s : scenes_)
            SceneManager::UnregisterScene(s);
    scenes_.clear();
    // The slots are moved out before the release loop because ReleaseAsset calls ForgetEverywhere,
    // which resets matching slots in the cache_ of each live bundle, this one included. Left in
    // place, a slot would be destroyed while the loop is still reading it.
    auto cache = std::move(cache_);
    cache_.clear();
    // When objects are kept, the cache only gives up its own references, and assets held elsewhere
    // live on.
    if (!keepLoadedObjects) {
        for (auto& slot : cache) {
            if (!slot) continue;
            ReleaseAsset(slot->main);
            for (auto& s : slot->subAssets)
                ReleaseAsset(s);
        }
    }
    cache.clear();
    // Swapping with an empty string gives the memory back; clear() may keep it reserved.
    std::string().swap(bytes_);
    auto& live = Live();
    live.erase(std::remove_if(live.begin(), live.end(),
                              [this](const std::weak_ptr<AssetBundle>& w) {
                                  auto p = w.lock();
                                  return !p || p.get() == this;
                              }),
               live.end());
}

// The function holds the bundle weakly, so an asset or scene that stores it does not keep the
// bundle alive. Once the bundle is gone it answers null. The const is cast away because resolving
// may build assets and fill the cache.
AssetResolver AssetBundle::resolver() const {
    std::weak_ptr<AssetBundle> self = std::const_pointer_cast<AssetBundle>(shared_from_this());
    return [self](const std::string& name, const std::string& kind) -> std::shared_ptr<Asset> {
        auto b = self.lock();
        if (!b) return nullptr;
        std::vector<const AssetBundle*> visited;
        return b->Resolve(name, kind, visited);
    };
}

// Searches this bundle, then its dependencies, depth first. An empty kind accepts any asset. The
// visited list is shared by the whole search, so bundles that depend on each other, A on B and B
// on A, end it instead of recursing for ever.
std::shared_ptr<Asset> AssetBundle::Resolve(const std::string& name, const std::string& kind,
                                            std::vector<const AssetBundle*>& visited) {
    if (std::find(visited.begin(), visited.end(), this) != visited.end()) return nullptr;
    visited.push_back(this);
    for (auto& a : Candidates(name))
        if (kind.empty() || kind == a->kind()) return a;
    // A dependency that is not loaded is skipped; nothing gets loaded from here.
    for (auto& dep : dependencies_)
        if (auto b = FindLoaded(dep))
            if (auto a = b->Resolve(name, kind, visited)) return a;
    return nullptr;
}

std::shared_ptr<AssetBundle> AssetBundle::FindLoaded(std::string_view id) {
    std::string key = IdKey(id);
    for (auto& w : Live())
        if (auto b = w.lock(); b && b->loaded_ && IdKey(b->name_) == key) return b;
    return nullptr;
}

std::vector<std::shared_ptr<AssetBundle>> AssetBundle::GetAllLoadedAssetBundles() {
    std::vector<std::shared_ptr<AssetBundle>> out;
    for (auto& w : Live())
        if (auto b = w.lock(); b && b->loaded_) out.push_back(b);
    return out;
}

// The pointer is only compared. A slot goes as a whole if its main asset or one of its sub-assets
// matches, so the next request builds the entire entry again.
void AssetBundle::ForgetEverywhere(const Asset* asset) {
    if (!asset) return;
    for (auto& w : Live()) {
        auto b = w.lock();
        if (!b) continue;
        for (auto& slot : b->cache_) {
            if (!slot) continue;
            bool held = slot->main.get() == asset;
            for (auto& s : slot->subAssets)
                held = held || s.get() == asset;
            if (held) slot.reset();
        }
    }
}

// Runs the release function of the asset's kind, if there is one, then clears it from the caches
// so that no bundle hands out a released asset again. Other holders keep their pointers.
void ReleaseAsset(const std::shared_ptr<Asset>& asset) {
    if (!asset) return;
    if (const auto* kind = AssetKinds::Find(asset->kind()); kind && kind->release)
        kind->release(*asset);
    AssetBundle::ForgetEverywhere(asset.get());
}

} // namespace engine
