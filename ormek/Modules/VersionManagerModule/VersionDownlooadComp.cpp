#include "ormek/Modules/VersionManagerModule/VersionDownlooadComp.h"

#include <utility>

#include "ormek/Modules/VersionManagerModule/VersionManagerModule.h"

namespace ormek {

void VersionDownlooadComp::StartDownload(std::vector<std::shared_ptr<DownloadTask>> tsdks,
                                         DownloadProgress downloadBack,
                                         ormek::TaskCompleted compTaskBack,
                                         ormek::TaskError errorTaskBack, InstallBack installBack) {
    auto group =
        std::make_shared<DownloadTaskGroup>(std::move(tsdks), std::move(downloadBack),
                                            std::move(compTaskBack), std::move(errorTaskBack));
    if (installBack) installs_[group.get()] = std::move(installBack);
    AddTask(std::move(group));
}

bool VersionDownlooadComp::AcceptFile(DownloadTaskGroup& group, DownloadTask& task) {
    auto it = installs_.find(&group);
    if (it == installs_.end()) return true;
    // A copy: the step may queue further groups.
    InstallBack install = it->second;
    if (!install(group, task)) return false;
    // The group's last file: nothing of it is left to install.
    if (group.NoCompTasks.size() <= 1) installs_.erase(&group);
    return true;
}

} // namespace ormek
