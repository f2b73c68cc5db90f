/*
 * Turns names of the form "Module/path" into script or proto text by way of the resource module.
 * ReadFile and ReadProtoFile split the name and hand both halves to the static Read, which picks
 * the loader and extension from the folder. FindFile only builds a path and reads nothing.
 * Failures are logged and come back as an empty result, never as an exception raised here.
 */
#include "ormek/Modules/LuaManagerModule/LuaManagerFileComp.h"

#include <algorithm>
#include <cctype>

#include "engine/core/Debug.h"
#include "ormek/Modules/ResourceModule/ResourceModule.h"

namespace ormek {

namespace {

std::string Lower(std::string s) {
    // The lambda takes unsigned char because std::tolower is undefined for negative values, which
    // a non-ASCII byte becomes where char is signed.
    std::transform(s.begin(), s.end(), s.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    return s;
}

// MODEL and the rest of "model/rest"; false (with the error logged) without a slash.
bool Split(const std::string& name, std::string& model, std::string& rest) {
    size_t slash = name.find('/');
    // Both halves must be non-empty: "Shop/ui/Main" gives "Shop" and "ui/Main", while "Shop",
    // "/Main" and "Shop/" are refused.
    if (slash == std::string::npos || slash == 0 || slash + 1 == name.size()) {
        engine::Debug::LogError("Lua 文件名错误 (Module/Path): " + name);
        return false;
    }
    model = name.substr(0, slash);
    rest = name.substr(slash + 1);
    return true;
}

} // namespace

void LuaManagerFileComp::Load(ModelBase* module, const Args& agr) {
    ModelCompBase<>::Load(module, agr);
    searchPaths.clear();
    zipMap.clear();
    ModelCompBase<>::LoadEnd();
}

void LuaManagerFileComp::Close() {
    searchPaths.clear();
    for (auto& [name, bundle] : zipMap)
        if (bundle) bundle->Unload(false);
    zipMap.clear();
    ModelCompBase<>::Close();
}

std::string LuaManagerFileComp::FindFile(const std::string& modelFileName) {
    size_t slash = modelFileName.find('/');
    if (slash == std::string::npos) {
        engine::Debug::LogError("Lua 文件名错误 (Module/Path): " + modelFileName);
        return {};
    }
    // The whole path is lowered, module included. Read keeps the caller's case, so this result
    // differs from what ReadFile asks for.
    return Lower(modelFileName.substr(0, slash) + "/Lua/" + modelFileName.substr(slash + 1) +
                 ".lua");
}

std::optional<std::string> LuaManagerFileComp::Read(const std::string& model,
                                                    const std::string& folder,
                                                    const std::string& path) {
    auto* res = ResourceModule::InstanceOrNull();
    if (!res || !res->BundleResComp) {
        engine::Debug::LogError("ResourceModel No Load");
        return std::nullopt;
    }
    // Only "Pb" selects protos; every other folder name is read as a script.
    const char* ext = folder == "Pb" ? ".proto" : ".lua";
    return folder == "Pb" ? res->LoadProtoFile(model, folder, path + ext)
                          : res->LoadLuaFile(model, folder, path + ext);
}

std::optional<std::string> LuaManagerFileComp::ReadFile(const std::string& modelFileName) {
    std::string model, rest;
    if (!Split(modelFileName, model, rest)) return std::nullopt;
    return Read(model, "Lua", rest);
}

std::optional<std::string> LuaManagerFileComp::ReadProtoFile(const std::string& modelFileName) {
    std::string model, rest;
    if (!Split(modelFileName, model, rest)) return std::nullopt;
    return Read(model, "Pb", rest);
}

} // namespace ormek
