#include "engine/net/WebRequestPump.h"

#include <algorithm>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "engine/net/CurlTransfer.h"
#include "engine/net/WebRequest.h"

namespace engine {
namespace {
struct PumpState {
    CURLM* multi = nullptr;
    std::unordered_map<CURL*, std::shared_ptr<WebRequest>> active;
    // Transfer over, waiting for the handler (a decode) or for the next poll to complete.
    std::vector<std::shared_ptr<WebRequest>> finishing;
    bool performing = false; // inside curl_multi_perform: handles must not be removed now
    bool polling = false;

    PumpState() {
        EnsureCurlInitialised();
        multi = curl_multi_init();
    }
    ~PumpState() {
        for (auto& [easy, request] : active) curl_multi_remove_handle(multi, easy);
        active.clear();
        finishing.clear();
        curl_multi_cleanup(multi);
    }
};

PumpState& State() {
    static PumpState state;
    return state;
}
} // namespace

void EnsureCurlInitialised() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

void WebRequestPump::Start(std::shared_ptr<WebRequest> request) {
    auto& s = State();
    if (!request->BuildTransfer()) {
        request->Fail(WebRequest::Result::ConnectionError, "cannot create a transfer");
        request->transfer_.reset();
        if (request->handler_) request->handler_->OnComplete(false);
        s.finishing.push_back(std::move(request));
        return;
    }
    CURL* easy = request->transfer_->easy;
    CURLMcode added = curl_multi_add_handle(s.multi, easy);
    if (added != CURLM_OK) {
        request->Fail(WebRequest::Result::ConnectionError, curl_multi_strerror(added));
        request->transfer_.reset();
        if (request->handler_) request->handler_->OnComplete(false);
        s.finishing.push_back(std::move(request));
        return;
    }
    s.active.emplace(easy, std::move(request));
}

void WebRequestPump::Abort(WebRequest& request) {
    auto& s = State();
    if (request.transfer_ && request.transfer_->easy) {
        CURL* easy = request.transfer_->easy;
        auto it = s.active.find(easy);
        if (it == s.active.end()) return;
        if (s.performing) {
            // Called from a handler while libcurl is working: let libcurl stop it and report
            // it on this poll.
            request.transfer_->abortRequested = true;
            return;
        }
        auto keep = std::move(it->second);
        s.active.erase(it);
        curl_multi_remove_handle(s.multi, easy);
        request.transfer_->abortRequested = true;
        request.EndTransfer(CURLE_ABORTED_BY_CALLBACK);
        keep->Complete();
        return;
    }
    auto it = std::find_if(s.finishing.begin(), s.finishing.end(),
                           [&](const auto& r) { return r.get() == &request; });
    if (it == s.finishing.end()) return;
    auto keep = std::move(*it);
    s.finishing.erase(it);
    keep->Fail(WebRequest::Result::ConnectionError, "Request aborted");
    keep->Complete();
}

void WebRequestPump::Poll() {
    auto& s = State();
    if (s.polling) return; // a completion callback polling again
    s.polling = true;

    if (!s.active.empty()) {
        int running = 0;
        s.performing = true;
        curl_multi_perform(s.multi, &running);
        s.performing = false;
    }
    std::vector<std::pair<CURL*, CURLcode>> ended;
    int queued = 0;
    while (CURLMsg* message = curl_multi_info_read(s.multi, &queued)) {
        if (message->msg == CURLMSG_DONE) ended.emplace_back(message->easy_handle, message->data.result);
    }
    for (auto [easy, code] : ended) {
        auto it = s.active.find(easy);
        if (it == s.active.end()) continue;
        auto request = std::move(it->second);
        s.active.erase(it);
        curl_multi_remove_handle(s.multi, easy);
        request->EndTransfer(code);
        s.finishing.push_back(std::move(request));
    }
    for (auto& [easy, request] : s.active) request->UpdateProgress();

    std::vector<std::shared_ptr<WebRequest>> done;
    std::erase_if(s.finishing, [&](std::shared_ptr<WebRequest>& request) {
        if (!request->FinishIfReady()) return false;
        done.push_back(std::move(request));
        return true;
    });
    s.polling = false;
    // Callbacks last: they may send new requests or abort others.
    for (auto& request : done) request->Complete();
}

void WebRequestPump::Wait(int timeoutMs) {
    auto& s = State();
    // A decode on a worker does not wake libcurl; look again soon.
    if (!s.finishing.empty()) timeoutMs = std::min(timeoutMs, 1);
    curl_multi_poll(s.multi, nullptr, 0, std::max(timeoutMs, 0), nullptr);
}

size_t WebRequestPump::InFlight() {
    auto& s = State();
    return s.active.size() + s.finishing.size();
}

void WebRequestPump::AbortAll() {
    auto& s = State();
    std::vector<std::shared_ptr<WebRequest>> all;
    for (auto& [easy, request] : s.active) all.push_back(request);
    all.insert(all.end(), s.finishing.begin(), s.finishing.end());
    for (auto& request : all) request->Abort();
}

} // namespace engine
