/*
 * Keeps the registries that map a kind name to its loader and a table type to its factory, and
 * supplies the loaders for the text-based kinds. A loader copies the entry's bytes into a new
 * asset, or returns an empty main on failure. Tables take one more step, through TableTypes::Find.
 */
#include "engine/assets/AssetKinds.h"

#include <map>

#include "engine/core/Debug.h"
#include "engine/core/Prefab.h"

namespace engine {

namespace {

// Built on first call, so registrations made by static initialisers in other source files find it
// ready, whatever their order.
std::map<std::string, AssetKinds::Kind>& Kinds() {
    static std::map<std::string, AssetKinds::Kind> kinds;
    return kinds;
}

std::map<std::string, TableFactory>& Tables() {
    static std::map<std::string, TableFactory> tables;
    return tables;
}

TableFactorySource& Source() {
    static TableFactorySource source;
    return source;
}

LoadedAsset LoadPrefab(const AssetSource& src, std::string* error) {
    auto prefab = Prefab::FromText(src.entry.name, std::string(src.bytes), src.origin, error);
    if (!prefab) return {};
    // Text can parse and still be an array or a number, which is refused here.
    if (!prefab->data.is_object()) {
        if (error) *error = src.origin + ": a prefab must be a JSON object";
        return {};
    }
    // Lets the prefab look up the assets it names after loading has finished.
    prefab->resolver = src.resolver;
    return {prefab, {}};
}

// The text is not parsed here, so malformed JSON does not fail at this point.
LoadedAsset LoadScene(const AssetSource& src, std::string*) {
    auto scene = std::make_shared<SceneAsset>();
    scene->name = src.entry.name;
    scene->text = std::string(src.bytes);
    return {scene, {}};
}

LoadedAsset LoadText(const AssetSource& src, std::string*) {
    return {std::make_shared<TextAsset>(src.entry.name, std::string(src.bytes)), {}};
}

// The table type is the index's meta "type", else the asset's own name ("TuoluoDatas").
LoadedAsset LoadTable(const AssetSource& src, std::string* error) {
    std::string type = src.entry.meta.value("type", src.entry.name);
    std::string xml(src.bytes);
    if (TableFactory make = TableTypes::Find(type)) {
        auto table = make(src.entry.name, xml, error);
        if (!table) return {};
        // A name set by the factory wins over the entry's.
        if (table->name.empty()) table->name = src.entry.name;
        return {table, {}};
    }
    Debug::LogWarning(src.origin + ": no factory for the table type '" + type +
                      "'; loaded as a plain DataTable");
    auto table = std::make_shared<DataTable>();
    table->name = src.entry.name;
    table->tableType = type;
    table->xml = std::move(xml);
    return {table, {}};
}

} // namespace

bool AssetKinds::Register(const std::string& kind, AssetKindLoader load, AssetKindRelease release) {
    // Registering a kind again replaces its loader and release function. The constant result lets
    // the registration macros initialise a static with it.
    Kinds()[kind] = {std::move(load), std::move(release)};
    return true;
}

const AssetKinds::Kind* AssetKinds::Find(const std::string& kind) {
    auto& k = Kinds();
    auto it = k.find(kind);
    // Map nodes don't move, so the pointer stays valid while other kinds are added; registering
    // the same kind again changes what it points to.
    return it == k.end() ? nullptr : &it->second;
}

std::vector<std::string> AssetKinds::Names() {
    std::vector<std::string> names;
    for (auto& [name, kind] : Kinds())
        names.push_back(name);
    return names;
}

bool TableTypes::Register(const std::string& tableType, TableFactory factory) {
    Tables()[tableType] = std::move(factory);
    return true;
}

void TableTypes::SetSource(TableFactorySource source) {
    Source() = std::move(source);
}

TableFactory TableTypes::Find(const std::string& tableType) {
    auto& t = Tables();
    if (auto it = t.find(tableType); it != t.end()) return it->second;
    // Asked on each local miss and its answer isn't stored, so a source set later takes effect at
    // once.
    if (Source()) return Source()(tableType);
    return {};
}

void RegisterFileAssetKinds() {
    AssetKinds::Register(Prefab::kKind, LoadPrefab, [](Asset& a) {
        if (auto* p = dynamic_cast<Prefab*>(&a)) p->data = nullptr;
    });
    AssetKinds::Register(SceneAsset::kKind, LoadScene, [](Asset& a) {
        // Swapping with an empty temporary gives the buffer back, whereas clear() would usually
        // keep the capacity.
        if (auto* s = dynamic_cast<SceneAsset*>(&a)) std::string().swap(s->text);
    });
    AssetKinds::Register("TextAsset", LoadText, [](Asset& a) {
        if (auto* t = dynamic_cast<TextAsset*>(&a)) std::string().swap(t->text);
    });
    AssetKinds::Register(DataTable::kKind, LoadTable, [](Asset& a) {
        if (auto* t = dynamic_cast<DataTable*>(&a)) std::string().swap(t->xml);
    });
}

} // namespace engine
