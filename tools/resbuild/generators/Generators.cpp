/*
 * Looks up the functions that make procedural assets by the name a settings file gives. A single
 * table, shared by adding, finding and listing, is filled with the built-in entries the first time
 * one of these is called, so callers need no set-up step.
 */
#include "tools/resbuild/generators/Generators.h"

#include <map>

namespace resbuild {

// The built-in generators, registered by name on first use (the tool's library is static,
// so registration from static initialisers would be dropped by the linker).
bool GenerateTone(const GeneratorInput&, std::vector<GeneratedAsset>&, std::string*);
// These declarations stand in for headers and must match the definitions in the other generator
// sources. A new built-in needs a line here and an entry in the table.
bool GenerateAtlas(const GeneratorInput&, std::vector<GeneratedAsset>&, std::string*);
bool GeneratePrefab(const GeneratorInput&, std::vector<GeneratedAsset>&, std::string*);
bool GenerateMusic(const GeneratorInput&, std::vector<GeneratedAsset>&, std::string*);
bool GenerateImpact(const GeneratorInput&, std::vector<GeneratedAsset>&, std::string*);
bool GenerateJingle(const GeneratorInput&, std::vector<GeneratedAsset>&, std::string*);
bool GenerateTuoluoTops(const GeneratorInput&, std::vector<GeneratedAsset>&, std::string*);
bool GenerateTuoluoArenas(const GeneratorInput&, std::vector<GeneratedAsset>&, std::string*);
bool GenerateTuoluoEffects(const GeneratorInput&, std::vector<GeneratedAsset>&, std::string*);
bool GenerateTuoluoBomb(const GeneratorInput&, std::vector<GeneratedAsset>&, std::string*);
bool GenerateAdCard(const GeneratorInput&, std::vector<GeneratedAsset>&, std::string*);

namespace {
std::map<std::string, Generator>& Table() {
    static std::map<std::string, Generator> table = {
        {"tone", GenerateTone},
        {"atlas", GenerateAtlas},
        {"prefab", GeneratePrefab},
        {"music", GenerateMusic},
        {"impact", GenerateImpact},
        {"jingle", GenerateJingle},
        {"tuoluo-tops", GenerateTuoluoTops},
        {"tuoluo-arenas", GenerateTuoluoArenas},
        {"tuoluo-effects", GenerateTuoluoEffects},
        {"tuoluo-bomb", GenerateTuoluoBomb},
        {"adcard", GenerateAdCard},
    };
    return table;
}
} // namespace

void Generators::Register(const std::string& name, Generator generator) {
    // A name already in the table, built-in or not, gets the new function in place of the old one.
    Table()[name] = std::move(generator);
}

const Generator* Generators::Find(const std::string& name) {
    auto& t = Table();
    auto it = t.find(name);
    // The pointer leads into the table and stays valid as more names are added, since std::map
    // does not move its elements.
    return it == t.end() ? nullptr : &it->second;
}

std::vector<std::string> Generators::Names() {
    std::vector<std::string> names;
    // The map is ordered by key, so the names come out sorted.
    for (auto& [name, g] : Table())
        names.push_back(name);
    return names;
}

} // namespace resbuild
