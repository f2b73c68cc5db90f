#pragma once
// The local side of a check: the resource folder's version file and asset list (or a model's
// own list), unpacking the packed archive first when the folder has never been filled or the
// application is newer than its resources.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engine/core/Routine.h"
#include "ormek/ModelCompBase.h"
#include "ormek/Modules/ResourceModule/AppModuleAssetInfo.h"
#include "ormek/Modules/VersionManagerModule/VersionFiles.h"

namespace ormek {

class VersionManagerModule;
extern template class ModelCompBase<VersionManagerModule>;

class LocalVersionCheckeComp : public ModelCompBase<VersionManagerModule> {
public:
    // The local version map (nothing for a model's list, or when none can be read) and the
    // local asset list (empty when there is none).
    using CallBackType =
        std::function<void(std::optional<VersionMap> LocalVersion, AppModuleAssetInfo LocalAssets)>;

    // Loads at once.
    void Load(ModelBase* module, const Args& agr) override;

    // The resource folder's files; unpacks first on a first run (no version file).
    void CheckeLocalVersion(CallBackType CallBack);
    // Unpacks when the application is newer than the local "ProVersion", else hands on what
    // was read.
    void CheckeAppInside(std::optional<VersionMap> LocalVersion, AppModuleAssetInfo LocalAssetInfo,
                         CallBackType CallBack);
    // Unpacks the packed archive into the resource folder over several frames, reporting to
    // the information output, then hands on the folder's files. An archive that cannot be read
    // or unpacked is reported as an error whose retry unpacks again.
    void AssemblyLocalVersion(CallBackType CallBack);
    // A model's own list (resource folder/<model>/AssetInfo.json), empty when it has none;
    // nothing is unpacked and no version file is read.
    void CheckLoadModule(const std::string& ModuleName, CallBackType CallBack);

    // The resource folder's version file and asset list as they are now.
    static std::optional<VersionMap> ReadLocalVersion();
    static AppModuleAssetInfo ReadAssetList(const std::string& path);

private:
    static engine::Routine Assemble(std::weak_ptr<LocalVersionCheckeComp> self,
                                    CallBackType CallBack);
    void ReportUnpackFailure(CallBackType CallBack);
};

} // namespace ormek
