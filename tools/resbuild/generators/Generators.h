#pragma once
// Procedural content: a "<name>.gen.json" file in a bundle folder names a generator and its
// settings; the resource build runs it and packs what it makes into that bundle, as if the
// files had been authored there.
//
//   {"generator": "tone", "frequency": 880, "seconds": 0.2}   -> beep.gen.json
//
// A generator must be deterministic: the same settings give the same bytes.
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace resbuild {

struct GeneratedAsset {
    std::string name; // asset name
    std::string file; // file name it stands for, beside the .gen.json ("beep.wav")
    std::string kind; // asset kind ("AudioClip", "Texture2D", "Prefab", ...)
    std::string bytes;
    nlohmann::json meta = nlohmann::json::object();
};

struct GeneratorInput {
    std::string stem;      // the .gen.json file's name without ".gen.json"
    nlohmann::json params; // the whole file
    std::string where;     // the file's path, for messages
};

// Appends what it makes to OUT; false with ERROR set on bad settings.
using Generator = std::function<bool(const GeneratorInput& in, std::vector<GeneratedAsset>& out,
                                     std::string* error)>;

class Generators {
public:
    static void Register(const std::string& name, Generator generator);
    // nullptr when no generator has that name.
    static const Generator* Find(const std::string& name);
    static std::vector<std::string> Names();
};

} // namespace resbuild
