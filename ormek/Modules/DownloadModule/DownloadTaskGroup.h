#pragma once
// An ordered batch of downloads with one progress figure and three callbacks. The head of
// NoCompTasks is the file being fetched; finished files move to CompTasks in finishing order.
// The group's progress counts the finished files' sizes plus what the current file has
// received, over the sum of all sizes.
#include <deque>
#include <functional>
#include <memory>
#include <vector>

#include "ormek/Modules/DownloadModule/DownloadTask.h"

namespace ormek {

class DownloadTaskGroup;

// The group's progress changed.
using DownloadProgress = std::function<void(DownloadTaskGroup& TasksGroup, float Progress)>;
// A file finished; the group's state already counts it (IsComp is true after the last one).
using TaskCompleted = std::function<void(DownloadTaskGroup& TasksGroup, DownloadTask& Task)>;
// A file failed; it stays the group's current file.
using TaskError = std::function<void(DownloadTaskGroup& TasksGroup, DownloadTask& Task)>;

class DownloadTaskGroup {
public:
    using TaskPtr = std::shared_ptr<DownloadTask>;

    std::vector<TaskPtr> AllTask;    // as given
    std::deque<TaskPtr> NoCompTasks; // not yet finished, in the given order
    std::deque<TaskPtr> CompTasks;   // finished, in finishing order
    float Size = 0;                  // sum of every task's Szie
    float CompSize = 0;              // sum of the finished tasks' Szie
    DownloadProgress DownloadBack;   // each may be empty
    ormek::TaskCompleted CompTaskBack;
    ormek::TaskError ErrorTaskBack;
    bool IsComp = false; // every task finished
    float Progress = 0;

    DownloadTaskGroup(std::vector<TaskPtr> taskQueues, DownloadProgress downloadBack = {},
                      ormek::TaskCompleted compTaskBack = {}, ormek::TaskError errorTaskBack = {});

    // The file being fetched (the head of NoCompTasks); null when every file has finished.
    TaskPtr CurrTask() const { return NextTask(); }
    TaskPtr NextTask() const;

    // The current file has received DOWNLOADBYTES bytes: updates its progress and the group's
    // and reports the group's. A complete group reports 1.
    void UpdateDownloadProgress(uint64_t DownloadBytes);
    // The current file has finished: it moves to CompTasks, then CompTaskBack.
    void TaskCompleted();
    // The current file has failed: it stays at the head, then ErrorTaskBack.
    void TaskError();
};

} // namespace ormek
