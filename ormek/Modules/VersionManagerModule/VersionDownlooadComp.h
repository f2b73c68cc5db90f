#pragma once
// The version manager's download queue (see Module_DownloadComp): StartDownload queues one
// group of bundle downloads. A group may carry an install step, which runs when a file has
// arrived whole and before it counts as finished (it may take frames: its verdict is asked
// once per frame); a file it refuses (a wrong digest, a copy that failed) fails like a broken
// transfer, so the queue halts on it and a retry fetches it again.
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "ormek/Modules/DownloadModule/Module_DownloadComp.h"

namespace ormek {

class VersionManagerModule;
extern template class ModelCompBase<VersionManagerModule>;

class VersionDownlooadComp : public Module_DownloadComp<VersionManagerModule> {
public:
    // Starts installing a file that has arrived; its verdict answers false to refuse it.
    using InstallBack = std::function<Verdict(DownloadTaskGroup& TasksGroup, DownloadTask& Task)>;

    // Wraps TSDKS in one group with the callbacks (any may be empty) and queues it.
    void StartDownload(std::vector<std::shared_ptr<DownloadTask>> tsdks,
                       DownloadProgress downloadBack, ormek::TaskCompleted compTaskBack,
                       ormek::TaskError errorTaskBack, InstallBack installBack = {});

protected:
    Verdict AcceptFileLater(DownloadTaskGroup& group, DownloadTask& task) override;

private:
    // The install steps of the groups queued here and not yet complete.
    std::map<const DownloadTaskGroup*, InstallBack> installs_;
};

} // namespace ormek
