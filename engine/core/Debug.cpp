/*
 * Sends every log line that passes the minimum level to stderr, then to the open log file, then to
 * the sinks, all under one process-wide lock. The level helpers funnel into Write, so filtering
 * and formatting happen in one place. LogCapture registers itself as a sink for its lifetime and
 * copies entries under its own mutex, so queries on it never take the log lock.
 */
#include "engine/core/Debug.h"

#include <cstdio>
#include <fstream>
#include <map>

namespace engine {
namespace {

struct LogState {
    // Recursive so that a sink may itself log on the same thread without deadlocking; such a sink
    // is then entered again for its own line.
    std::recursive_mutex mutex;
    std::map<int, LogSink> sinks;
    int nextId = 1;
    bool toStderr = true;
    LogLevel minimum = LogLevel::Log;
    std::ofstream file;
};

LogState& State() {
    static LogState* state = new LogState(); // never destroyed: logging may happen at exit
    return *state;
}

} // namespace

const char* Debug::LevelName(LogLevel level) {
    switch (level) {
    case LogLevel::Log: return "Log";
    case LogLevel::Warning: return "Warning";
    case LogLevel::Error: return "Error";
    case LogLevel::Exception: return "Exception";
    }
    return "?";
}

void Debug::Write(LogLevel level, std::string_view text) {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    if (level < s.minimum) return;
    LogEntry entry{level, std::string(text)};
    if (s.toStderr) {
        std::fprintf(stderr, "[%s] %.*s\n", LevelName(level), int(text.size()), text.data());
    }
    if (s.file.is_open()) {
        s.file << '[' << LevelName(level) << "] " << text << '\n';
        // Flushed per line, so what was logged has left the stream's buffer even if the process
        // dies right after.
        s.file.flush();
    }
    for (auto& [id, sink] : s.sinks) sink(entry);
}

void Debug::Log(std::string_view text) { Write(LogLevel::Log, text); }
void Debug::LogWarning(std::string_view text) { Write(LogLevel::Warning, text); }
void Debug::LogError(std::string_view text) { Write(LogLevel::Error, text); }
void Debug::LogException(std::string_view text) { Write(LogLevel::Exception, text); }

int Debug::AddSink(LogSink sink) {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    // Ids start at 1 and only grow, so a removed sink's id is not handed out again, and the map
    // calls sinks in the order they were added.
    int id = s.nextId++;
    s.sinks.emplace(id, std::move(sink));
    return id;
}

void Debug::RemoveSink(int id) {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    s.sinks.erase(id);
}

void Debug::SetStderr(bool on) {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    s.toStderr = on;
}

void Debug::SetMinimumLevel(LogLevel level) {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    s.minimum = level;
}

bool Debug::OpenLogFile(const std::string& path) {
    auto& s = State();
    {
        std::lock_guard lock(s.mutex);
        // Opening a stream that is already open fails, so the earlier file is closed first. If the
        // new path then cannot open, file output stays off.
        if (s.file.is_open()) s.file.close();
        s.file.open(path, std::ios::app);
        if (s.file.is_open()) return true;
    }
    LogError("Cannot open log file " + path);
    return false;
}

void Debug::CloseLogFile() {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    if (s.file.is_open()) s.file.close();
}

LogCapture::LogCapture() {
    sinkId_ = Debug::AddSink([this](const LogEntry& e) {
        std::lock_guard lock(mutex_);
        entries_.push_back(e);
    });
}

// RemoveSink waits for the log lock, so no other thread is still inside the sink when the members
// it uses are destroyed.
LogCapture::~LogCapture() { Debug::RemoveSink(sinkId_); }

std::vector<LogEntry> LogCapture::Entries() const {
    std::lock_guard lock(mutex_);
    return entries_;
}

bool LogCapture::Contains(std::string_view text) const {
    std::lock_guard lock(mutex_);
    for (auto& e : entries_)
        if (e.text.find(text) != std::string::npos) return true;
    return false;
}

bool LogCapture::Contains(LogLevel level, std::string_view text) const {
    std::lock_guard lock(mutex_);
    for (auto& e : entries_)
        if (e.level == level && e.text.find(text) != std::string::npos) return true;
    return false;
}

size_t LogCapture::Count(LogLevel atLeast) const {
    std::lock_guard lock(mutex_);
    size_t n = 0;
    // Relies on the numeric order of the levels: asking for Warning also counts Error and
    // Exception.
    for (auto& e : entries_)
        if (e.level >= atLeast) ++n;
    return n;
}

void LogCapture::Clear() {
    std::lock_guard lock(mutex_);
    entries_.clear();
}

} // namespace engine
