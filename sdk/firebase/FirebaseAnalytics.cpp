/*
 * Queues events in memory and lets one background thread write and upload them. The LogEvent
 * overloads go through Analytics::Log, which stamps the event and adds a JSON line to pending;
 * Loop takes that queue, appends it to events.jsonl and, when an upload is due, has UploadAll send
 * what lies after the byte offset kept in upload.offset. One mutex guards the shared state and is
 * released while lines are appended or uploaded, so LogEvent doesn't wait for the network.
 * EnsureStarted starts the thread on first use.
 */
#include "sdk/firebase/FirebaseAnalytics.h"

#include <condition_variable>
#include <deque>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <thread>

#include <nlohmann/json.hpp>

#include "engine/core/Debug.h"
#include "sdk/firebase/FirebaseApp.h"
#include "sdk/firebase/FirebaseAuth.h"
#include "sdk/firebase/internal/AuthSession.h"
#include "sdk/firebase/internal/CloudBackend.h"
#include "sdk/firebase/internal/Jwt.h"
#include "sdk/firebase/internal/SdkThreads.h"

namespace firebase::analytics {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// The upload endpoint's limits per request.
constexpr size_t kMaxBatchEvents = 500;
constexpr size_t kMaxBatchBytes = 1024 * 1024;
// An upload is tried once this many events are waiting, or this long after the first of them.
constexpr size_t kUploadThreshold = 20;
constexpr auto kUploadDelay = std::chrono::seconds(30);
constexpr auto kMaxBackoff = std::chrono::minutes(5);

int64_t NowMillis() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

// Written atomically: a crash leaves the old file or the new one.
void WriteFileAtomically(const fs::path& path, const std::string& text) {
    fs::path temp = path;
    // The temporary file sits in the same folder, because a rename across file systems would not
    // be atomic.
    temp += ".tmp";
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out << text;
        out.flush();
        if (!out) return;
    }
    std::error_code ec;
    fs::rename(temp, path, ec);
}

// A missing file reads as an empty string, which callers take as no id or no offset yet.
std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// All analytics state, reached by the callers' threads and the writer thread. Leaked on
// purpose, like the SDK's other threads.
struct Analytics {
    std::mutex mutex;
    std::condition_variable wake, idle;
    bool enabled = true;
    std::chrono::milliseconds sessionTimeout = std::chrono::minutes(30);
    std::string userId;
    std::map<std::string, std::string> userProperties;
    std::string installId;
    int64_t sessionId = 0;
    int64_t lastEventMillis = 0;

    std::deque<std::string> pending; // lines not yet written
    bool resetRequested = false;
    bool flushRequested = false;
    // True while Loop works on a round, including the time it runs without the mutex;
    // FlushForTesting waits for it to fall.
    bool busy = false;
    bool started = false;
    size_t unsent = 0;
    std::chrono::steady_clock::time_point firstUnsent{};
    std::chrono::steady_clock::time_point retryAt{};
    std::chrono::seconds backoff{5};

    fs::path Folder() {
        return fs::path(internal::DataFolderFor(FirebaseApp::DefaultInstance()->Options())) /
               "analytics";
    }
    fs::path LogFile() { return Folder() / "events.jsonl"; }
    fs::path OffsetFile() { return Folder() / "upload.offset"; }
    fs::path InstallFile() { return Folder() / "install-id"; }

    // Called with the mutex held.
    void EnsureStarted() {
        if (started) return;
        started = true;
        std::error_code ec;
        fs::create_directories(Folder(), ec);
        installId = ReadFile(InstallFile());
        if (installId.empty()) NewInstallId();
        // The thread is never joined, so the object it uses must never be destroyed; The() sees to
        // that.
        std::thread([this] { Loop(); }).detach();
    }
    void NewInstallId() {
        installId = internal::RandomId(32);
        WriteFileAtomically(InstallFile(), installId);
    }

    void Log(const std::string& name, json params) {
        std::lock_guard lock(mutex);
        // Disabling stops only new events; lines already queued are still written and uploaded.
        if (!enabled) return;
        EnsureStarted();
        int64_t now = NowMillis();
        // With the default of 1800000 ms, a gap of exactly 30 minutes keeps the session and one
        // millisecond more starts another. The id is the start time in seconds; 0 means no session
        // yet.
        if (sessionId == 0 || now - lastEventMillis > sessionTimeout.count())
            sessionId = now / 1000;
        lastEventMillis = now;
        json line{{"name", name},
                  {"params", std::move(params)},
                  {"timestamp", now},
                  {"sessionId", sessionId},
                  {"installId", installId}};
        if (!userId.empty()) line["userId"] = userId;
        if (!userProperties.empty()) line["userProperties"] = userProperties;
        pending.push_back(line.dump());
        wake.notify_all();
    }

    void Loop() {
        std::unique_lock lock(mutex);
        for (;;) {
            // The one-second timeout lets the upload checks below run when no new event arrives;
            // without it the last few events would wait for the next wake-up.
            wake.wait_for(lock, std::chrono::seconds(1),
                          [&] { return !pending.empty() || resetRequested || flushRequested; });
            busy = true;
            // The files are removed on the thread that writes them and before pending is taken, so
            // events logged after the reset land in a fresh log.
            if (resetRequested) {
                std::error_code ec;
                fs::remove(LogFile(), ec);
                fs::remove(OffsetFile(), ec);
                unsent = 0;
                resetRequested = false;
            }
            std::deque<std::string> lines;
            lines.swap(pending);
            // A snapshot: a flush requested while the mutex is released stays set for the next
            // round.
            bool flush = flushRequested;
            lock.unlock();
            if (!lines.empty()) Append(lines);
            lock.lock();
            if (!lines.empty()) {
                // The 30 seconds count from the first unsent line, so a steady trickle of events
                // can't postpone the upload.
                if (unsent == 0) firstUnsent = std::chrono::steady_clock::now();
                unsent += lines.size();
            }
            auto now = std::chrono::steady_clock::now();
            bool due = unsent > 0 && now >= retryAt &&
                       (unsent >= kUploadThreshold || now - firstUnsent >= kUploadDelay);
            // A flush skips the threshold, the delay and the back-off, but not the IsRemote check;
            // when that is false, the lines just stay in the log.
            if ((due || (flush && unsent > 0)) && FirebaseApp::DefaultInstance()->IsRemote()) {
                lock.unlock();
                bool ok = UploadAll();
                lock.lock();
                if (ok) {
                    unsent = 0;
                    backoff = std::chrono::seconds(5);
                    retryAt = {};
                } else {
                    // Successive failures wait 5, 10, 20, 40, 80 and 160 seconds, then 300 each
                    // time.
                    retryAt = std::chrono::steady_clock::now() + backoff;
                    backoff = std::min<std::chrono::seconds>(backoff * 2, kMaxBackoff);
                }
            }
            if (flush) flushRequested = false;
            busy = false;
            idle.notify_all();
        }
    }

    void Append(const std::deque<std::string>& lines) {
        std::ofstream out(LogFile(), std::ios::binary | std::ios::app);
        for (const auto& l : lines)
            out << l << '\n';
        out.flush();
        if (!out) engine::Debug::LogError("Analytics log cannot be written: " + LogFile().string());
    }

    // Sends everything after the stored offset in batches; true when all of it was taken.
    bool UploadAll() {
        std::string install;
        {
            std::lock_guard lock(mutex);
            install = installId;
        }
        std::string text = ReadFile(LogFile());
        size_t offset = 0;
        try {
            // An empty or unreadable offset makes stoull throw, and the upload starts from byte 0.
            offset = std::stoull(ReadFile(OffsetFile()));
        } catch (...) {
        }
        if (offset > text.size()) offset = 0; // the log was replaced
        auto backend = internal::BackendFor(FirebaseApp::DefaultInstance()->Options());
        std::string token = auth::FirebaseAuth::DefaultInstance()->Session().FreshIdToken();
        while (offset < text.size()) {
            json events = json::array();
            size_t end = offset, bytes = 0;
            while (end < text.size() && events.size() < kMaxBatchEvents) {
                size_t nl = text.find('\n', end);
                if (nl == std::string::npos) break; // a line still being written
                std::string line = text.substr(end, nl - end);
                // The lines of a batch may add up to 1048576 - 4096 = 1044480 bytes, which leaves
                // room for the wrapping fields. A larger line is still taken when it comes first,
                // otherwise it would block everything behind it.
                if (bytes + line.size() > kMaxBatchBytes - 4096 && !events.empty()) break;
                auto event = json::parse(line, nullptr, false);
                // A line that isn't valid JSON is left out, but end still moves past it.
                if (!event.is_discarded()) {
                    events.push_back(std::move(event));
                    bytes += line.size() + 1;
                }
                end = nl + 1;
            }
            if (end == offset) break;
            json body{{"installId", install}, {"source", "firebase"}, {"events", events}};
            try {
                if (!events.empty()) backend->UploadAnalytics(body, token);
            } catch (const internal::BackendFailure& failure) {
                // A malformed batch would be refused again on each try, so a 400 lets the offset
                // move on; another status leaves it where it is.
                if (failure.Status() != 400) return false; // kept; tried again later
                engine::Debug::LogWarning("Analytics batch refused as malformed; dropped: " +
                                          failure.Name());
            }
            offset = end;
            WriteFileAtomically(OffsetFile(), std::to_string(offset));
        }
        return true;
    }
};

Analytics& The() {
    static auto* a = new Analytics;
    return *a;
}

json ValueOf(const Parameter::Value& v) {
    return std::visit([](const auto& x) { return json(x); }, v);
}

} // namespace

void FirebaseAnalytics::LogEvent(const std::string& name) {
    The().Log(name, json::object());
}

void FirebaseAnalytics::LogEvent(const std::string& name, const std::string& parameterName,
                                 int parameterValue) {
    // Both int and long widen to int64_t, so the two overloads write the same kind of JSON integer
    // whatever the size of long.
    The().Log(name, json{{parameterName, int64_t(parameterValue)}});
}

void FirebaseAnalytics::LogEvent(const std::string& name, const std::string& parameterName,
                                 long parameterValue) {
    The().Log(name, json{{parameterName, int64_t(parameterValue)}});
}

void FirebaseAnalytics::LogEvent(const std::string& name, const std::string& parameterName,
                                 double parameterValue) {
    The().Log(name, json{{parameterName, parameterValue}});
}

void FirebaseAnalytics::LogEvent(const std::string& name, const std::string& parameterName,
                                 const std::string& parameterValue) {
    The().Log(name, json{{parameterName, parameterValue}});
}

void FirebaseAnalytics::LogEvent(const std::string& name,
                                 const std::vector<Parameter>& parameters) {
    json params = json::object();
    // When a name occurs twice, the later value wins.
    for (const auto& p : parameters)
        params[p.Name()] = ValueOf(p.GetValue());
    The().Log(name, std::move(params));
}

void FirebaseAnalytics::ResetAnalyticsData() {
    Analytics& a = The();
    std::lock_guard lock(a.mutex);
    // Comes first because it creates the folder and loads the old install id, which NewInstallId
    // then replaces.
    a.EnsureStarted();
    a.userId.clear();
    a.userProperties.clear();
    a.sessionId = 0;
    a.NewInstallId();
    a.pending.clear(); // events logged before the reset go with it, later ones stay
    a.resetRequested = true;
    a.wake.notify_all();
}

void FirebaseAnalytics::SetAnalyticsCollectionEnabled(bool enabled) {
    std::lock_guard lock(The().mutex);
    The().enabled = enabled;
}

void FirebaseAnalytics::SetSessionTimeoutDuration(std::chrono::milliseconds timeout) {
    std::lock_guard lock(The().mutex);
    The().sessionTimeout = timeout;
}

void FirebaseAnalytics::SetUserId(const std::string& userId) {
    std::lock_guard lock(The().mutex);
    The().userId = userId;
}

void FirebaseAnalytics::SetUserProperty(const std::string& name, const std::string& property) {
    std::lock_guard lock(The().mutex);
    // An empty value removes the property, so later events no longer carry it.
    if (property.empty())
        The().userProperties.erase(name);
    else
        The().userProperties[name] = property;
}

bool FirebaseAnalytics::IsAnalyticsCollectionEnabled() {
    std::lock_guard lock(The().mutex);
    return The().enabled;
}

std::chrono::milliseconds FirebaseAnalytics::SessionTimeoutDuration() {
    std::lock_guard lock(The().mutex);
    return The().sessionTimeout;
}

std::string FirebaseAnalytics::AppInstanceId() {
    std::lock_guard lock(The().mutex);
    // The id is read or made by EnsureStarted, so asking for it also starts the writer thread,
    // even with collection disabled.
    The().EnsureStarted();
    return The().installId;
}

std::string FirebaseAnalytics::LogFilePath() {
    return The().LogFile().string();
}

void FirebaseAnalytics::FlushForTesting() {
    Analytics& a = The();
    std::unique_lock lock(a.mutex);
    a.EnsureStarted();
    a.flushRequested = true;
    a.retryAt = {};
    a.wake.notify_all();
    // The flush flag falls even when the upload fails, so a return doesn't prove that the events
    // were sent. Events logged meanwhile by other threads prolong the wait.
    a.idle.wait(lock, [&] { return !a.flushRequested && !a.busy && a.pending.empty(); });
}

void FirebaseAnalytics::ResetForTesting() {
    std::lock_guard lock(The().mutex);
    // The install id, the session and the log stay as they are.
    The().enabled = true;
    The().sessionTimeout = std::chrono::minutes(30);
    The().userId.clear();
    The().userProperties.clear();
}

} // namespace firebase::analytics
