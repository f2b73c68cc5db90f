#pragma once
// A download queue for the module C: groups of files fetched strictly one file at a time, in
// order, each streamed straight to disk by a routine on C's scheduler (so C needs its routine
// component). A failed file halts the queue and calls the group's error callback; the owner's
// StartNextTask() then fetches that same file again. The file under FileName is replaced only
// by a complete download (the body goes to FileName + ".part" first), so a failure leaves an
// older copy intact and a retry starts the partial file afresh.
//
//   queue->AddTask(std::make_shared<DownloadTaskGroup>(tasks, onProgress, onFile, onError));
//   ...in onError, when the user asks for it: queue->StartNextTask();
//
// States: idle (nothing queued), downloading (a transfer runs), halted on error (IsDownloading
// still true, the current group incomplete, no transfer). AddTask while halted only queues.
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <system_error>

#include "engine/core/Routine.h"
#include "engine/net/WebRequest.h"
#include "ormek/ModelBase.h"
#include "ormek/ModelCompBase.h"
#include "ormek/Modules/DownloadModule/DownloadTaskGroup.h"

namespace ormek {

template <class C> class Module_DownloadComp : public ModelCompBase<C> {
public:
    using GroupPtr = std::shared_ptr<DownloadTaskGroup>;
    using TaskPtr = DownloadTaskGroup::TaskPtr;
    // A word on a file that may take some frames to give: empty until it is known.
    using Verdict = std::function<std::optional<bool>()>;

    std::deque<GroupPtr> TasksQueues; // groups waiting their turn
    GroupPtr CurrDownloadTask;        // the group being worked on, or null
    bool IsDownloading = false;

    // Starts idle and reports load end at once; the argument array is not read.
    void Load(ModelBase* module, const Args&) override {
        IsDownloading = false;
        TasksQueues.clear();
        ModelCompBase<C>::Load(module, Args{});
        ModelCompBase<C>::LoadEnd();
    }

    // Queues GROUP; starts it when the queue is idle.
    void AddTask(GroupPtr _DownloadTask) {
        if (!_DownloadTask) return;
        TasksQueues.push_back(std::move(_DownloadTask));
        if (!IsDownloading) StartNextTask();
    }

    // Moves on: after a finished group to the next queued one (idle when there is none), after
    // a failed file to that file again. Does nothing while a file is being fetched.
    void StartNextTask() {
        if (transferRunning_) return;
        // A group without files has nothing to wait for: it is passed over.
        while (!CurrDownloadTask || CurrDownloadTask->IsComp || !CurrDownloadTask->NextTask()) {
            if (TasksQueues.empty()) {
                CurrDownloadTask = nullptr;
                IsDownloading = false;
                return;
            }
            IsDownloading = true;
            CurrDownloadTask = std::move(TasksQueues.front());
            TasksQueues.pop_front();
        }
        StartTask(CurrDownloadTask->NextTask());
    }

    // Makes the folder of the task's file, then fetches it in a routine of the owning module.
    void StartTask(TaskPtr _Task) {
        if (!_Task) return;
        auto slash = _Task->FileName.find_last_of('/');
        if (slash != std::string::npos && slash > 0) {
            std::error_code ignored; // a folder that cannot be made fails the download itself
            std::filesystem::create_directories(_Task->FileName.substr(0, slash), ignored);
        }
        ModelBase* owner = this->ModelCompBase<void>::MyModule;
        transferRunning_ = true;
        auto started = owner ? owner->StartCoroutine(DownloadFile(std::move(_Task))) : nullptr;
        if (!started) {
            // Without a scheduler nothing would ever report on this file.
            transferRunning_ = false;
            if (CurrDownloadTask) CurrDownloadTask->TaskError();
        }
    }

    // The routine that fetches TASK for this queue (see Fetch).
    engine::Routine DownloadFile(TaskPtr task) {
        auto self = std::static_pointer_cast<Module_DownloadComp>(this->weak_from_this().lock());
        return Fetch(self, std::move(task));
    }

protected:
    // The owner's word on a file that has arrived whole, before it counts as finished: false
    // fails it like a broken transfer (TaskError, the queue halts, StartNextTask fetches it
    // again). Every file is accepted here.
    virtual bool AcceptFile(DownloadTaskGroup&, DownloadTask&) { return true; }
    // The same word when it takes longer than a frame (work on a worker thread): the routine
    // asks the verdict once per frame, with the queue alive, until it answers, and the queue
    // stays on this file meanwhile. By default AcceptFile's answer, at once.
    virtual Verdict AcceptFileLater(DownloadTaskGroup& group, DownloadTask& task) {
        const bool accepted = AcceptFile(group, task);
        return [accepted] { return std::optional<bool>(accepted); };
    }

private:
    // Ends a transfer whose routine was stopped, or whose queue went away, before it finished:
    // the request is aborted (its partial file goes with it) and a queue that still exists
    // may start the file again.
    struct TransferGuard {
        std::weak_ptr<Module_DownloadComp> queue;
        engine::WebRequestPtr request;
        bool active = true;
        ~TransferGuard() {
            if (!active) return;
            if (!request->isDone()) request->Abort();
            if (auto self = queue.lock()) self->transferRunning_ = false;
        }
    };

    // One step per frame: the GET streams into the file while the group's progress follows
    // the bytes received; then the file is reported finished or failed. The routine holds the
    // queue only weakly, so it ends quietly when the queue is destroyed.
    static engine::Routine Fetch(std::weak_ptr<Module_DownloadComp> queue, TaskPtr task) {
        auto request = engine::WebRequest::GetFile(task->Url, task->FileName);
        TransferGuard guard{queue, request};
        request->Send();
        for (;;) {
            {
                auto self = queue.lock();
                if (!self) co_return;
                if (request->isDone()) break;
                if (self->CurrDownloadTask)
                    self->CurrDownloadTask->UpdateDownloadProgress(request->downloadedBytes());
            }
            co_yield nullptr;
        }
        auto self = queue.lock();
        if (!self) co_return;
        GroupPtr group = self->CurrDownloadTask;
        if (!group || !request->succeeded()) {
            guard.active = false;
            self->transferRunning_ = false;
            if (group) group->TaskError();
            co_return;
        }
        // The whole file as received: a file of the size its list gives ends at exactly 1.
        group->UpdateDownloadProgress(request->downloadedBytes());
        Verdict verdict = self->AcceptFileLater(*group, *task);
        std::optional<bool> accepted = verdict();
        while (!accepted) {
            self.reset();
            co_yield nullptr;
            self = queue.lock();
            if (!self) co_return;
            accepted = verdict();
        }
        guard.active = false;
        self->transferRunning_ = false;
        if (!*accepted) {
            group->TaskError();
            co_return;
        }
        group->TaskCompleted();
        self->StartNextTask();
    }

    bool transferRunning_ = false; // a Fetch routine owns the current file
};

} // namespace ormek
