/*
 * Turns a content folder of models and their bundle folders into packed bundles, an asset index, a
 * version file and, when asked, one archive of them all. Build first makes a BundlePlan per bundle
 * folder: PlanBundle reads the manifest and CollectFolder walks the files, with CollectFile
 * turning them into PendingAssets. CheckDependencies then looks at all plans together, and only
 * after that does PrepareOut clear the output folder. A helper that meets a problem returns false
 * with a message in error, and its caller passes that straight up. Sorted listings and maps keep
 * the output order independent of the file system.
 */
#include "tools/resbuild/ResBuild.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <pugixml.hpp>
#include <set>

#include "engine/assets/AssetBundleWriter.h"
#include "engine/core/JsonText.h"
#include "tools/resbuild/ArchiveWriter.h"
#include "tools/resbuild/Md5.h"
#include "tools/resbuild/generators/Generators.h"

namespace fs = std::filesystem;

namespace resbuild {

namespace {

// Folders of content/ that are not bundle models: the application data beside the executable.
const std::set<std::string> kNotModels = {"App"};
constexpr const char* kBundleManifest = "_bundle.json";
constexpr const char* kSidecarSuffix = ".meta.json";
constexpr const char* kGeneratorSuffix = ".gen.json";

std::string Lower(std::string_view s) {
    std::string out(s);
    for (auto& c : out)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

bool EndsWith(std::string_view s, std::string_view suffix) {
    return s.size() >= suffix.size() && s.substr(s.size() - suffix.size()) == suffix;
}

bool Fail(std::string* error, std::string text) {
    if (error) *error = std::move(text);
    return false;
}

bool ReadFile(const fs::path& path, std::string& out, std::string* error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return Fail(error, path.string() + ": cannot read the file");
    out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return true;
}

bool WriteFile(const fs::path& path, const std::string& bytes, std::string* error) {
    std::error_code ec;
    fs::create_directories(path.parent_path(), ec);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), std::streamsize(bytes.size()));
    out.close();
    if (!out) return Fail(error, path.string() + ": cannot write the file");
    return true;
}

// Turns the parser's exceptions into the false-and-message form used here; out keeps its old value
// when the text is malformed.
bool ParseJson(const std::string& text, const fs::path& where, nlohmann::json& out,
               std::string* error) {
    try {
        out = nlohmann::json::parse(text);
    } catch (const std::exception& e) {
        return Fail(error, where.string() + ": malformed JSON: " + e.what());
    }
    return true;
}

// Entries of a folder in byte order of their names, so the output never depends on the file
// system's listing order.
std::vector<fs::path> SortedEntries(const fs::path& dir) {
    std::vector<fs::path> out;
    for (auto& e : fs::directory_iterator(dir))
        out.push_back(e.path());
    std::sort(out.begin(), out.end(),
              [](const fs::path& a, const fs::path& b) { return a.filename() < b.filename(); });
    return out;
}

bool Hidden(const fs::path& p) {
    return p.filename().string().starts_with('.');
}

struct PendingAsset {
    std::string name, rel, kind, bytes; // rel: path inside the bundle folder
    nlohmann::json meta = nlohmann::json::object();
    std::string source; // content file, for messages
};

// How a content file becomes an asset: its kind, its name, the path it is stored under.
struct Rule {
    const char* suffix;
    const char* kind;
    bool nameKeepsSuffix; // "main.lua" is the asset "main.lua", stored as "main.lua.txt"
    const char* storedSuffix;
};
// The first match wins, so the compound suffixes must stay above the plain ".json".
// "hero.prefab.json" is the Prefab "hero"; with ".json" first it would be the TextAsset
// "hero.prefab".
const Rule kRules[] = {
    {".prefab.json", "Prefab", false, ""},
    {".scene.json", "Scene", false, ""},
    {".spritelib.json", "SpriteLibrary", false, ""},
    {".font.json", "Font", false, ""},
    {".xml", "DataTable", false, ""},
    {".lua", "TextAsset", true, ".txt"},
    {".proto", "TextAsset", true, ".txt"},
    {".txt", "TextAsset", false, ""},
    {".json", "TextAsset", false, ""},
    {".bytes", "TextAsset", false, ""},
    {".csv", "TextAsset", false, ""},
    {".png", "Texture2D", false, ""},
    {".jpg", "Texture2D", false, ""},
    {".jpeg", "Texture2D", false, ""},
    {".wav", "AudioClip", false, ""},
    {".ogg", "AudioClip", false, ""},
    {".mp3", "AudioClip", false, ""},
};

// Matches without regard to letter case, so "Hero.PNG" is a picture too. The name must be longer
// than the suffix, which keeps ".xml" alone from becoming an asset with an empty name. Null means
// no rule fits, and CollectFile reports that as an error.
const Rule* FindRule(const std::string& fileName) {
    std::string lower = Lower(fileName);
    for (const Rule& r : kRules)
        if (EndsWith(lower, r.suffix) && lower.size() > std::string_view(r.suffix).size())
            return &r;
    return nullptr;
}

// Checks that a file of KIND reads as its kind, so broken content fails the build, not the
// player's start.
bool Validate(const std::string& kind, const std::string& bytes, const fs::path& where,
              std::string* error) {
    // These four kinds are JSON documents whose root must be an object; a DataTable must be
    // well-formed XML. Other kinds pass unchecked, even when their file is JSON.
    if (kind == "Prefab" || kind == "Scene" || kind == "SpriteLibrary" || kind == "Font") {
        nlohmann::json doc;
        if (!ParseJson(bytes, where, doc, error)) return false;
        if (!doc.is_object()) return Fail(error, where.string() + ": expected a JSON object");
    } else if (kind == "DataTable") {
        pugi::xml_document doc;
        auto r = doc.load_buffer(bytes.data(), bytes.size());
        if (!r)
            return Fail(error, where.string() + ": malformed XML at byte " +
                                   std::to_string(r.offset) + ": " + r.description());
    }
    return true;
}

// Appends the assets of one content file to out: exactly one for a plain file, as many as were
// made for a generator file. rel is the path of the file below the bundle folder, with '/'
// separators.
bool CollectFile(const fs::path& file, const std::string& rel, std::vector<PendingAsset>& out,
                 std::string* error) {
    std::string fileName = file.filename().string();
    std::string dir = rel.substr(0, rel.size() - fileName.size()); // "" or "ui/"
    // This test has to come before FindRule, which would take the file for a plain ".json" text.
    if (EndsWith(Lower(fileName), kGeneratorSuffix)) {
        std::string text;
        nlohmann::json params;
        if (!ReadFile(file, text, error) || !ParseJson(text, file, params, error)) return false;
        if (!params.is_object() || !params.contains("generator") ||
            !params["generator"].is_string())
            return Fail(error, file.string() + ": needs a \"generator\" name");
        std::string name = params["generator"].get<std::string>();
        const Generator* gen = Generators::Find(name);
        if (!gen) return Fail(error, file.string() + ": no generator called '" + name + "'");
        // "coin.gen.json" hands the generator the base name "coin", the parsed parameters and the
        // path.
        GeneratorInput in{fileName.substr(0, fileName.size() - std::strlen(kGeneratorSuffix)),
                          params, file.string()};
        std::vector<GeneratedAsset> made;
        std::string why;
        if (!(*gen)(in, made, &why)) return Fail(error, file.string() + ": " + why);
        // What a generator made is checked like hand-made content and stored beside the generator
        // file: "ui/coin.gen.json" giving "coin.png" is stored as "ui/coin.png".
        for (auto& g : made) {
            if (!Validate(g.kind, g.bytes, file, error)) return false;
            out.push_back(
                {g.name, dir + g.file, g.kind, std::move(g.bytes), g.meta, file.string()});
        }
        return true;
    }
    const Rule* rule = FindRule(fileName);
    if (!rule) return Fail(error, file.string() + ": no asset kind for this kind of file");
    PendingAsset a;
    a.kind = rule->kind;
    a.source = file.string();
    a.name = rule->nameKeepsSuffix
                 ? fileName
                 : fileName.substr(0, fileName.size() - std::string_view(rule->suffix).size());
    a.rel = rel + rule->storedSuffix;
    if (!ReadFile(file, a.bytes, error) || !Validate(a.kind, a.bytes, file, error)) return false;
    // Set before the sidecar is merged, so a "type" in the sidecar replaces this default.
    if (a.kind == "DataTable") a.meta["type"] = a.name;
    fs::path sidecar = file.string() + kSidecarSuffix;
    if (fs::exists(sidecar)) {
        std::string text;
        nlohmann::json meta;
        if (!ReadFile(sidecar, text, error) || !ParseJson(text, sidecar, meta, error)) return false;
        if (!meta.is_object()) return Fail(error, sidecar.string() + ": expected a JSON object");
        // update overwrites whole top-level keys; nested objects are not merged.
        a.meta.update(meta);
    }
    // Sprites cut from a picture are named in the index, so they are found without decoding
    // every picture of the bundle.
    if (auto sprites = a.meta.find("sprites");
        sprites != a.meta.end() && sprites->is_array() && !a.meta.contains("subAssets")) {
        // A subAssets list written by hand is kept as it is. Otherwise the names are gathered
        // here, and sprites without a name are passed over.
        nlohmann::json names = nlohmann::json::array();
        for (auto& sp : *sprites)
            if (sp.is_object() && sp.contains("name")) names.push_back(sp["name"]);
        a.meta["subAssets"] = names;
    }
    out.push_back(std::move(a));
    return true;
}

bool CollectFolder(const fs::path& root, const fs::path& dir, std::vector<PendingAsset>& out,
                   std::string* error) {
    for (auto& p : SortedEntries(dir)) {
        if (Hidden(p)) continue;
        std::string rel = fs::relative(p, root).generic_string();
        if (fs::is_directory(p)) {
            if (!CollectFolder(root, p, out, error)) return false;
            continue;
        }
        // The manifest counts only at the top of the bundle; a file of that name deeper down is
        // collected like other content.
        if (dir == root && p.filename() == kBundleManifest) continue;
        // A sidecar travels with the file it describes.
        std::string name = p.filename().string();
        if (EndsWith(Lower(name), kSidecarSuffix)) {
            // "hero.png.meta.json" describes "hero.png". CollectFile reads it together with that
            // file, so here it is checked for being an orphan and then skipped; left to the rules
            // it would be packed as a text asset.
            fs::path described =
                p.string().substr(0, p.string().size() - std::strlen(kSidecarSuffix));
            if (!fs::exists(described))
                return Fail(error, p.string() + ": describes a file that does not exist");
            continue;
        }
        if (!CollectFile(p, rel, out, error)) return false;
    }
    return true;
}

// What is known about one bundle before its file is written. Once PlanBundle has returned true,
// dependencies holds normalised ids without repeats, and assets is sorted by rel with no clashing
// names or paths.
struct BundlePlan {
    std::string id, model, bundle; // lower case
    fs::path folder;
    std::vector<std::string> dependencies;
    std::vector<PendingAsset> assets;
};

// Parts of letters, digits, '_', '-' and '.' joined by single '/'; never "." or "..".
bool ValidBundleName(const std::string& name) {
    if (name.empty() || name.front() == '/' || name.back() == '/') return false;
    std::string part;
    // The loop runs one step past the last character so that the last part is checked like the
    // others. "Effects/5" gives the parts "Effects" and "5"; "a//b" fails on its empty middle
    // part.
    for (size_t i = 0; i <= name.size(); ++i) {
        if (i == name.size() || name[i] == '/') {
            if (part.empty() || part == "." || part == "..") return false;
            part.clear();
            continue;
        }
        char c = name[i];
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_' && c != '-' && c != '.')
            return false;
        part += c;
    }
    return true;
}

bool PlanBundle(const fs::path& folder, const std::string& model, BundlePlan& plan,
                std::string* error) {
    plan.folder = folder;
    plan.model = Lower(model);
    plan.bundle = Lower(folder.filename().string());
    plan.id = BundleId(model, folder.filename().string());
    fs::path manifest = folder / kBundleManifest;
    if (fs::exists(manifest)) {
        std::string text;
        nlohmann::json m;
        if (!ReadFile(manifest, text, error) || !ParseJson(text, manifest, m, error)) return false;
        // find is asked only of an object; for anything else end() stands in and the next test
        // turns the manifest down.
        auto deps = m.is_object() ? m.find("dependencies") : m.end();
        if (!m.is_object() || (deps != m.end() && !deps->is_array()))
            return Fail(error, manifest.string() + ": expected {\"dependencies\": [...]}");
        // A bundle addressed by a path ("Effects/5") cannot be named by its folder alone.
        if (auto name = m.find("name"); name != m.end()) {
            if (!name->is_string() || !ValidBundleName(name->get<std::string>()))
                return Fail(error, manifest.string() +
                                       ": \"name\" is a bundle name like \"Effects\" or "
                                       "\"Effects/5\" (no empty, \".\" or \"..\" parts)");
            // The name replaces what the folder gave: folder "Effects5" with the name "Effects/5"
            // in model "Game" gets the id "game/effects/5" plus kSuffix. This happens before the
            // dependencies are read, since the self-dependency check compares with plan.id.
            plan.bundle = Lower(name->get<std::string>());
            plan.id = BundleId(model, name->get<std::string>());
        }
        if (deps != m.end())
            for (auto& d : *deps) {
                if (!d.is_string() || d.get<std::string>().find('/') == std::string::npos)
                    return Fail(error,
                                manifest.string() + ": a dependency is written \"Model/Bundle\"");
                // Normalising first makes "Game/UI" and "game/ui" the same dependency, so the self
                // check and the duplicate check see through the spelling.
                std::string id = NormaliseDependency(d.get<std::string>());
                if (id == plan.id)
                    return Fail(error, manifest.string() + ": a bundle cannot depend on itself");
                if (std::find(plan.dependencies.begin(), plan.dependencies.end(), id) ==
                    plan.dependencies.end())
                    plan.dependencies.push_back(id);
            }
    }
    if (!CollectFolder(folder, folder, plan.assets, error)) return false;
    // The walk order is not yet the order of the stored paths: it takes the folder "ui" before
    // "ui.txt", while '.' sorts before '/', so "ui.txt" belongs ahead of "ui/a.png". Generated
    // files also land where their generator file stood.
    std::sort(plan.assets.begin(), plan.assets.end(),
              [](const PendingAsset& a, const PendingAsset& b) { return a.rel < b.rel; });
    // Names clash only within one kind and without regard to case: a Prefab "hero" and a Texture2D
    // "Hero" can share a bundle, two Texture2D ones cannot.
    std::map<std::pair<std::string, std::string>, std::string> seen;
    std::set<std::string> paths;
    for (auto& a : plan.assets) {
        auto key = std::make_pair(Lower(a.name), a.kind);
        if (auto it = seen.find(key); it != seen.end())
            return Fail(error, a.source + ": the " + a.kind + " '" + a.name +
                                   "' is already in the bundle (" + it->second + ")");
        seen[key] = a.source;
        // Paths need their own check, because a generator chooses name and file separately and two
        // kinds may end up at one path.
        if (!paths.insert(Lower(a.rel)).second)
            return Fail(error, a.source + ": two assets would be stored as '" + a.rel + "'");
    }
    return true;
}

// Depth-first check that every dependency exists and no chain leads back to where it began.
bool CheckDependencies(const std::map<std::string, BundlePlan>& plans, std::string* error) {
    std::map<std::string, int> state; // 1 visiting, 2 done
    std::function<bool(const std::string&, std::vector<std::string>&)> visit =
        [&](const std::string& id, std::vector<std::string>& chain) {
            // A finished bundle is left before it goes on the chain, so shared dependencies are
            // walked once and the chain holds only the current path.
            if (state[id] == 2) return true;
            chain.push_back(id);
            // Meeting a bundle that is still being visited means the chain has come back to it.
            // The repeated id is already on the chain, so when a needs b and b needs a, the
            // message reads "a -> b -> a".
            if (state[id] == 1) {
                std::string text;
                for (auto& c : chain)
                    text += (text.empty() ? "" : " -> ") + c;
                return Fail(error, "dependency cycle: " + text);
            }
            state[id] = 1;
            // id is in plans: the outer loop takes it from there, and each dependency is looked up
            // before the recursive visit.
            const BundlePlan& p = plans.at(id);
            for (auto& d : p.dependencies) {
                if (!plans.count(d))
                    return Fail(error, (p.folder / kBundleManifest).string() +
                                           ": depends on the bundle '" + d +
                                           "', which the content does not have");
                if (!visit(d, chain)) return false;
            }
            chain.pop_back();
            state[id] = 2;
            return true;
        };
    for (auto& [id, p] : plans) {
        std::vector<std::string> chain;
        if (!visit(id, chain)) return false;
    }
    return true;
}

bool PrepareOut(const fs::path& out, std::string* error) {
    std::error_code ec;
    if (fs::exists(out)) {
        if (!fs::is_directory(out)) return Fail(error, out.string() + ": is not a folder");
        bool empty = fs::directory_iterator(out) == fs::directory_iterator();
        // AssetInfo.json is the mark of an earlier build. A folder that holds other things and no
        // such file is refused, which keeps a mistyped output path from being emptied.
        if (!empty && !fs::exists(out / "AssetInfo.json"))
            return Fail(error, out.string() +
                                   ": not empty and not an earlier resource build output; "
                                   "refusing to clear it");
        for (auto& e : fs::directory_iterator(out))
            fs::remove_all(e.path(), ec);
        if (ec) return Fail(error, out.string() + ": cannot clear: " + ec.message());
    }
    fs::create_directories(out, ec);
    if (ec) return Fail(error, out.string() + ": cannot create: " + ec.message());
    return true;
}

std::string Dump(const nlohmann::json& j) {
    return j.dump(2) + "\n";
}

} // namespace

std::string BundleId(std::string_view model, std::string_view bundle) {
    return Lower(model) + "/" + Lower(bundle) + kSuffix;
}

std::string NormaliseDependency(std::string_view dependency) {
    std::string id = Lower(dependency);
    size_t slash = id.find('/');
    // A dot after the first slash counts as a suffix already written, so "Game/UI" gains kSuffix
    // and a name that carries one is left alone. A dot in the model part is not looked at.
    if (id.find('.', slash == std::string::npos ? 0 : slash) == std::string::npos) id += kSuffix;
    return id;
}

float SizeUnits(uint64_t bytes) {
    return float(bytes) / 1204.0f;
}

double VersionNumber(std::string_view text) {
    double v = 0;
    // from_chars ignores the locale and stops at the first character that does not fit, so "1.2.3"
    // gives 1.2; text without a leading number gives 0.
    auto r = std::from_chars(text.data(), text.data() + text.size(), v);
    return r.ec == std::errc() ? v : 0;
}

bool Build(const Options& options, Result* result, std::string* error) {
    fs::path content = options.contentDir;
    if (!fs::is_directory(content))
        return Fail(error, options.contentDir + ": the content folder does not exist");

    std::map<std::string, BundlePlan> plans; // by id, so the output order is the ids' order
    std::map<std::string, std::string> modelFolders;
    for (auto& modelDir : SortedEntries(content)) {
        std::string model = modelDir.filename().string();
        if (!fs::is_directory(modelDir) || Hidden(modelDir) || kNotModels.count(model)) continue;
        // Ids are lower case, so the folders "Game" and "game" would share ids and output folder;
        // this can arise where the file system tells the two apart.
        if (auto [it, fresh] = modelFolders.emplace(Lower(model), model); !fresh)
            return Fail(error, modelDir.string() + ": the model folders '" + it->second +
                                   "' and '" + model + "' differ only in letter case");
        for (auto& bundleDir : SortedEntries(modelDir)) {
            if (Hidden(bundleDir)) continue;
            if (!fs::is_directory(bundleDir))
                return Fail(error, bundleDir.string() +
                                       ": a file outside any bundle folder (content/<Model>/"
                                       "<Bundle>/...)");
            BundlePlan plan;
            if (!PlanBundle(bundleDir, model, plan, error)) return false;
            if (plans.count(plan.id))
                return Fail(error, bundleDir.string() + ": another bundle folder of '" + model +
                                       "' differs from it only in letter case");
            plans.emplace(plan.id, std::move(plan));
        }
    }
    // The checks within each bundle and across bundles are over before the old output is cleared,
    // so an error found by them leaves the last build in place.
    if (!CheckDependencies(plans, error)) return false;

    fs::path out = options.outDir;
    if (!PrepareOut(out, error)) return false;

    Result res;
    nlohmann::json appResInfo = nlohmann::json::object();
    for (auto& [id, plan] : plans) {
        engine::AssetBundleWriter w(plan.model + "/" + plan.bundle);
        for (auto& d : plan.dependencies)
            w.AddDependency(d);
        BuiltBundle built;
        for (auto& a : plan.assets) {
            // Stored paths begin with the bundle name, such as "ui/icons/hero.png" for
            // "icons/hero.png" in the bundle "ui". The bytes are handed over by move, and nothing
            // reads them from the plan after this.
            w.Add(a.name, plan.bundle + "/" + a.rel, a.kind, std::move(a.bytes), a.meta);
            built.assets.push_back(a.name);
        }
        std::string bytes = w.Finish();
        built.id = id;
        built.model = plan.model;
        built.file = (out / id).string();
        built.bytes = bytes.size();
        built.md5 = Md5Hex(bytes);
        built.dependencies = plan.dependencies;
        if (!WriteFile(built.file, bytes, error)) return false;
        nlohmann::json info = nlohmann::json::object();
        info["Id"] = id;
        info["Model"] = plan.model;
        info["Size"] = engine::ShortestFloatNumber(SizeUnits(built.bytes));
        info["Md5"] = built.md5;
        info["Dependencies"] = built.dependencies;
        info["Assets"] = built.assets;
        appResInfo[id] = std::move(info);
        res.bundles.push_back(std::move(built));
    }
    res.assetInfo = {{"AppResInfo", appResInfo}};

    res.versionInfo = {{"ResVersion", 1}};
    fs::path versionSource = content / "VersionInfo.json";
    if (fs::exists(versionSource)) {
        std::string text;
        nlohmann::json v;
        if (!ReadFile(versionSource, text, error) || !ParseJson(text, versionSource, v, error))
            return false;
        if (!v.is_object()) return Fail(error, versionSource.string() + ": expected a JSON object");
        for (auto& [key, value] : v.items())
            if (!value.is_number())
                return Fail(error, versionSource.string() + ": \"" + key + "\" is not a number");
        // The content's version file replaces the default whole, so ResVersion 1 is not added when
        // that file leaves it out.
        res.versionInfo = v;
    }
    // Set last, so it wins over a ProVersion in the content's file.
    res.versionInfo["ProVersion"] =
        engine::ShortestFloatNumber(float(VersionNumber(options.appVersion)));

    std::string assetInfoText = Dump(res.assetInfo), versionText = Dump(res.versionInfo);
    if (!WriteFile(out / "AssetInfo.json", assetInfoText, error) ||
        !WriteFile(out / "VersionInfo.json", versionText, error))
        return false;

    if (!options.archivePath.empty()) {
        ArchiveWriter zip;
        // The version file goes last: an unpack that stops half-way leaves the folder without
        // the new version, so the next start unpacks again.
        if (!zip.Open(options.archivePath, options.password, error) ||
            !zip.AddFile("AssetInfo.json", assetInfoText, error))
            return false;
        std::string folder;
        for (auto& b : res.bundles) {
            // Bundles come in id order and an id begins with its model, so the bundles of one
            // model stand together and each model gets one folder entry, before its first file.
            if (b.model != folder) {
                folder = b.model;
                if (!zip.AddFolder(folder + "/", error)) return false;
            }
            // Read back from disk, because res.bundles keeps the paths and not the packed bytes.
            std::string bytes;
            if (!ReadFile(b.file, bytes, error) || !zip.AddFile(b.id, std::move(bytes), error))
                return false;
        }
        if (!zip.AddFile("VersionInfo.json", versionText, error) || !zip.Close(error)) return false;
    }
    // result may be null for a caller that needs only the files; on failure it is left untouched.
    if (result) *result = std::move(res);
    return true;
}

} // namespace resbuild
