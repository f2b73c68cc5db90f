#pragma once
// Analytics: events with parameters, written as JSON lines to "analytics/events.jsonl" in the
// player's data folder (one object per line: name, parameters, time, session, user id and user
// properties) and, when a cloud server is configured, uploaded to it in batches from an SDK
// thread. Nothing is written while collection is off.
#include <chrono>
#include <cstdint>
#include <string>
#include <variant>
#include <vector>

namespace firebase::analytics {

class Parameter {
public:
    using Value = std::variant<int64_t, double, std::string>;
    Parameter(std::string name, int value) : name_(std::move(name)), value_(int64_t(value)) {}
    Parameter(std::string name, long value) : name_(std::move(name)), value_(int64_t(value)) {}
    Parameter(std::string name, long long value) : name_(std::move(name)), value_(int64_t(value)) {}
    Parameter(std::string name, double value) : name_(std::move(name)), value_(value) {}
    Parameter(std::string name, std::string value)
        : name_(std::move(name)), value_(std::move(value)) {}
    Parameter(std::string name, const char* value)
        : name_(std::move(name)), value_(std::string(value)) {}

    const std::string& Name() const { return name_; }
    const Value& GetValue() const { return value_; }

private:
    std::string name_;
    Value value_;
};

class FirebaseAnalytics {
public:
    static void LogEvent(const std::string& name);
    static void LogEvent(const std::string& name, const std::string& parameterName,
                         int parameterValue);
    static void LogEvent(const std::string& name, const std::string& parameterName,
                         long parameterValue);
    static void LogEvent(const std::string& name, const std::string& parameterName,
                         double parameterValue);
    static void LogEvent(const std::string& name, const std::string& parameterName,
                         const std::string& parameterValue);
    static void LogEvent(const std::string& name, const std::vector<Parameter>& parameters);

    // Forgets the user id and properties, deletes the stored and unsent events and starts a new
    // app-instance id.
    static void ResetAnalyticsData();
    static void SetAnalyticsCollectionEnabled(bool enabled);
    static void SetSessionTimeoutDuration(std::chrono::milliseconds timeout);
    static void SetUserId(const std::string& userId);
    static void SetUserProperty(const std::string& name, const std::string& property);

    // What the settings above are now.
    static bool IsAnalyticsCollectionEnabled();
    static std::chrono::milliseconds SessionTimeoutDuration();
    static std::string AppInstanceId();

    // The log file; and, for tests and shutdown, waits until the uploader has sent what it can.
    static std::string LogFilePath();
    static void FlushForTesting();
    static void ResetForTesting();
};

} // namespace firebase::analytics
