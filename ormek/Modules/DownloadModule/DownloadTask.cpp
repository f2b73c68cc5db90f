/*
 * Stores one file's download details and turns received bytes into its progress.
 */
#include "ormek/Modules/DownloadModule/DownloadTask.h"

#include <utility>

namespace ormek {

DownloadTask::DownloadTask(std::string _Id, std::string _Url, std::string _SavePath, float _Szie)
    : Id(std::move(_Id)), Url(std::move(_Url)), FileName(std::move(_SavePath)), Szie(_Szie),
      IsComp(false) {}

void DownloadTask::UpdateDownloadProgress(uint64_t DownloadBytes) {
    // With Szie 2, 1204 bytes are 1 unit, giving 1 / 2 = 0.5.
    Progress = DownloadSizeUnits(DownloadBytes) / Szie;
}

} // namespace ormek
