/*
 * Moves a batch's files from waiting to finished and derives the progress figures on the way. Each
 * report acts on the head of NoCompTasks, so the caller must fetch files in that order and report
 * one outcome before starting the next.
 */
#include "ormek/Modules/DownloadModule/DownloadTaskGroup.h"

#include <utility>

namespace ormek {

DownloadTaskGroup::DownloadTaskGroup(std::vector<TaskPtr> taskQueues, DownloadProgress downloadBack,
                                     ormek::TaskCompleted compTaskBack,
                                     ormek::TaskError errorTaskBack)
    : AllTask(std::move(taskQueues)), DownloadBack(std::move(downloadBack)),
      CompTaskBack(std::move(compTaskBack)), ErrorTaskBack(std::move(errorTaskBack)) {
    for (const auto& task : AllTask) {
        // Null entries stay in AllTask but are neither queued nor counted in Size.
        if (!task) continue;
        NoCompTasks.push_back(task);
        Size += task->Szie;
    }
}

DownloadTaskGroup::TaskPtr DownloadTaskGroup::NextTask() const {
    return NoCompTasks.empty() ? nullptr : NoCompTasks.front();
}

void DownloadTaskGroup::UpdateDownloadProgress(uint64_t DownloadBytes) {
    if (IsComp) {
        if (DownloadBack) DownloadBack(*this, 1.0f);
        return;
    }
    TaskPtr task = CurrTask();
    if (!task) return;
    float k = DownloadSizeUnits(DownloadBytes);
    task->Progress = k / task->Szie;
    // With sizes 2 and 3 and the first file finished, 1806 bytes of the second make k 1.5: the
    // file is at 0.5 and the group at (1.5 + 2) / 5 = 0.7.
    Progress = (k + CompSize) / Size;
    if (DownloadBack) DownloadBack(*this, Progress);
}

void DownloadTaskGroup::TaskCompleted() {
    TaskPtr task = CurrTask();
    if (!task) return;
    task->IsComp = true;
    CompSize += task->Szie;
    NoCompTasks.pop_front();
    CompTasks.push_back(task);
    // Set only when a file finishes, so a group built without files keeps IsComp false and is
    // recognised by its null NextTask.
    if (NoCompTasks.empty()) IsComp = true;
    if (CompTaskBack) CompTaskBack(*this, *task);
}

void DownloadTaskGroup::TaskError() {
    TaskPtr task = CurrTask();
    if (!task) return;
    task->IsComp = false;
    if (ErrorTaskBack) ErrorTaskBack(*this, *task);
}

} // namespace ormek
