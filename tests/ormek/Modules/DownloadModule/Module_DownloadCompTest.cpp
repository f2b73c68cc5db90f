/*
 * Runs a module's download queue against a test peer and checks the order of files, events and
 * requests. AddTask starts a group if the queue is idle and otherwise lets it wait; files are then
 * fetched one at a time by the owner's routine component. A failure halts the queue on the failed
 * file until StartNextTask is called, which retries that file and goes on from there. The peer can
 * hold a response back until it is released, which lets a test inspect the queue in the middle of
 * a transfer. The last part replaces the decision on an arrived file by one that comes frames
 * later.
 */
#include "ormek/Modules/DownloadModule/Module_DownloadComp.h"

#include <gtest/gtest.h>

#include "ormek/Module_CoroutineComp.h"
#include "tests/ormek/Modules/WebServiceModule/WebTestSupport.h"

using namespace ormek;
using namespace ormektest;

namespace {

// A module with a download queue, as the version manager has one.
class Downloader : public ManagerContorBase<Downloader> {
public:
    std::shared_ptr<Module_DownloadComp<Downloader>> DownlooadComp;

    using ManagerContorBase<Downloader>::Load;
    void Load(const Args& agr) override {
        // The transfers run on this component; a module that lacks it sees its file fail as soon
        // as a group is added.
        CoroutineComp = AddComp<Module_CoroutineComp>();
        DownlooadComp = AddComp<Module_DownloadComp<Downloader>>();
        ManagerContorBase<Downloader>::Load(agr);
    }
};

using TaskPtr = DownloadTaskGroup::TaskPtr;

// Everything the groups' callbacks report, in order, named by group label and task id.
struct Journal {
    std::vector<std::string> events;
    std::map<std::string, std::vector<float>> progress;

    std::shared_ptr<DownloadTaskGroup> Group(const std::string& label, std::vector<TaskPtr> tasks) {
        // The label is copied into each callback because they outlive this call. The journal is
        // held by pointer and must outlive the groups.
        return std::make_shared<DownloadTaskGroup>(
            std::move(tasks),
            [this, label](DownloadTaskGroup&, float p) { progress[label].push_back(p); },
            [this, label](DownloadTaskGroup& g, DownloadTask& t) {
                events.push_back(label + " done " + t.Id + (g.IsComp ? " last" : ""));
            },
            [this, label](DownloadTaskGroup&, DownloadTask& t) {
                events.push_back(label + " error " + t.Id);
            });
    }
    size_t Count(const std::string& event) const {
        return size_t(std::count(events.begin(), events.end(), event));
    }
};

class Module_DownloadCompTest : public ServicePeerTest {
protected:
    void SetUp() override {
        ServicePeerTest::SetUp();
        dir = ScratchDir();
        owner = StartWithRoutines<Downloader>(t);
        ASSERT_NE(owner, nullptr);
        // Borrowed from the owner's shared pointer. No test replaces that component, so the raw
        // pointer lasts as long as the module does.
        queue = owner->DownlooadComp.get();
    }

    // A task for PATH on the peer, saved as ID under the scratch folder, of BYTES bytes.
    TaskPtr Task(const std::string& id, const std::string& path, uint64_t bytes) {
        // BYTES must match what PATH delivers, as progress is measured against it: 12040 bytes
        // become 10 units, and only then does a full transfer end at 1.
        return std::make_shared<DownloadTask>(id, Url(path), (dir / "staging" / id).string(),
                                              DownloadSizeUnits(bytes));
    }
    int Hits(const std::string& path) {
        // The path being asked about carries a query of its own, so it is escaped; a bare
        // ampersand in it would begin a new parameter of the hits request.
        return std::atoi(FetchText(Url("/hits?path=" + Escape(path))).c_str());
    }
    // Replaces just the three characters that structure a query, which is enough for the paths
    // used here: "/bytes?n=10" becomes "/bytes%3Fn%3D10". Other characters, a percent sign
    // included, pass through unchanged.
    static std::string Escape(const std::string& path) {
        std::string out;
        for (char c : path) {
            if (c == '?' || c == '&' || c == '=') {
                // Room for the percent sign, two hex digits and the terminating null.
                char hex[4];
                std::snprintf(hex, sizeof hex, "%%%02X", unsigned(uint8_t(c)));
                out += hex;
            } else {
                out += c;
            }
        }
        return out;
    }
    bool Until(const std::function<bool()>& done) { return TickUntil(t, done); }

    engine::TestEngine t;
    fs::path dir;
    Downloader* owner = nullptr;
    Module_DownloadComp<Downloader>* queue = nullptr;
    Journal journal;
};

} // namespace

TEST_F(Module_DownloadCompTest, FilesArriveOneAtATimeInOrderWithTheGroupsProgress) {
    // Sizes 10, 20 and 30 units; the second file holds at its half until released.
    std::vector<TaskPtr> tasks = {Task("game/prefab", "/bytes?n=12040", 12040),
                                  Task("game/sound", "/hold?id=g&n=24080", 24080),
                                  Task("game/scenes", "/bytes?n=36120", 36120)};
    auto group = journal.Group("A", tasks);
    EXPECT_EQ(group->Size, 60);
    queue->AddTask(group);
    EXPECT_TRUE(queue->IsDownloading);
    EXPECT_EQ(queue->CurrDownloadTask, group);

    // The group now stands at the 10 finished units of the first file plus 10 of the 20 of the
    // second. The extra frames below would show a third file starting too early.
    ASSERT_TRUE(Until([&] { return tasks[1]->Progress >= 0.5f; }));
    t.RunFrames(3);
    EXPECT_EQ(group->Progress, (10.0f + 10.0f) / 60.0f);
    EXPECT_EQ(journal.events, std::vector<std::string>{"A done game/prefab"});
    EXPECT_FALSE(fs::exists(tasks[2]->FileName));
    EXPECT_EQ(Hits("/bytes?n=36120"), 0) << "the third file waits for the second";

    FetchText(Url("/release?id=g"));
    ASSERT_TRUE(Until([&] { return group->IsComp; }));
    EXPECT_EQ(journal.events, (std::vector<std::string>{"A done game/prefab", "A done game/sound",
                                                        "A done game/scenes last"}));
    auto& progress = journal.progress["A"];
    // Progress must not fall back when a file ends and the next one begins at zero; the finished
    // size takes over from the bytes of the current file.
    EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
    EXPECT_EQ(progress.back(), 1.0f);
    for (auto& task : tasks) {
        EXPECT_EQ(task->Progress, 1.0f) << task->Id;
        // Rounding recovers the whole byte count from the float size, for example 10 units to
        // 12040 bytes, so the content can be compared in full.
        EXPECT_EQ(ReadFile(task->FileName), Pattern(size_t(std::lround(task->Szie * 1204))));
    }
    EXPECT_FALSE(queue->IsDownloading);
}

TEST_F(Module_DownloadCompTest, AQueuedGroupStartsAfterTheLastFileOfTheOneBefore) {
    auto first = journal.Group(
        "A", {Task("a1", "/bytes?n=1204", 1204), Task("a2", "/hold?id=a&n=2408", 2408)});
    auto second = journal.Group("B", {Task("b1", "/bytes?n=4816", 4816)});
    queue->AddTask(first);
    queue->AddTask(second);
    // The queue holds only the groups that wait. The first one became current when it was added,
    // so two calls leave one entry.
    EXPECT_EQ(queue->TasksQueues.size(), 1u);
    // The id is checked as well because a1 also passes one half on its way. The current task is
    // tested for null before it is used.
    ASSERT_TRUE(Until([&] {
        return first->CurrTask() && first->CurrTask()->Progress >= 0.5f &&
               first->CurrTask()->Id == "a2";
    }));
    t.RunFrames(3);
    EXPECT_EQ(Hits("/bytes?n=4816"), 0);
    // count is used because the index operator would create an entry for B.
    EXPECT_EQ(journal.progress.count("B"), 0u);
    FetchText(Url("/release?id=a"));
    ASSERT_TRUE(Until([&] { return second->IsComp; }));
    EXPECT_EQ(journal.events,
              (std::vector<std::string>{"A done a1", "A done a2 last", "B done b1 last"}));
    EXPECT_TRUE(queue->TasksQueues.empty());
    EXPECT_FALSE(queue->IsDownloading);
}

TEST_F(Module_DownloadCompTest, AFailureHaltsTheQueueAndTheRetryFetchesTheSameFileAfresh) {
    const uint64_t n = 48160;
    std::vector<TaskPtr> tasks = {Task("one", "/bytes?n=1204", 1204),
                                  Task("two", "/flaky?id=f&n=48160", n),
                                  Task("three", "/bytes?n=2408", 2408)};
    fs::create_directories(dir / "staging");
    WriteFile(tasks[1]->FileName, "older copy");
    // The leftover is longer than the 48160 bytes of the real file, so appending to it or
    // overwriting only its beginning would show in the final content.
    WriteFile(tasks[1]->FileName + ".part", std::string(100000, 'x')); // left by a crash
    auto group = journal.Group("A", tasks);
    queue->AddTask(group);
    ASSERT_TRUE(Until([&] { return journal.Count("A error two") > 0; }));
    // Gives an unwanted retry or a start of the third file time to show up before the events are
    // compared.
    SettleNetwork(t);
    EXPECT_EQ(journal.events, (std::vector<std::string>{"A done one", "A error two"}));
    EXPECT_TRUE(queue->IsDownloading) << "halted, not idle";
    EXPECT_EQ(group->CurrTask(), tasks[1]);
    // A failed transfer leaves the file already at the destination untouched; it is replaced only
    // by a complete one.
    EXPECT_EQ(ReadFile(tasks[1]->FileName), "older copy");
    EXPECT_EQ(Hits("/bytes?n=2408"), 0);

    // While halted a new group only queues.
    auto later = journal.Group("B", {Task("four", "/bytes?n=3612", 3612)});
    queue->AddTask(later);
    SettleNetwork(t);
    EXPECT_EQ(Hits("/bytes?n=3612"), 0);
    EXPECT_EQ(queue->TasksQueues.size(), 1u);

    // One call is enough: it fetches the failed file again, and after that success the queue goes
    // on by itself to the third file and to the group that waited.
    queue->StartNextTask();
    ASSERT_TRUE(Until([&] { return later->IsComp; }));
    EXPECT_EQ(journal.events, (std::vector<std::string>{"A done one", "A error two", "A done two",
                                                        "A done three last", "B done four last"}));
    // One request for the failed attempt and one for the retry.
    EXPECT_EQ(Hits("/flaky?id=f&n=48160"), 2);
    EXPECT_EQ(ReadFile(tasks[1]->FileName), Pattern(n)) << "the whole file, nothing stale";
    EXPECT_FALSE(fs::exists(tasks[1]->FileName + ".part"));
    EXPECT_EQ(journal.progress["A"].back(), 1.0f);
}

TEST_F(Module_DownloadCompTest, EveryKindOfFailureReachesTheErrorCallbackOnce) {
    // A plain file in the place of a folder makes it impossible to create the path below it, so
    // the unwritable case fails on the disk side while the peer answers normally.
    WriteFile(dir / "plainfile", "a file where a folder should be");
    struct Case {
        std::string name, url, file;
    };
    // An empty file name stands for the usual place in the staging folder; only the unwritable
    // case names its own.
    std::vector<Case> cases = {
        {"status404", Url("/status/404"), ""},
        {"status500", Url("/status/500"), ""},
        {"refused", RefusedUrl("/bundle"), ""},
        {"cut", Url("/broken?n=50000&send=2000"), ""},
        {"unwritable", Url("/bytes?n=1204"), (dir / "plainfile" / "sub" / "x").string()},
    };
    std::vector<std::shared_ptr<DownloadTaskGroup>> groups;
    for (const auto& c : cases) {
        auto bad = std::make_shared<DownloadTask>(
            c.name, c.url, c.file.empty() ? (dir / "staging" / c.name).string() : c.file, 1);
        // The good second file shows whether the queue wrongly moves past the failed one. All
        // groups are queued up front, so each case begins only when the one before has been mended
        // and completed.
        groups.push_back(journal.Group(c.name, {bad, Task(c.name + "-next", "/bytes?n=100", 100)}));
        queue->AddTask(groups.back());
    }
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        const std::string error = cases[i].name + " error " + cases[i].name;
        ASSERT_TRUE(Until([&] { return journal.Count(error) > 0; }));
        SettleNetwork(t);
        EXPECT_EQ(journal.Count(error), 1u);
        EXPECT_EQ(journal.events.back(), error) << "nothing moves on by itself";
        // The owner mends the address and asks the queue to go on.
        auto task = groups[i]->CurrTask();
        task->Url = Url("/bytes?n=1204");
        task->FileName = (dir / "staging" / cases[i].name).string();
        queue->StartNextTask();
        ASSERT_TRUE(Until([&] { return groups[i]->IsComp; }));
    }
    EXPECT_FALSE(queue->IsDownloading);
    // Each group leaves three events: the error, the mended file and its follower. Five cases give
    // 15.
    EXPECT_EQ(journal.events.size(), cases.size() * 3);
}

TEST_F(Module_DownloadCompTest, StartNextTaskDuringATransferStartsNoSecondOne) {
    auto group = journal.Group("A", {Task("held", "/hold?id=h&n=5000", 5000)});
    queue->AddTask(group);
    // Progress above zero proves that the transfer is under way, so the calls that follow meet a
    // busy queue and not an idle or halted one.
    ASSERT_TRUE(Until([&] { return group->CurrTask()->Progress > 0; }));
    queue->StartNextTask();
    queue->StartNextTask();
    t.RunFrames(3);
    FetchText(Url("/release?id=h"));
    ASSERT_TRUE(Until([&] { return group->IsComp; }));
    SettleNetwork(t);
    // A single request and a single completion show that the additional calls neither fetched the
    // file again nor reported it twice.
    EXPECT_EQ(Hits("/hold?id=h&n=5000"), 1);
    EXPECT_EQ(journal.events, std::vector<std::string>{"A done held last"});
}

TEST_F(Module_DownloadCompTest, AStoppedTransferCanBeStartedAgain) {
    auto group = journal.Group("A", {Task("held", "/hold?id=s&n=5000", 5000)});
    queue->AddTask(group);
    ASSERT_TRUE(Until([&] { return group->CurrTask()->Progress > 0; }));
    // Stopping the routines abandons the transfer without a callback, so the journal holds neither
    // an error nor a completion for it. The request must still be closed and its partial file
    // removed, and the queue must no longer count the file as being fetched, or the later
    // StartNextTask would do nothing.
    owner->CoroutineComp->StopAllCoroutine();
    ASSERT_TRUE(Until([] { return engine::WebRequestPump::InFlight() == 0; }));
    EXPECT_FALSE(fs::exists(group->CurrTask()->FileName + ".part"));
    // Released before the restart so that the second request is not held back as well.
    FetchText(Url("/release?id=s"));
    queue->StartNextTask();
    ASSERT_TRUE(Until([&] { return group->IsComp; }));
    EXPECT_EQ(journal.events, std::vector<std::string>{"A done held last"});
    EXPECT_EQ(ReadFile(group->AllTask[0]->FileName), Pattern(5000));
}

TEST_F(Module_DownloadCompTest, AGroupWithoutFilesIsPassedOver) {
    // This group has no file whose end could move the queue on, so the queue itself must step over
    // it or B would never start. None of its callbacks is called.
    auto empty = journal.Group("E", {});
    auto next = journal.Group("B", {Task("b1", "/bytes?n=10", 10)});
    queue->AddTask(empty);
    queue->AddTask(next);
    ASSERT_TRUE(Until([&] { return next->IsComp; }));
    EXPECT_EQ(journal.events, std::vector<std::string>{"B done b1 last"});
}

TEST(Module_DownloadComp, LoadsIdleWithoutReadingItsArguments) {
    engine::TestEngine t;
    auto* owner = StartWithRoutines<Downloader>(t);
    ASSERT_NE(owner, nullptr);
    EXPECT_EQ(owner->DownlooadComp->State, ModelCompBaseState::Start);
    EXPECT_FALSE(owner->DownlooadComp->IsDownloading);
    EXPECT_TRUE(owner->DownlooadComp->TasksQueues.empty());
    EXPECT_EQ(owner->DownlooadComp->CurrDownloadTask, nullptr);
    // There is no current group here, so the call must cope with a null CurrDownloadTask.
    owner->DownlooadComp->StartNextTask(); // idle stays idle
    EXPECT_FALSE(owner->DownlooadComp->IsDownloading);
}

namespace {
// A queue on a module that has no routine component to run its transfers.
class NoScheduler : public ManagerContorBase<NoScheduler> {
public:
    std::shared_ptr<Module_DownloadComp<NoScheduler>> DownlooadComp;
    using ManagerContorBase<NoScheduler>::Load;
    // CoroutineComp is not set here, which is the one difference from Downloader that matters to
    // the queue.
    void Load(const Args& agr) override {
        DownlooadComp = AddComp<Module_DownloadComp<NoScheduler>>();
        ManagerContorBase<NoScheduler>::Load(agr);
    }
};
} // namespace

TEST(Module_DownloadComp, WithoutASchedulerTheFileFailsAtOnce) {
    engine::TestEngine t;
    auto* owner = StartWithRoutines<NoScheduler>(t);
    ASSERT_NE(owner, nullptr);
    Journal journal;
    auto task = std::make_shared<DownloadTask>("x", "http://127.0.0.1:1/x", "x", 1);
    // No frame passes between this call and the check: the error callback runs inside AddTask. An
    // owner must therefore be ready for a failure before AddTask has returned.
    owner->DownlooadComp->AddTask(journal.Group("A", {task}));
    EXPECT_EQ(journal.events, std::vector<std::string>{"A error x"});
    EXPECT_TRUE(t.log().Contains(engine::LogLevel::Error, "NoScheduler No Load CoroutineComp"));
    EXPECT_TRUE(owner->DownlooadComp->IsDownloading) << "halted, as after any failure";
}

namespace {
// Declared ahead because the queue names its owner as a template argument, while the owner in turn
// holds the queue.
class LateDownloader;

// A queue whose word on each arrived file comes later, when the test gives it, as an install
// on a worker thread does.
class LateQueue : public Module_DownloadComp<LateDownloader> {
public:
    std::vector<std::string> asked; // the files a verdict was asked for, in order
    // Empty means that the decision is still pending; true accepts the file and false fails it.
    std::optional<bool> answer;     // the verdict on the file asked last, once given
    int looks = 0;                  // times a verdict was looked at

protected:
    // Called when a file has arrived. The returned function is then polled until it yields a
    // value; it reads the member through this, so the queue must outlive the polling.
    Verdict AcceptFileLater(DownloadTaskGroup&, DownloadTask& task) override {
        asked.push_back(task.Id);
        // Without the reset the answer given for the previous file would at once decide this one
        // too.
        answer.reset();
        return [this] {
            ++looks;
            return answer;
        };
    }
};

class LateDownloader : public ManagerContorBase<LateDownloader> {
public:
    std::shared_ptr<LateQueue> DownlooadComp;
    using ManagerContorBase<LateDownloader>::Load;
    void Load(const Args& agr) override {
        CoroutineComp = AddComp<Module_CoroutineComp>();
        // Takes the place of the stock queue component; the routine component is still needed, as
        // it carries both the transfer and the wait for the verdict.
        DownlooadComp = AddComp<LateQueue>();
        ManagerContorBase<LateDownloader>::Load(agr);
    }
};

class LateVerdictTest : public ServicePeerTest {
protected:
    void SetUp() override {
        ServicePeerTest::SetUp();
        dir = ScratchDir();
        owner = StartWithRoutines<LateDownloader>(t);
        ASSERT_NE(owner, nullptr);
        queue = owner->DownlooadComp.get();
    }
    TaskPtr Task(const std::string& id, const std::string& path) {
        // All files are given size 1 whatever they deliver, since these tests do not look at
        // progress.
        return std::make_shared<DownloadTask>(id, Url(path), (dir / "staging" / id).string(), 1);
    }

    engine::TestEngine t;
    fs::path dir;
    LateDownloader* owner = nullptr;
    LateQueue* queue = nullptr;
    Journal journal;
};
} // namespace

// While the word on an arrived file is pending, the queue stays on that file: frames go on,
// nothing is reported and no further file starts; the answer then completes or fails it.
TEST_F(LateVerdictTest, TheQueueWaitsFramesForALateVerdictThenFollowsIt) {
    auto group = journal.Group(
        "A", {Task("game/prefab", "/bytes?n=1204"), Task("game/sound", "/bytes?n=2408")});
    queue->AddTask(group);
    // A recorded question means that the file has arrived and its verdict is now awaited.
    ASSERT_TRUE(TickUntil(t, [&] { return queue->asked.size() == 1; }));
    const int looksBefore = queue->looks;
    t.RunFrames(5);
    EXPECT_GE(queue->looks, looksBefore + 5) << "asked once per frame";
    queue->StartNextTask(); // the file is still being worked on
    t.RunFrames(2);
    // During the wait neither a completion nor an error may be reported, and the additional
    // StartNextTask must not lead to a second question about the same file.
    EXPECT_TRUE(journal.events.empty());
    EXPECT_EQ(queue->asked.size(), 1u);
    EXPECT_TRUE(queue->IsDownloading);

    queue->answer = true;
    // The second answer may be given only after the second question, because asking clears the
    // answer; set any earlier, it would be lost.
    ASSERT_TRUE(TickUntil(t, [&] { return queue->asked.size() == 2; }));
    EXPECT_EQ(journal.events, std::vector<std::string>{"A done game/prefab"});
    queue->answer = false;
    ASSERT_TRUE(TickUntil(t, [&] { return journal.events.size() == 2; }));
    EXPECT_EQ(journal.events[1], "A error game/sound");
    // A refused file counts as a failed one: it is reported through the error callback and the
    // group stays incomplete, although the transfer itself succeeded.
    EXPECT_FALSE(group->IsComp);
}
