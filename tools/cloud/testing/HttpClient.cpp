/*
 * Sends HTTP requests through libcurl and collects server-sent events in the background.
 * HttpClient runs one blocking transfer at a time on a handle it keeps between calls. EventStream
 * starts a thread whose transfer passes chunks to State::Feed, which cuts them into events under a
 * mutex and wakes WaitFor. The destructor raises the stop flag, which the transfer's progress
 * callback reads, and then joins the thread.
 */
#include "tools/cloud/testing/HttpClient.h"

#include <chrono>
#include <curl/curl.h>

namespace cloud::testing {
namespace {

// libcurl aborts the transfer when the returned count differs from the bytes it handed over.
size_t Append(char* data, size_t size, size_t count, void* out) {
    static_cast<std::string*>(out)->append(data, size * count);
    return size * count;
}

} // namespace

// A body that is not JSON parses to a discarded value, which is not an object, so it gives an
// empty string here instead of an exception.
std::string HttpResponse::ErrorMessage() const {
    auto doc = Json();
    if (!doc.is_object() || !doc.contains("error") || !doc["error"].is_object()) return {};
    return doc["error"].value("message", "");
}

HttpClient::HttpClient() : curl_(curl_easy_init()) {}

HttpClient::~HttpClient() {
    curl_easy_cleanup(static_cast<CURL*>(curl_));
}

HttpResponse HttpClient::Request(const std::string& method, const std::string& url,
                                 const std::string& body, const std::vector<std::string>& headers) {
    CURL* c = static_cast<CURL*>(curl_);
    // Clears the options of the previous request but keeps open connections, which is what makes
    // keep-alive work across calls.
    curl_easy_reset(c);
    HttpResponse r;
    curl_slist* list = nullptr;
    for (const auto& h : headers)
        list = curl_slist_append(list, h.c_str());
    curl_easy_setopt(c, CURLOPT_URL, url.c_str());
    curl_easy_setopt(c, CURLOPT_CUSTOMREQUEST, method.c_str());
    // POST and PATCH get a body even when it is empty, so they go out with a length of 0; other
    // methods get one just when there is something to send. The method name set above still
    // replaces the POST that these options imply.
    if (!body.empty() || method == "POST" || method == "PATCH") {
        // libcurl keeps the pointer without copying, so body must outlive the transfer. The
        // explicit size lets it contain zero bytes.
        curl_easy_setopt(c, CURLOPT_POSTFIELDS, body.data());
        curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE, long(body.size()));
    }
    curl_easy_setopt(c, CURLOPT_HTTPHEADER, list);
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, Append);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &r.body);
    curl_easy_setopt(c, CURLOPT_TIMEOUT, 60L);
    // Keeps libcurl from using signals for timeouts, which is needed when several threads make
    // requests.
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    // A 404 or 500 is still a completed transfer and sets the status. After a failed one, such as
    // a timeout, status stays 0 although body may hold part of an answer.
    if (curl_easy_perform(c) == CURLE_OK) curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &r.status);
    // The handle refers to the list during the transfer, so it is freed afterwards.
    curl_slist_free_all(list);
    return r;
}

// "a b&c" becomes "a%20b%26c". If libcurl returns null, the result is an empty string.
std::string UrlEncode(const std::string& text) {
    char* escaped = curl_easy_escape(nullptr, text.c_str(), int(text.size()));
    std::string out = escaped ? escaped : "";
    curl_free(escaped);
    return out;
}

// Shared between the reader thread and the callers. The mutex guards events, pending and status;
// stop is atomic because the progress callback reads it without the lock.
struct EventStream::State {
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<ServerEvent> events;
    std::string pending;
    std::atomic<bool> stop{false};
    long status = 0;

    // Chunks may break anywhere, so the unfinished tail waits in pending. "event: a\nda" adds no
    // event; a following "ta: 1\n\n" completes one with name "a" and data "1".
    void Feed(const char* data, size_t size) {
        std::lock_guard lock(mutex);
        pending.append(data, size);
        size_t end;
        while ((end = pending.find("\n\n")) != std::string::npos) {
            std::string block = pending.substr(0, end);
            pending.erase(0, end + 2);
            // A block with neither kind of line is still stored, with both fields empty, so
            // predicates should expect such events.
            ServerEvent e;
            size_t start = 0;
            // The last line has no newline, so nl becomes the block size and start ends one past
            // it. For "event: a\ndata: 1" (16 characters) start goes 0, 9, 17 and the loop stops.
            while (start <= block.size()) {
                size_t nl = block.find('\n', start);
                if (nl == std::string::npos) nl = block.size();
                std::string line = block.substr(start, nl - start);
                if (line.rfind("event: ", 0) == 0) e.name = line.substr(7);
                if (line.rfind("data: ", 0) == 0) e.data += line.substr(6);
                start = nl + 1;
            }
            events.push_back(std::move(e));
        }
        changed.notify_all();
    }
};

EventStream::EventStream(const std::string& url) : state_(std::make_shared<State>()) {
    // The thread holds its own copies of the state pointer and the URL and does not touch the
    // EventStream object.
    thread_ = std::thread([state = state_, url] {
        CURL* c = curl_easy_init();
        curl_slist* list = curl_slist_append(nullptr, "Accept: text/event-stream");
        curl_easy_setopt(c, CURLOPT_URL, url.c_str());
        curl_easy_setopt(c, CURLOPT_HTTPHEADER, list);
        curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
        // The plus sign turns the lambda into a plain function pointer, which a variadic function
        // such as curl_easy_setopt needs.
        curl_easy_setopt(
            c, CURLOPT_WRITEFUNCTION, +[](char* d, size_t s, size_t n, void* p) -> size_t {
                static_cast<State*>(p)->Feed(d, s * n);
                return s * n;
            });
        curl_easy_setopt(c, CURLOPT_WRITEDATA, state.get());
        // Progress reports are off by default, and without them the stop callback would not be
        // called.
        curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
        curl_easy_setopt(
            c, CURLOPT_XFERINFOFUNCTION,
            +[](void* p, curl_off_t, curl_off_t, curl_off_t, curl_off_t) -> int {
                // A nonzero result makes libcurl abort the transfer. On a quiet stream the
                // callback runs about once a second, so stopping can take that long.
                return static_cast<State*>(p)->stop ? 1 : 0;
            });
        curl_easy_setopt(c, CURLOPT_XFERINFODATA, state.get());
        curl_easy_perform(c);
        long status = 0;
        curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &status);
        {
            // The status is stored after the transfer ends, so status() gives 0 while the stream
            // is open.
            std::lock_guard lock(state->mutex);
            state->status = status;
        }
        state->changed.notify_all();
        curl_slist_free_all(list);
        curl_easy_cleanup(c);
    });
}

EventStream::~EventStream() {
    // Set before the join, which would otherwise wait for the server to close the stream.
    state_->stop = true;
    thread_.join();
}

// Looks through the events from the beginning at each wake, so one that came before the call also
// counts and a second call can return the same event. PRED runs with the mutex held and must not
// call Events() or status() on this stream.
std::optional<ServerEvent> EventStream::WaitFor(const std::function<bool(const ServerEvent&)>& pred,
                                                double timeoutSeconds) {
    std::unique_lock lock(state_->mutex);
    std::optional<ServerEvent> found;
    state_->changed.wait_for(lock, std::chrono::duration<double>(timeoutSeconds), [&] {
        for (const auto& e : state_->events) {
            if (pred(e)) {
                found = e;
                return true;
            }
        }
        return false;
    });
    return found;
}

std::vector<ServerEvent> EventStream::Events() {
    std::lock_guard lock(state_->mutex);
    return state_->events;
}

long EventStream::status() {
    std::lock_guard lock(state_->mutex);
    return state_->status;
}

} // namespace cloud::testing
