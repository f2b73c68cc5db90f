/*
 * Sends HTTP requests through libcurl on the calling thread, either gathering the whole answer in
 * memory or handing it on piece by piece as it arrives. A plain request borrows the thread's
 * reused handle, while a stream makes one of its own for its lifetime. Both set up the handle,
 * block in curl_easy_perform while the callbacks take the bytes, and then turn libcurl's result
 * into an HttpResponse. The header list, body, error buffer and callback state are only lent to
 * libcurl, so they must stay alive until the transfer returns.
 */
#include "sdk/firebase/internal/HttpClient.h"

#include <curl/curl.h>

#include <memory>
#include <mutex>

namespace firebase::internal {
namespace {

// libcurl's global setup has to come before the first handle; call_once makes threads that arrive
// together wait for it.
void EnsureCurl() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// The calling thread's handle, kept for its connection cache and cleaned up when the thread
// ends (stream threads come and go with their listeners).
CURL* ThreadHandle() {
    EnsureCurl();
    thread_local std::unique_ptr<CURL, void (*)(CURL*)> handle(curl_easy_init(), curl_easy_cleanup);
    // The reset drops the previous request's options, such as its body pointer, but keeps the open
    // connections.
    curl_easy_reset(handle.get());
    return handle.get();
}

// libcurl takes any return value other than the byte count as a failed write, so the full count is
// returned.
size_t Collect(char* data, size_t size, size_t count, void* user) {
    static_cast<std::string*>(user)->append(data, size * count);
    return size * count;
}

// Shared by the two stream callbacks. The function pointers point at HttpStream's own arguments,
// which outlive the blocking transfer.
struct StreamState {
    CURL* handle;
    const std::function<bool(std::string_view)>* onData;
    const std::function<bool()>* keepGoing;
    std::string errorBody;
};

size_t StreamWrite(char* data, size_t size, size_t count, void* user) {
    auto* state = static_cast<StreamState*>(user);
    long status = 0;
    curl_easy_getinfo(state->handle, CURLINFO_RESPONSE_CODE, &status);
    if (status != 200) {
        state->errorBody.append(data, size * count);
        return size * count;
    }
    // A return of 0 for a piece with bytes in it makes libcurl end the transfer; that is how
    // onData stops a stream.
    return (*state->onData)(std::string_view(data, size * count)) ? size * count : 0;
}

int StreamProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    auto* state = static_cast<StreamState*>(user);
    return (*state->keepGoing)() ? 0 : 1;
}

// The caller frees the list. No headers give a null list, which leaves libcurl's default headers
// in place.
curl_slist* Headers(const std::vector<std::string>& headers) {
    curl_slist* list = nullptr;
    for (const auto& h : headers)
        list = curl_slist_append(list, h.c_str());
    return list;
}

} // namespace

HttpResponse HttpRequest(const std::string& method, const std::string& url,
                         const std::vector<std::string>& headers, const std::string& body,
                         long timeoutSeconds) {
    CURL* h = ThreadHandle();
    HttpResponse response;
    char error[CURL_ERROR_SIZE] = {};
    curl_slist* list = Headers(headers);
    curl_easy_setopt(h, CURLOPT_URL, url.c_str());
    curl_easy_setopt(h, CURLOPT_CUSTOMREQUEST, method.c_str());
    if (method != "GET") {
        // libcurl keeps this pointer without copying, and the explicit size lets the body hold
        // zero bytes. POSTFIELDS also selects POST, and CUSTOMREQUEST then replaces just the verb.
        curl_easy_setopt(h, CURLOPT_POSTFIELDS, body.data());
        curl_easy_setopt(h, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(body.size()));
    }
    curl_easy_setopt(h, CURLOPT_HTTPHEADER, list);
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, Collect);
    curl_easy_setopt(h, CURLOPT_WRITEDATA, &response.body);
    curl_easy_setopt(h, CURLOPT_ERRORBUFFER, error);
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT, 10L);
    // This limits the whole transfer, connecting included; 0 would mean no limit.
    curl_easy_setopt(h, CURLOPT_TIMEOUT, timeoutSeconds);
    curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
    CURLcode rc = curl_easy_perform(h);
    if (rc == CURLE_OK) {
        // A 404 or 500 also arrives here as CURLE_OK, so callers must look at the status.
        curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &response.status);
    } else {
        response.status = 0;
        response.error = error[0] ? error : curl_easy_strerror(rc);
    }
    // The handle outlives this call, so it must let go of the list before the list is freed.
    curl_easy_setopt(h, CURLOPT_HTTPHEADER, nullptr);
    curl_slist_free_all(list);
    return response;
}

HttpResponse HttpStream(const std::string& url, const std::vector<std::string>& headers,
                        const std::function<bool(std::string_view)>& onData,
                        const std::function<bool()>& keepGoing) {
    // A handle of its own: the callbacks may make requests on this thread's shared handle.
    EnsureCurl();
    std::unique_ptr<CURL, void (*)(CURL*)> handle(curl_easy_init(), curl_easy_cleanup);
    CURL* h = handle.get();
    HttpResponse response;
    char error[CURL_ERROR_SIZE] = {};
    curl_slist* list = Headers(headers);
    StreamState state{h, &onData, &keepGoing, {}};
    curl_easy_setopt(h, CURLOPT_URL, url.c_str());
    curl_easy_setopt(h, CURLOPT_HTTPHEADER, list);
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, StreamWrite);
    curl_easy_setopt(h, CURLOPT_WRITEDATA, &state);
    curl_easy_setopt(h, CURLOPT_XFERINFOFUNCTION, StreamProgress);
    curl_easy_setopt(h, CURLOPT_XFERINFODATA, &state);
    // libcurl leaves the progress callback off by default; without this line keepGoing would not
    // be asked.
    curl_easy_setopt(h, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(h, CURLOPT_ERRORBUFFER, error);
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT, 10L);
    curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
    // A stream is quiet between changes; a dead peer shows as no byte, not even a keep-alive,
    // for a minute.
    curl_easy_setopt(h, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(h, CURLOPT_LOW_SPEED_TIME, 60L);
    CURLcode rc = curl_easy_perform(h);
    // The status is read even after a failure, because a stop asked for by a callback is also an
    // error code to libcurl. Once a 200 has come, such a stop returns status 200 with an empty
    // error.
    curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &response.status);
    if (rc != CURLE_OK && response.status == 0)
        response.error = error[0] ? error : curl_easy_strerror(rc);
    response.body = std::move(state.errorBody);
    curl_easy_setopt(h, CURLOPT_HTTPHEADER, nullptr);
    curl_slist_free_all(list);
    return response;
}

// Keeps letters, digits and - _ . ~ and writes other bytes as % and two hex digits: a slash, 0x2F,
// becomes %2F, so path segments must be encoded one by one. The unsigned char keeps c >> 4 within
// 0 to 15 for bytes above 127.
std::string UrlEncode(std::string_view text) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : text) {
        if (isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
            out += char(c);
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    return out;
}

} // namespace firebase::internal
