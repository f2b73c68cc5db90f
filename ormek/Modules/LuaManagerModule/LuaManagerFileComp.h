#pragma once
// The script host's file access: script and proto texts of a module, read through the
// resource module as (module, "Lua", path + ".lua") and (module, "Pb", path + ".proto").
// A file is named "Module/path/inside/module" (no extension).
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "engine/assets/AssetBundle.h"
#include "ormek/ModelCompBase.h"

namespace ormek {

class LuaManagerFileComp : public ModelCompBase<> {
public:
    std::map<std::string, std::string> searchPaths;
    std::map<std::string, std::shared_ptr<engine::AssetBundle>> zipMap;

    void Load(ModelBase* module, const Args& agr) override;
    // Empties searchPaths, unloads every bundle in zipMap with what was loaded from it.
    void Close() override;

    // "mod/lua/dir/file.lua" for "Mod/dir/file": the relative path, lower case.
    static std::string FindFile(const std::string& modelFileName);
    // The script's bytes, or none. A name without a slash is an error line ("... 文件名错误").
    std::optional<std::string> ReadFile(const std::string& modelFileName);
    std::optional<std::string> ReadProtoFile(const std::string& modelFileName);
    // The same with the module and the path given apart.
    static std::optional<std::string> Read(const std::string& model, const std::string& folder,
                                           const std::string& path);
};

} // namespace ormek
