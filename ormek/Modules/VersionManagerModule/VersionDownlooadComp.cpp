/*
 * Queues groups of downloads and lets each group carry its own install step, kept in a map under
 * the group's address. When a file arrives, AcceptFileLater starts the step and returns a verdict
 * for the queue to poll. The entry stays until the group's last file is accepted, so a refused
 * file finds its step again on a retry.
 */
#include "ormek/Modules/VersionManagerModule/VersionDownlooadComp.h"

#include <optional>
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
    // Stored before the group is queued, so the step is in place whenever the queue first asks for
    // it.
    if (installBack) installs_[group.get()] = std::move(installBack);
    AddTask(std::move(group));
}

VersionDownlooadComp::Verdict VersionDownlooadComp::AcceptFileLater(DownloadTaskGroup& group,
                                                                    DownloadTask& task) {
    auto it = installs_.find(&group);
    // A group without a step accepts its files at once.
    if (it == installs_.end()) return [] { return std::optional<bool>(true); };
    // A copy: the step may queue further groups.
    InstallBack install = it->second;
    Verdict verdict = install(group, task);
    const DownloadTaskGroup* key = &group;
    const bool last = group.NoCompTasks.size() <= 1;
    // Asked only while this queue is alive (see Module_DownloadComp::AcceptFileLater).
    return [this, verdict, key, last]() -> std::optional<bool> {
        // No value means still working and false means refused; an empty verdict also counts as
        // refused.
        std::optional<bool> accepted = verdict ? verdict() : std::optional<bool>(false);
        // The group's last file: nothing of it is left to install.
        if (accepted && *accepted && last) installs_.erase(key);
        return accepted;
    };
}

} // namespace ormek
