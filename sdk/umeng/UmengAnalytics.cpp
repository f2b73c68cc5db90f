/*
 * Turns each analytics call into one JSON line, stamps it with time and sequence number, and
 * queues it for a background worker that writes it to disk and uploads it in batches. The calling
 * threads only build the line and take short locks; file writes and requests happen on the
 * worker's thread. Lines reach the log before any upload, and the upload reads them back from
 * there, so what could not be sent survives a restart. Start must run before events are kept:
 * without a worker they are dropped.
 */
#include "sdk/umeng/UmengAnalytics.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <random>
#include <thread>

#include "engine/core/Debug.h"
#include "sdk/umeng/AnalyticsLog.h"
#include "sdk/umeng/AnalyticsUpload.h"

namespace umeng {

namespace {

using Json = nlohmann::ordered_json;
using Clock = std::chrono::steady_clock;

constexpr size_t kMaxEventsPerUpload = 500;
// The request may carry 1 MiB; the envelope around the events takes a little of it.
constexpr size_t kMaxEventBytes = (1 << 20) - 4096;
// Ceiling for the doubling wait after failures: with an upload interval of 30, failed tries in a
// row set 30, 60, 120, 240, then 300 seconds.
constexpr double kMaxBackoff = 300;

// Produces 36 characters plus the terminating zero, the length LoadInstallId checks for. The masks
// clear the fixed bits before setting them, so the third group starts with 4 and the fourth with
// 8, 9, a or b.
std::string NewInstallId() {
    std::random_device rd;
    std::mt19937_64 gen((uint64_t(rd()) << 32) ^ rd());
    uint64_t a = gen(), b = gen();
    a = (a & 0xFFFFFFFFFFFF0FFFull) | 0x0000000000004000ull; // version 4
    b = (b & 0x3FFFFFFFFFFFFFFFull) | 0x8000000000000000ull; // RFC 4122 variant
    char text[37];
    std::snprintf(text, sizeof text, "%08x-%04x-%04x-%04x-%012llx", unsigned(a >> 32),
                  unsigned((a >> 16) & 0xFFFF), unsigned(a & 0xFFFF), unsigned(b >> 48),
                  static_cast<unsigned long long>(b & 0xFFFFFFFFFFFFull));
    return text;
}

// Owns the log and the uploads; one thread does the disk and network work.
class Worker {
public:
    // A log that fails to open is reported but does not stop the worker, since Append tries to
    // open it again. The thread starts last because Run uses the id and the cursor without a lock.
    explicit Worker(const AnalyticsOptions& options) : options_(options) {
        std::string error;
        if (!log_.Open(options_.folder, options_.rotateBytes, options_.keepFiles, &error))
            engine::Debug::LogError("Analytics: " + error);
        installId_ = LoadInstallId();
        cursor_ = log_.LoadCursor();
        thread_ = std::thread([this] { Run(); });
    }
    // Run writes the lines still queued before it returns, but starts no new upload once it has
    // seen the flag. If an upload is already under way, the join waits for it.
    ~Worker() {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        wake_.notify_all();
        thread_.join();
    }

    // Queues the line without touching the disk, so the caller is not held up by a slow write or
    // request.
    void Add(std::string line) {
        {
            std::lock_guard lock(mutex_);
            lines_.push_back(std::move(line));
        }
        wake_.notify_all();
    }
    void UploadNow() {
        {
            std::lock_guard lock(mutex_);
            uploadAsked_ = true;
        }
        wake_.notify_all();
    }
    // An empty queue is not enough: Run takes the lines out before writing them, and busy_ covers
    // that stretch.
    void WaitIdle() {
        std::unique_lock lock(mutex_);
        idle_.wait(lock, [this] { return lines_.empty() && !uploadAsked_ && !busy_; });
    }
    UploadReport Report() {
        std::lock_guard lock(mutex_);
        return report_;
    }
    const std::string& installId() const { return installId_; }

private:
    std::string LoadInstallId() {
        std::filesystem::path path = std::filesystem::path(options_.folder) / "install-id";
        std::ifstream in(path);
        std::string id;
        // A missing, unreadable or wrongly sized id is replaced by a new one. If the new one
        // cannot be written, it still serves this run.
        if (in && std::getline(in, id) && id.size() == 36) return id;
        id = NewInstallId();
        std::ofstream(path, std::ios::trunc) << id << "\n";
        return id;
    }

    // Holds the lock while looking at shared state and lets go of it for disk and network work, so
    // Add does not wait for either.
    void Run() {
        std::unique_lock lock(mutex_);
        auto lastUpload = Clock::now();
        for (;;) {
            // The longer wait wins: with an interval of 60 and a backoff of 120, the next timed
            // upload is due 120 seconds after the last one.
            auto due = lastUpload +
                       std::chrono::duration<double>(std::max(options_.uploadInterval, backoff_));
            wake_.wait_until(lock, due, [this] {
                return stopping_ || !lines_.empty() || uploadAsked_ || BatchFull();
            });
            std::deque<std::string> lines = std::move(lines_);
            // A moved-from deque has no guaranteed content, so it is emptied explicitly before
            // callers add to it again.
            lines_.clear();
            // Only copied here; the shared flag stays set until the upload is over, so WaitIdle
            // covers the request as well.
            bool asked = uploadAsked_;
            bool stopping = stopping_;
            busy_ = true;
            lock.unlock();

            for (auto& line : lines)
                if (log_.Append(line)) ++waiting_;
            bool timeUp = Clock::now() >= due;
            bool full = BatchFull();
            // An explicit request goes out at once, even during a backoff or with nothing counted
            // as waiting. Otherwise the time must be up or a batch full, with at least one line
            // waiting. When stopping, the lines stay in the log for the next run.
            if (!options_.cloudUrl.empty() && !stopping &&
                (asked || ((timeUp || full) && waiting_ > 0))) {
                Upload();
                lastUpload = Clock::now();
            }

            lock.lock();
            // Cleared only if this turn saw it: a request that arrived during a turn without one
            // stays set for the next.
            if (asked) uploadAsked_ = false;
            busy_ = false;
            if (lines_.empty() && !uploadAsked_) idle_.notify_all();
            // Lines queued while this turn was writing get another turn, so none are left behind
            // on shutdown.
            if (stopping && lines_.empty()) return;
        }
    }

    // A full batch goes at once, unless the server asked to wait or there is none.
    bool BatchFull() const {
        // Run's wait condition calls this under the lock and its loop calls it without; both are
        // on the worker thread, the only one that changes waiting_ and backoff_.
        return !options_.cloudUrl.empty() && waiting_ >= options_.batchSize && backoff_ == 0;
    }

    // Sends batches until nothing waits or the server says to wait.
    void Upload() {
        for (;;) {
            detail::LogCursor next;
            auto events = log_.Read(cursor_, kMaxEventsPerUpload, kMaxEventBytes, &next);
            if (events.empty()) {
                // The cursor can move although no event came back; saving it spares the next read
                // from going over the same damaged lines.
                if (!(next == cursor_)) {
                    cursor_ = next; // only torn lines were passed over
                    log_.SaveCursor(cursor_);
                }
                // The log has been read to its end, which also corrects a count left too high by
                // refused batches.
                waiting_ = 0;
                return;
            }
            detail::UploadResult r = detail::PostEvents(options_.cloudUrl, installId_, events);
            {
                // Only the report needs the lock here, as Report reads it from other threads; the
                // request itself ran without it.
                std::lock_guard lock(mutex_);
                report_.attempts++;
                report_.lastStatus = r.status;
                report_.lastError = r.error;
                if (r.status == 200 && r.accepted >= 0) report_.uploaded += r.accepted;
            }
            if (r.status == 200 && r.accepted >= 0) {
                // Moves only after the server has confirmed the batch. A crash before the cursor
                // is saved means the batch is sent again, not lost. The whole batch is passed over
                // even if the accepted count is smaller.
                cursor_ = next;
                log_.SaveCursor(cursor_);
                // The batch may include lines from an earlier run that were never counted here: 3
                // waiting and 10 sent gives 0, not -7.
                waiting_ = std::max(0, waiting_ - int(events.size()));
                backoff_ = 0;
                continue;
            }
            if (r.status == 400) {
                // The server will never take this batch; keeping it would stop every later one.
                engine::Debug::LogError("Analytics upload refused, " +
                                        std::to_string(events.size()) +
                                        " events passed over: " + r.error);
                // The report keeps the refusal as its last error until another attempt replaces
                // it.
                cursor_ = next;
                log_.SaveCursor(cursor_);
                continue;
            }
            // Rate limited, server trouble or no network: the batch stays for later.
            backoff_ = std::min(kMaxBackoff, backoff_ > 0 ? backoff_ * 2
                                                          : std::max(1.0, options_.uploadInterval));
            engine::Debug::LogWarning("Analytics upload deferred (" + r.error + "); next try in " +
                                      std::to_string(int(backoff_)) + " s");
            // The cursor has not moved, so the next attempt starts with the same lines.
            return;
        }
    }

    AnalyticsOptions options_;
    detail::AnalyticsLog log_; // worker thread only (after construction)
    // Start of the first line not yet confirmed or passed over; used by the worker thread once
    // construction is done.
    detail::LogCursor cursor_;
    // Set before the thread starts and not changed afterwards, so it can be read without the lock.
    std::string installId_;
    int waiting_ = 0;    // lines written since the last upload (worker thread)
    double backoff_ = 0; // seconds (worker thread)

    // Guards the queue, the three flags and the report.
    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable idle_;
    std::deque<std::string> lines_;
    bool uploadAsked_ = false;
    bool busy_ = false;
    bool stopping_ = false;
    UploadReport report_;
    std::thread thread_;
};

// Process-wide state. The mutex guards the worker and both maps of start times; the other two are
// atomic because Record uses them before taking the lock. The sequence lives here and not in the
// worker, so it runs on when Start is called again.
struct State {
    std::mutex mutex;
    std::unique_ptr<Worker> worker;
    std::atomic<bool> logEnabled{false};
    std::atomic<int64_t> seq{0};
    std::map<std::string, Clock::time_point> pages;
    std::map<std::string, Clock::time_point> levels;
};

State& S() {
    static State state;
    return state;
}

// Rounds to milliseconds, so 1.23456 becomes 1.235. The steady clock keeps durations right when
// the system time is changed.
double SecondsSince(Clock::time_point start) {
    double s = std::chrono::duration<double>(Clock::now() - start).count();
    return std::round(s * 1000) / 1000;
}

// The common end of every event call. The line is completed before the lock is taken, so lines
// from different threads may be queued in another order than their sequence numbers. Without a
// worker the line is still numbered and, if enabled, printed, but not kept.
void Record(Json line) {
    State& s = S();
    Json out = std::move(line); // "op" first, then the arguments
    out["ts"] = std::chrono::duration_cast<std::chrono::milliseconds>(
                    std::chrono::system_clock::now().time_since_epoch())
                    .count();
    out["seq"] = ++s.seq;
    std::string text = out.dump();
    if (s.logEnabled) engine::Debug::Log("[umeng] " + text);
    std::lock_guard lock(s.mutex);
    if (s.worker) s.worker->Add(std::move(text));
}

Json Op(const char* name) {
    return Json{{"op", name}};
}

} // namespace

void Analytics::Start(const std::string& appKey, const std::string& channelId,
                      const AnalyticsOptions& options) {
    State& s = S();
    {
        std::lock_guard lock(s.mutex);
        // The old worker must finish and close its log before the new one opens, since both may
        // use the same folder; assigning directly would construct the new one first.
        s.worker.reset();
        s.worker = std::make_unique<Worker>(options);
    }
    // The key identifies the application to the vendor; the log names only the channel.
    (void)appKey;
    Json line = Op("Start");
    line["channel"] = channelId;
    // Comes after the locked block because Record takes the same mutex, and after the worker
    // exists so that the line is kept.
    Record(std::move(line));
}

void Analytics::Shutdown() {
    State& s = S();
    std::unique_ptr<Worker> worker;
    {
        std::lock_guard lock(s.mutex);
        // Taken out under the lock but destroyed outside it: the join may last as long as a
        // running upload, and other calls meanwhile find no worker and return.
        worker = std::move(s.worker);
    }
    worker.reset(); // writes what waits, then stops
}

// Concerns only the copy printed to the debug log; events are recorded and uploaded either way.
void Analytics::SetLogEnabled(bool enabled) {
    S().logEnabled = enabled;
}
bool Analytics::LogEnabled() {
    return S().logEnabled;
}

void Analytics::Event(const std::string& eventId) {
    Json j = Op("Event");
    j["eventId"] = eventId;
    Record(std::move(j));
}
void Analytics::Event(const std::string& eventId, const std::string& label) {
    Json j = Op("Event");
    j["eventId"] = eventId;
    j["label"] = label;
    Record(std::move(j));
}
// The attributes form an object of their own, so their keys cannot clash with eventId, ts or seq;
// an empty set is still written as {}.
void Analytics::Event(const std::string& eventId, const Attributes& attributes) {
    Json j = Op("Event");
    j["eventId"] = eventId;
    Json a = Json::object();
    for (auto& [k, v] : attributes)
        a[k] = v;
    j["attributes"] = a;
    Record(std::move(j));
}
void Analytics::Event(const std::string& eventId, const Attributes& attributes, int value) {
    Json j = Op("Event");
    j["eventId"] = eventId;
    Json a = Json::object();
    for (auto& [k, v] : attributes)
        a[k] = v;
    j["attributes"] = a;
    j["value"] = value;
    Record(std::move(j));
}
namespace {
using StartTimes = std::map<std::string, Clock::time_point>;

// Notes when KEY (a page or a level) began, for the record that ends it.
void MarkStart(StartTimes State::*starts, const std::string& key) {
    // The member pointer picks pages or levels. A second start of the same key replaces the first,
    // so the duration runs from the latest one.
    std::lock_guard lock(S().mutex);
    (S().*starts)[key] = Clock::now();
}

// Records OP for KEY, with the seconds since its start when one was noted.
void RecordEnd(const char* op, const char* member, StartTimes State::*starts,
               const std::string& key) {
    Json j = Op(op);
    j[member] = key;
    {
        // Released before Record, which locks the same mutex and would otherwise deadlock.
        std::lock_guard lock(S().mutex);
        StartTimes& times = S().*starts;
        auto it = times.find(key);
        if (it != times.end()) {
            j["seconds"] = SecondsSince(it->second);
            // Each start serves one end: a repeated end, or one without a start, is recorded
            // without "seconds".
            times.erase(it);
        }
    }
    Record(std::move(j));
}
} // namespace
void Analytics::PageBegin(const std::string& pageName) {
    MarkStart(&State::pages, pageName);
    Json j = Op("PageBegin");
    j["pageName"] = pageName;
    Record(std::move(j));
}
void Analytics::PageEnd(const std::string& pageName) {
    RecordEnd("PageEnd", "pageName", &State::pages, pageName);
}
void Analytics::SetUserLevel(int level) {
    Json j = Op("SetUserLevel");
    j["level"] = level;
    Record(std::move(j));
}
// Levels are timed by name, so several can run at once and need not end in the order they began.
void Analytics::StartLevel(const std::string& level) {
    MarkStart(&State::levels, level);
    Json j = Op("StartLevel");
    j["level"] = level;
    Record(std::move(j));
}
void Analytics::FinishLevel(const std::string& level) {
    RecordEnd("FinishLevel", "level", &State::levels, level);
}
// Shares the start times with FinishLevel, so whichever comes first for a level gets the duration.
void Analytics::FailLevel(const std::string& level) {
    RecordEnd("FailLevel", "level", &State::levels, level);
}
void Analytics::Pay(double cash, int source, double coin) {
    Json j = Op("Pay");
    j["cash"] = cash;
    j["source"] = source;
    j["coin"] = coin;
    Record(std::move(j));
}
// Uses the same op as the shorter form; a reader tells them apart by item, amount and price in
// place of coin.
void Analytics::Pay(double cash, int source, const std::string& item, int amount, double price) {
    Json j = Op("Pay");
    j["cash"] = cash;
    j["source"] = source;
    j["item"] = item;
    j["amount"] = amount;
    j["price"] = price;
    Record(std::move(j));
}
void Analytics::Buy(const std::string& item, int amount, double price) {
    Json j = Op("Buy");
    j["item"] = item;
    j["amount"] = amount;
    j["price"] = price;
    Record(std::move(j));
}
void Analytics::Use(const std::string& item, int amount, double price) {
    Json j = Op("Use");
    j["item"] = item;
    j["amount"] = amount;
    j["price"] = price;
    Record(std::move(j));
}
void Analytics::Bonus(double coin, int source) {
    Json j = Op("Bonus");
    j["coin"] = coin;
    j["source"] = source;
    Record(std::move(j));
}
// As with Pay, both forms share one op and differ only in their keys.
void Analytics::Bonus(const std::string& item, int amount, double price, int source) {
    Json j = Op("Bonus");
    j["item"] = item;
    j["amount"] = amount;
    j["price"] = price;
    j["source"] = source;
    Record(std::move(j));
}
void Analytics::ProfileSignIn(const std::string& userId, const std::string& provider) {
    Json j = Op("ProfileSignIn");
    j["userId"] = userId;
    j["provider"] = provider;
    Record(std::move(j));
}
// Carries no user id, and neither do other events: Record adds only time and sequence, so a reader
// must pair it with the sign-in before it.
void Analytics::ProfileSignOff() {
    Record(Op("ProfileSignOff"));
}

// Only asks and returns; WaitIdle afterwards waits for the outcome. Does nothing before Start or
// after Shutdown.
void Analytics::UploadNow() {
    std::lock_guard lock(S().mutex);
    if (S().worker) S().worker->UploadNow();
}

// Waits outside the lock so that other threads can go on recording. The worker must outlive the
// wait, so Start and Shutdown may not run during it.
void Analytics::WaitIdle() {
    Worker* worker = nullptr;
    {
        std::lock_guard lock(S().mutex);
        worker = S().worker.get();
    }
    if (worker) worker->WaitIdle();
}

// Returns a copy of the running totals and the last status and error, or an empty report without a
// worker; a new Start begins a new report.
UploadReport Analytics::LastUpload() {
    std::lock_guard lock(S().mutex);
    return S().worker ? S().worker->Report() : UploadReport{};
}

// Empty when no worker is running, since the id is loaded by the worker from its folder.
std::string Analytics::InstallId() {
    std::lock_guard lock(S().mutex);
    return S().worker ? S().worker->installId() : std::string();
}

} // namespace umeng
