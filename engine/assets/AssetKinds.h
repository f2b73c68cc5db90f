#pragma once
// Asset kinds: how the bytes of one bundle entry become an asset object. Each engine part (or
// the framework) registers the kinds it owns by name from its registration function
// (engine::RegisterAssetTypes for the engine's own); the bundle looks the loader up by the kind
// written in its index. Data tables go one step further: their table type names a factory, so
// the engine loads game tables without knowing them.
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Asset.h"

namespace engine {

// One asset as the bundle index describes it.
struct BundleAssetEntry {
    std::string name; // short name, as LoadAsset finds it ("Player", "a.lua")
    std::string
        path; // path inside the bundle, led by the bundle's name ("prefab/ui/player.prefab.json")
    std::string kind;    // loader name ("Prefab", "Scene", "TextAsset", "DataTable", ...)
    uint64_t offset = 0; // blob range, relative to the start of the blob area
    uint64_t size = 0;
    nlohmann::json meta = nlohmann::json::object(); // kind-specific settings
};

// What a loader is given: the entry, its bytes, and where references resolve.
struct AssetSource {
    const BundleAssetEntry& entry;
    std::string_view bytes;
    std::string origin;     // "<bundle file>:<asset path>", for messages
    AssetResolver resolver; // finds assets of this bundle and of its dependencies
};

// A loaded entry: the main object and the objects inside it (a texture's sprites, a sprite
// library's sprites).
struct LoadedAsset {
    std::shared_ptr<Asset> main;
    std::vector<std::shared_ptr<Asset>> subAssets;
};

// Returns the asset, or an empty main with ERROR set.
using AssetKindLoader = std::function<LoadedAsset(const AssetSource&, std::string* error)>;
// Frees what an asset holds (pixels, samples, text) when it is released; the object stays.
using AssetKindRelease = std::function<void(Asset&)>;

class AssetKinds {
public:
    struct Kind {
        AssetKindLoader load;
        AssetKindRelease release;
    };
    static bool Register(const std::string& kind, AssetKindLoader load,
                         AssetKindRelease release = {});
    static const Kind* Find(const std::string& kind);
    static std::vector<std::string> Names();
};

// The engine's own kinds, in two groups: those read from text (prefab, scene, text, data
// table) and the media ones (clip, texture, sprite library, font). RegisterAssetTypes calls
// both.
void RegisterFileAssetKinds();
void RegisterMediaAssetKinds();

// The scene kind: the scene's JSON (see docs/scene-format.md). Loading its bundle registers
// it with SceneManager under its name.
class SceneAsset : public Asset {
public:
    static constexpr const char* kKind = "Scene";
    const char* kind() const override { return kKind; }
    std::string text;
};

// A data table in the XML table form ("Root" / "Row" / "Cell"), loaded as the asset its
// table type's factory builds. A type without a factory loads as this plain object, which
// keeps the document text for the framework's own readers.
class DataTable : public Asset {
public:
    static constexpr const char* kKind = "DataTable";
    const char* kind() const override { return kKind; }
    std::string tableType;
    std::string xml;
};

// Builds a table asset of one type from its XML text; nullptr with ERROR set when the text
// does not make a table.
using TableFactory = std::function<std::shared_ptr<Asset>(
    const std::string& name, const std::string& xml, std::string* error)>;

// Answers for table types registered elsewhere (the framework keeps its own registry): the
// factory of a type, or an empty function when it does not know the type either.
using TableFactorySource = std::function<TableFactory(const std::string& tableType)>;

class TableTypes {
public:
    static bool Register(const std::string& tableType, TableFactory factory);
    static void SetSource(TableFactorySource source);
    // The factory of TABLETYPE (registered here first, else from the source); empty if none.
    static TableFactory Find(const std::string& tableType);
};

// Releases an asset: its kind frees what it holds, and every loaded bundle forgets it, so the
// next load reads it from the bundle again.
void ReleaseAsset(const std::shared_ptr<Asset>& asset);

#define ENGINE_ASSET_CONCAT_INNER(a, b) a##b
#define ENGINE_ASSET_CONCAT(a, b) ENGINE_ASSET_CONCAT_INNER(a, b)
// At namespace scope in a .cpp compiled into an executable itself (a test's own kinds);
// libraries register from their registration function, since nothing runs the static
// initialisers of a shared library that no code refers to.
#define ENGINE_REGISTER_ASSET_KIND(Kind, ...)                                                      \
    static const bool ENGINE_ASSET_CONCAT(kRegisteredAssetKind_, __LINE__) =                       \
        ::engine::AssetKinds::Register(Kind, __VA_ARGS__)
#define ENGINE_REGISTER_TABLE_TYPE(Type, Factory)                                                  \
    static const bool ENGINE_ASSET_CONCAT(kRegisteredTableType_, __LINE__) =                       \
        ::engine::TableTypes::Register(Type, Factory)

} // namespace engine
