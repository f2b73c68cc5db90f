/*
 * Checks the progress arithmetic and the callbacks of a download group without transferring
 * anything. The tests play the downloader: they report received bytes for the current file and
 * then call TaskCompleted or TaskError. Completion moves the group on to the next file, while an
 * error leaves it where it is. Sizes are in units of 1204 bytes, and byte counts are converted to
 * these units before they are compared with a size.
 */
#include "ormek/Modules/DownloadModule/DownloadTaskGroup.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using namespace ormek;

namespace {

std::vector<DownloadTaskGroup::TaskPtr> Tasks(const std::vector<float>& sizes) {
    std::vector<DownloadTaskGroup::TaskPtr> tasks;
    for (size_t i = 0; i < sizes.size(); ++i) {
        // The ids follow the position, b0, b1 and so on, so a test can tell from an id which file
        // was reported.
        std::string id = "b" + std::to_string(i);
        tasks.push_back(std::make_shared<DownloadTask>(id, "http://127.0.0.1/" + id,
                                                       "staging/" + id, sizes[i]));
    }
    return tasks;
}

// Everything the three callbacks report, in order.
struct Journal {
    std::vector<float> progress;
    std::vector<std::string> events;

    DownloadTaskGroup Group(std::vector<DownloadTaskGroup::TaskPtr> tasks) {
        // The callbacks keep a pointer to this journal, so it must stay in place and outlive the
        // group.
        return DownloadTaskGroup(
            std::move(tasks), [this](DownloadTaskGroup&, float p) { progress.push_back(p); },
            [this](DownloadTaskGroup& g, DownloadTask& t) {
                // The group has to set IsComp before it reports its last file; otherwise the
                // suffix would be missing and an owner could not recognise the end from this
                // callback.
                events.push_back("done " + t.Id + (g.IsComp ? " last" : ""));
            },
            [this](DownloadTaskGroup&, DownloadTask& t) { events.push_back("error " + t.Id); });
    }
};

} // namespace

TEST(DownloadTask, ProgressIsBytesIn1204UnitsOverTheSize) {
    DownloadTask task("game/prefab", "http://127.0.0.1/p", "staging/game/prefab", 20);
    EXPECT_FALSE(task.IsComp);
    EXPECT_EQ(task.FileName, "staging/game/prefab");
    // 12040 bytes are 10 units, half of the size of 20.
    task.UpdateDownloadProgress(12040);
    EXPECT_FLOAT_EQ(task.Progress, 0.5f);
    task.UpdateDownloadProgress(24080);
    EXPECT_EQ(task.Progress, 1.0f);
}

TEST(DownloadTaskGroup, ProgressCountsFinishedFilesAndTheCurrentOne) {
    Journal journal;
    auto group = journal.Group(Tasks({10, 20, 30}));
    EXPECT_EQ(group.Size, 60);
    EXPECT_EQ(group.CompSize, 0);
    EXPECT_FALSE(group.IsComp);
    ASSERT_EQ(group.NoCompTasks.size(), 3u);
    EXPECT_EQ(group.CurrTask()->Id, "b0");

    // 6020 bytes are 5 units, so the group stands at 5 of 60.
    group.UpdateDownloadProgress(6020); // half of the first file
    group.UpdateDownloadProgress(12040);
    group.TaskCompleted();
    EXPECT_EQ(group.CompSize, 10);
    EXPECT_EQ(group.CurrTask()->Id, "b1");
    // The byte count starts afresh with each file. These 12040 bytes are 10 units of b1, and the
    // 10 units of the finished b0 are added to them, giving 20 of 60. TaskCompleted itself reports
    // no progress, hence three entries for three updates.
    group.UpdateDownloadProgress(12040); // the second file has received 10 units of 20
    EXPECT_FLOAT_EQ(group.CurrTask()->Progress, 0.5f);
    EXPECT_FLOAT_EQ(group.Progress, (10.0f + 10.0f) / 60.0f);
    ASSERT_EQ(journal.progress.size(), 3u);
    EXPECT_FLOAT_EQ(journal.progress[0], 5.0f / 60.0f);
    EXPECT_FLOAT_EQ(journal.progress[1], 10.0f / 60.0f);
    EXPECT_FLOAT_EQ(journal.progress[2], 20.0f / 60.0f);
}

TEST(DownloadTaskGroup, FilesFinishInOrderAndOnlyTheLastSeesTheGroupComplete) {
    Journal journal;
    auto tasks = Tasks({10, 20, 30});
    auto group = journal.Group(tasks);
    for (int i = 0; i < 3; ++i) {
        // Turns the size back into bytes, 10 units into 12040, so each file is reported as fully
        // received before it is completed. The group shares the task objects with the local list,
        // which is why their flags can be checked below.
        group.UpdateDownloadProgress(uint64_t(tasks[i]->Szie * 1204));
        group.TaskCompleted();
    }
    EXPECT_EQ(journal.events, (std::vector<std::string>{"done b0", "done b1", "done b2 last"}));
    EXPECT_TRUE(group.IsComp);
    EXPECT_EQ(group.NextTask(), nullptr);
    EXPECT_EQ(group.CompTasks, std::deque<DownloadTaskGroup::TaskPtr>(tasks.begin(), tasks.end()));
    for (auto& task : tasks)
        EXPECT_TRUE(task->IsComp);
    EXPECT_EQ(journal.progress.back(), 1.0f) << "sizes add up the same way in both sums";
    // A complete group reports 1, whatever it is told.
    group.UpdateDownloadProgress(5);
    EXPECT_EQ(journal.progress.back(), 1.0f);
}

TEST(DownloadTaskGroup, AFailedFileStaysCurrent) {
    Journal journal;
    auto group = journal.Group(Tasks({10, 20}));
    // No bytes were reported for b0, yet CompSize grows by its full declared size of 10:
    // completion counts the size, not the bytes seen.
    group.TaskCompleted();
    group.UpdateDownloadProgress(5000);
    group.TaskError();
    EXPECT_EQ(journal.events, (std::vector<std::string>{"done b0", "error b1"}));
    EXPECT_EQ(group.CurrTask()->Id, "b1");
    EXPECT_FALSE(group.CurrTask()->IsComp);
    EXPECT_FALSE(group.IsComp);
    EXPECT_EQ(group.CompSize, 10);
    group.TaskCompleted(); // the retry made it
    EXPECT_EQ(journal.events.back(), "done b1 last");
}

TEST(DownloadTaskGroup, SizesOfZeroGiveProgressThatIsNotFinite) {
    Journal journal;
    auto group = journal.Group(Tasks({0, 0}));
    // The received units are divided by a size of zero, for the file as well as for the group.
    // Completion does not depend on the quotient, so the group still finishes.
    group.UpdateDownloadProgress(1000);
    EXPECT_FALSE(std::isfinite(group.Progress));
    EXPECT_FALSE(std::isfinite(group.CurrTask()->Progress));
    group.TaskCompleted();
    group.TaskCompleted();
    EXPECT_TRUE(group.IsComp);
    EXPECT_EQ(journal.events, (std::vector<std::string>{"done b0", "done b1 last"}));
}

TEST(DownloadTaskGroup, CallbacksMayBeAbsent) {
    DownloadTaskGroup group(Tasks({10}));
    group.UpdateDownloadProgress(1204);
    group.TaskError();
    group.TaskCompleted();
    EXPECT_TRUE(group.IsComp);
    // 1204 bytes are one unit of 10. Completing the file does not recompute Progress, so it stays
    // at the last reported value although the group is complete.
    EXPECT_FLOAT_EQ(group.Progress, 0.1f);
}
