#pragma once
// The analytics SDK: every call becomes one JSON line ({"op": <call>, its arguments, "ts",
// "seq"}) appended to a rotating log in <folder> ("analytics/" of the player's data folder),
// and, when a cloud server is configured, the lines are uploaded there in batches
// (POST <cloud>/v1/analytics:upload). Writing and uploading happen on a worker thread, so a
// call never waits for the disk or the network. Calls before Start are dropped.
//
//   umeng::Analytics::Start(key, "umeng", {dataFolder + "/analytics", cloudUrl});
//   umeng::Analytics::StartLevel("arena-2");
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "sdk/umeng/UmengSources.h"

namespace umeng {

using Attributes = std::vector<std::pair<std::string, std::string>>; // in the caller's order

struct AnalyticsOptions {
    std::string folder;            // where the log lives; created when missing
    std::string cloudUrl;          // "http://127.0.0.1:8787/"; empty: keep the log local
    int batchSize = 50;            // upload once this many lines wait (at most 500 per request)
    double uploadInterval = 30;    // seconds between uploads of what waits
    int64_t rotateBytes = 1 << 20; // a log file grows to about this size, then a new one starts
    int keepFiles = 8;             // files kept; the oldest goes (uploaded or not)
};

// How the last upload went, for tests and diagnostics.
struct UploadReport {
    int attempts = 0;
    int64_t uploaded = 0; // events the server accepted so far
    int lastStatus = 0;   // HTTP status of the last attempt, 0 when it did not get through
    std::string lastError;
};

class Analytics {
public:
    static void Start(const std::string& appKey, const std::string& channelId,
                      const AnalyticsOptions& options);
    // Also logs every line through the engine log while on.
    static void SetLogEnabled(bool enabled);
    static bool LogEnabled();

    static void Event(const std::string& eventId);
    static void Event(const std::string& eventId, const std::string& label);
    static void Event(const std::string& eventId, const Attributes& attributes);
    static void Event(const std::string& eventId, const Attributes& attributes, int value);
    static void PageBegin(const std::string& pageName);
    // Writes the seconds since the page's PageBegin with it, when there was one.
    static void PageEnd(const std::string& pageName);
    static void SetUserLevel(int level);
    static void StartLevel(const std::string& level);
    static void FinishLevel(const std::string& level);
    static void FailLevel(const std::string& level);
    static void Pay(double cash, int source, double coin);
    static void Pay(double cash, int source, const std::string& item, int amount, double price);
    static void Buy(const std::string& item, int amount, double price);
    static void Use(const std::string& item, int amount, double price);
    static void Bonus(double coin, int source);
    static void Bonus(const std::string& item, int amount, double price, int source);
    static void ProfileSignIn(const std::string& userId, const std::string& provider);
    static void ProfileSignOff();

    // Uploads what waits now (ignoring the interval and any back-off), on the worker.
    static void UploadNow();
    // Blocks until the worker has written (and, after UploadNow, tried to upload) everything
    // asked of it so far.
    static void WaitIdle();
    static UploadReport LastUpload();
    // The install's id, sent with every upload (made once, kept in the folder).
    static std::string InstallId();
    // Stops the worker after it has written what waits; Start may be called again.
    static void Shutdown();
};

} // namespace umeng
