#pragma once
// Engine log: levels, sinks (stderr, a log file, capture for tests).
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class LogLevel { Log = 0, Warning = 1, Error = 2, Exception = 3 };

struct LogEntry {
    LogLevel level;
    std::string text;
};

// A destination for log lines. Sinks are called under the log lock, from any thread.
using LogSink = std::function<void(const LogEntry&)>;

class Debug {
public:
    static void Log(std::string_view text);
    static void LogWarning(std::string_view text);
    static void LogError(std::string_view text);
    static void LogException(std::string_view text);
    static void Write(LogLevel level, std::string_view text);

    // Adds a sink; returns an id for RemoveSink.
    static int AddSink(LogSink sink);
    static void RemoveSink(int id);
    // stderr output is on by default; tests and benchmarks may silence it.
    static void SetStderr(bool on);
    // Lines below this level are dropped everywhere.
    static void SetMinimumLevel(LogLevel level);
    // Appends every line to FOLDER/<file>; returns false (and logs) when the file cannot open.
    static bool OpenLogFile(const std::string& path);
    static void CloseLogFile();

    static const char* LevelName(LogLevel level);
};

// Collects log lines while alive; the tests assert on exact texts.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::vector<LogEntry> Entries() const;
    // True when some line at LEVEL (any level when omitted) contains TEXT.
    bool Contains(std::string_view text) const;
    bool Contains(LogLevel level, std::string_view text) const;
    // Number of lines at LEVEL or above.
    size_t Count(LogLevel atLeast) const;
    void Clear();

private:
    mutable std::mutex mutex_;
    std::vector<LogEntry> entries_;
    int sinkId_ = 0;
};

} // namespace engine
