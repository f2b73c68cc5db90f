#pragma once
// Blocking HTTP for tests and benchmarks (libcurl), and a reader of server-sent events.
#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

namespace cloud::testing {

struct HttpResponse {
    long status = 0; // 0 when no answer came
    std::string body;
    nlohmann::json Json() const { return nlohmann::json::parse(body, nullptr, false); }
    // The "message" of the error shape, or an empty string.
    std::string ErrorMessage() const;
};

// One reusable connection (keep-alive) per client object; not for use by two threads at once.
class HttpClient {
public:
    HttpClient();
    ~HttpClient();
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    HttpResponse Request(const std::string& method, const std::string& url,
                         const std::string& body = {},
                         const std::vector<std::string>& headers = {});
    HttpResponse PostJson(const std::string& url, const nlohmann::json& body) {
        return Request("POST", url, body.dump(), {"Content-Type: application/json"});
    }

private:
    void* curl_;
};

// Percent-encodes TEXT for a query string.
std::string UrlEncode(const std::string& text);

struct ServerEvent {
    std::string name;
    std::string data;
};

// Reads an event stream on a thread of its own until destroyed.
class EventStream {
public:
    explicit EventStream(const std::string& url);
    ~EventStream();
    EventStream(const EventStream&) = delete;
    EventStream& operator=(const EventStream&) = delete;

    // Waits up to TIMEOUTSECONDS until some received event satisfies PRED; returns it.
    std::optional<ServerEvent> WaitFor(const std::function<bool(const ServerEvent&)>& pred,
                                       double timeoutSeconds);
    std::vector<ServerEvent> Events();
    long status();

private:
    struct State;
    std::shared_ptr<State> state_;
    std::thread thread_;
};

} // namespace cloud::testing
