#include "engine/net/WebRequestPump.h"

#include <algorithm>
#include <chrono>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "engine/net/CurlTransfer.h"
#include "engine/net/WebRequest.h"

namespace engine {
namespace {
using RequestPtr = std::shared_ptr<WebRequest>;

// The least share of a poll's bytes a transfer gets, however many there are.
constexpr size_t kMinShare = 64 << 10;

struct PumpState {
    CURLM* multi = nullptr;
    // Keyed by easy handle, because that is all a libcurl completion message gives to find the
    // request by.
    std::unordered_map<CURL*, RequestPtr> active;
    std::vector<RequestPtr> local; // file:// reads
    // Transfer over, waiting for the handler (a decode) or for the next poll to complete.
    std::vector<RequestPtr> finishing;
    size_t bytesPerPoll = 2 << 20;
    std::chrono::nanoseconds timePerPoll = std::chrono::microseconds(500);
    std::chrono::steady_clock::time_point pollDeadline;
    bool working = false; // inside libcurl or a local read: handles must stay where they are
    bool polling = false;

    // libcurl's global set-up has to come before any other libcurl call, so it is done here, ahead
    // of the multi handle.
    PumpState() {
        EnsureCurlInitialised();
        multi = curl_multi_init();
    }
    // Easy handles must leave the multi handle before clearing the map can release their requests,
    // and the multi handle goes last.
    ~PumpState() {
        for (auto& [easy, request] : active)
            curl_multi_remove_handle(multi, easy);
        active.clear();
        local.clear();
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

void WebRequestPump::SetBytesPerPoll(size_t bytes) {
    State().bytesPerPoll = std::max<size_t>(bytes, 1);
}

size_t WebRequestPump::BytesPerPoll() {
    return State().bytesPerPoll;
}

void WebRequestPump::SetTimePerPoll(double milliseconds) {
    // Milliseconds to nanoseconds: 0.5 becomes 500,000. A negative value counts as 0, which puts
    // the deadline at the very start of the poll.
    State().timePerPoll = std::chrono::nanoseconds(int64_t(std::max(milliseconds, 0.0) * 1e6));
}

double WebRequestPump::TimePerPoll() {
    return double(State().timePerPoll.count()) / 1e6;
}

bool WebRequestPump::PollTimeUp() {
    return std::chrono::steady_clock::now() >= State().pollDeadline;
}

void WebRequestPump::Start(std::shared_ptr<WebRequest> request) {
    auto& s = State();
    // The whole poll budget for now; the next Poll() replaces it with an even share.
    request->budgetLeft_ = s.bytesPerPoll;
    if (request->IsLocalFile()) {
        if (request->OpenLocalFile())
            s.local.push_back(std::move(request));
        else
            s.finishing.push_back(std::move(request)); // completes on the next poll
        return;
    }
    if (!request->BuildTransfer()) {
        request->EndTransfer(WebRequest::Ending::Failed, "cannot create a transfer");
        s.finishing.push_back(std::move(request));
        return;
    }
    // Read before the request is moved into the map, which needs the handle as its key.
    CURL* easy = request->transfer_->easy;
    CURLMcode added = curl_multi_add_handle(s.multi, easy);
    if (added != CURLM_OK) {
        request->EndTransfer(WebRequest::Ending::Failed, curl_multi_strerror(added));
        s.finishing.push_back(std::move(request));
        return;
    }
    s.active.emplace(easy, std::move(request));
}

// Looks for the request among the transfers, then the local reads, then the finishing ones.
// Outside libcurl or a local read it completes at once, running callbacks before returning; a
// request held nowhere is left alone.
void WebRequestPump::Abort(WebRequest& request) {
    auto& s = State();
    auto complete = [&](RequestPtr keep) {
        keep->abortRequested_ = true;
        keep->EndTransfer(WebRequest::Ending::Aborted);
        keep->Complete();
    };
    if (request.transfer_ && request.transfer_->easy) {
        CURL* easy = request.transfer_->easy;
        auto it = s.active.find(easy);
        if (it == s.active.end()) return;
        if (s.working) {
            // Called from a handler while libcurl is working: libcurl stops it and this
            // poll reports it.
            request.abortRequested_ = true;
            return;
        }
        // Taking over the container's reference keeps the request alive after the erase, even if
        // that was the last one. Erasing before completing also means callbacks see containers
        // without it.
        auto keep = std::move(it->second);
        s.active.erase(it);
        curl_multi_remove_handle(s.multi, easy);
        complete(std::move(keep));
        return;
    }
    auto same = [&](const RequestPtr& r) { return r.get() == &request; };
    if (auto it = std::find_if(s.local.begin(), s.local.end(), same); it != s.local.end()) {
        // Poll() is walking `local` at this moment, so erasing here would break its iteration.
        if (s.working) {
            request.abortRequested_ = true;
            return;
        }
        auto keep = std::move(*it);
        s.local.erase(it);
        complete(std::move(keep));
        return;
    }
    if (auto it = std::find_if(s.finishing.begin(), s.finishing.end(), same);
        it != s.finishing.end()) {
        auto keep = std::move(*it);
        s.finishing.erase(it);
        // The transfer has already ended, so only the outcome is replaced.
        keep->Fail(WebRequest::Result::ConnectionError, "Request aborted");
        keep->Complete();
    }
}

void WebRequestPump::Poll() {
    auto& s = State();
    if (s.polling) return; // a completion callback polling again
    s.polling = true;
    s.working = true;

    // A new budget for everyone; transfers that ran out last time go on.
    s.pollDeadline = std::chrono::steady_clock::now() + s.timePerPoll;
    // At least 1, so an idle poll does not divide by zero.
    const size_t transfers = std::max<size_t>(s.active.size() + s.local.size(), 1);
    // With 2 MiB per poll, 4 transfers get 512 KiB each. 100 would get about 20 KiB, so each is
    // raised to 64 KiB and the total may reach 6.25 MiB. A limit below 64 KiB is itself the least
    // share.
    const size_t share =
        std::max(s.bytesPerPoll / transfers, std::min<size_t>(s.bytesPerPoll, kMinShare));
    for (auto& [easy, request] : s.active) {
        request->budgetLeft_ = share;
        request->tookThisPoll_ = false;
        if (request->paused_) {
            // Cleared before resuming, because libcurl may deliver held-back data from inside
            // curl_easy_pause and the transfer can pause again there.
            request->paused_ = false;
            curl_easy_pause(easy, CURLPAUSE_CONT);
        }
    }
    if (!s.active.empty()) {
        int running = 0;
        curl_multi_perform(s.multi, &running);
    }
    std::erase_if(s.local, [&](RequestPtr& request) {
        request->budgetLeft_ = share;
        request->tookThisPoll_ = false;
        if (!request->ReadLocalFile()) return false;
        s.finishing.push_back(std::move(request));
        return true;
    });
    s.working = false;

    // Results are copied out first: removing a handle from the multi handle invalidates the
    // message that named it.
    std::vector<std::pair<CURL*, CURLcode>> ended;
    int queued = 0;
    while (CURLMsg* message = curl_multi_info_read(s.multi, &queued)) {
        if (message->msg == CURLMSG_DONE)
            ended.emplace_back(message->easy_handle, message->data.result);
    }
    for (auto [easy, code] : ended) {
        auto it = s.active.find(easy);
        if (it == s.active.end()) continue;
        auto request = std::move(it->second);
        s.active.erase(it);
        curl_multi_remove_handle(s.multi, easy);
        request->EndCurlTransfer(code);
        s.finishing.push_back(std::move(request));
    }
    for (auto& [easy, request] : s.active)
        request->UpdateProgress();

    std::vector<RequestPtr> done;
    // Also covers requests that ended earlier in this same poll; those whose handler is not ready
    // stay for a later one.
    std::erase_if(s.finishing, [&](RequestPtr& request) {
        if (!request->FinishIfReady()) return false;
        done.push_back(std::move(request));
        return true;
    });
    // Cleared before the callbacks, so a Poll() made from one runs in full. The list being walked
    // is local, out of reach of that nested poll.
    s.polling = false;
    // Callbacks last: they may send new requests or abort others.
    for (auto& request : done)
        request->Complete();
}

void WebRequestPump::Wait(int timeoutMs) {
    auto& s = State();
    // Local reads and paused transfers can go on at the next poll without network activity, so
    // sleeping would only delay them.
    bool moreNow =
        !s.local.empty() || std::any_of(s.active.begin(), s.active.end(),
                                        [](const auto& entry) { return entry.second->paused_; });
    if (moreNow) return;
    // A decode on a worker does not wake libcurl; look again soon.
    if (!s.finishing.empty()) timeoutMs = std::min(timeoutMs, 1);
    curl_multi_poll(s.multi, nullptr, 0, std::max(timeoutMs, 0), nullptr);
}

size_t WebRequestPump::InFlight() {
    auto& s = State();
    return s.active.size() + s.local.size() + s.finishing.size();
}

void WebRequestPump::AbortAll() {
    auto& s = State();
    // Works on copies, since aborting takes requests out of the containers and callbacks may add
    // new ones; those added meanwhile are not in this list.
    std::vector<RequestPtr> all;
    for (auto& [easy, request] : s.active)
        all.push_back(request);
    all.insert(all.end(), s.local.begin(), s.local.end());
    all.insert(all.end(), s.finishing.begin(), s.finishing.end());
    for (auto& request : all)
        request->Abort();
}

} // namespace engine
