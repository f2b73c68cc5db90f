/*
 * Turns each public operation into an engine::WebRequest plus a small lambda that converts the
 * finished request into what the caller's callback takes, and passes both to Run. Run starts
 * SendAndDeliver as a routine, which sends the request, looks at it frame by frame and then calls
 * the lambda. When no routine can be started, Run sends the request itself and its completion
 * calls the same lambda. DetectNetwork stands apart from this path and asks the operating system
 * about its interfaces.
 */
#include "ormek/Modules/WebServiceModule/WebServiceModule.h"

#include <ifaddrs.h>
#include <net/if.h>
#include <sys/socket.h>

#include <utility>

#include "ormek/Module_CoroutineComp.h"
#include "ormek/Modules/WebServiceModule/WebMediaRequests.h"

namespace ormek {

namespace {

// Both parameters are taken by value because a coroutine keeps its parameters in its frame;
// references would dangle once Run has returned while the request is still in flight.
engine::Routine SendAndDeliver(engine::WebRequestPtr request,
                               std::function<void(engine::WebRequest&)> deliver) {
    AbortUnlessDone guard{request};
    request->Send();
    // Checked once per frame rather than waited on, so that a stopped routine ends (and
    // aborts its request) at its next frame instead of once the network has answered.
    while (!request->isDone())
        co_yield nullptr;
    deliver(*request);
    // The frame, and with it the request, goes right after the callback returns.
}

} // namespace

void WebServiceModule::Load(const Args& agr) {
    CoroutineComp = AddComp<Module_CoroutineComp>();
    ManagerContorBase<WebServiceModule>::Load(agr);
}

bool WebServiceModule::DetectNetwork() const {
    ifaddrs* list = nullptr;
    // On failure there is no list to free, so this return may skip freeifaddrs.
    if (getifaddrs(&list) != 0) return false;
    bool reachable = false;
    for (ifaddrs* at = list; at && !reachable; at = at->ifa_next) {
        // An interface can be listed without an address, so the pointer has to be tested before
        // sa_family is read.
        if (!at->ifa_addr) continue;
        int family = at->ifa_addr->sa_family;
        unsigned flags = at->ifa_flags;
        // An interface has one entry per address: its link-layer entry fails here while its IPv4
        // entry can still pass. The loop stops at the first entry that does.
        reachable = (family == AF_INET || family == AF_INET6) && (flags & IFF_UP) &&
                    (flags & IFF_RUNNING) && !(flags & IFF_LOOPBACK);
    }
    freeifaddrs(list);
    return reachable;
}

void WebServiceModule::Run(engine::WebRequestPtr request,
                           std::function<void(engine::WebRequest&)> deliver) {
    // The routine gets copies, not moved values, because the fallback below needs both again if
    // StartCoroutine refuses.
    if (StartCoroutine(SendAndDeliver(request, deliver))) return;
    // No routine module to run it (it has been closed): the answer still has to reach the
    // caller, so the request completes through the web pump instead, on the main thread too.
    request->Send()->OnCompleted(
        [request, deliver](engine::AsyncOperation&) { deliver(*request); });
}

void WebServiceModule::Get(const std::string& url, RequestBack actionResult) {
    Run(engine::WebRequest::Get(url), [actionResult](engine::WebRequest& request) {
        // An empty actionResult is allowed: the request is still sent, and this test avoids the
        // std::bad_function_call that calling an empty std::function throws.
        if (actionResult) actionResult(request);
    });
}

void WebServiceModule::Post(const std::string& serverURL,
                            std::vector<engine::MultipartFormSection> lstformData,
                            RequestBack actionResult) {
    Run(engine::WebRequest::Post(serverURL, std::move(lstformData)),
        [actionResult](engine::WebRequest& request) {
            if (actionResult) actionResult(request);
        });
}

void WebServiceModule::Post(const std::string& serverURL, std::vector<uint8_t> databyte,
                            RequestBack actionResult) {
    Run(engine::WebRequest::Post(serverURL, std::move(databyte), "application/json;charset=utf-8"),
        [actionResult](engine::WebRequest& request) {
            if (actionResult) actionResult(request);
        });
}

void WebServiceModule::DownloadFile(const std::string& url,
                                    const std::string& downloadFilePathAndName,
                                    RequestBack actionResult) {
    Run(engine::WebRequest::GetFile(url, downloadFilePathAndName),
        [actionResult](engine::WebRequest& request) {
            if (actionResult) actionResult(request);
        });
}

void WebServiceModule::GetTexture(const std::string& url, TextureBack actionResult) {
    Run(TextureRequest(url), [actionResult](engine::WebRequest& request) {
        // The texture is taken while the request is still valid; the shared_ptr lets the callback
        // keep it after the request is gone.
        if (actionResult) actionResult(TextureOf(request));
    });
}

void WebServiceModule::GetAssetBundle(const std::string& url, AssetBundleBack actionResult) {
    Run(AssetBundleRequest(url, kAnyBundleChecksum), [actionResult](engine::WebRequest& request) {
        if (actionResult) actionResult(AssetBundleOf(request));
    });
}

void WebServiceModule::GetAudioClip(const std::string& url, AudioClipBack actionResult,
                                    engine::AudioEncoding audioType) {
    Run(AudioClipRequest(url, audioType), [actionResult](engine::WebRequest& request) {
        auto clip = AudioClipOf(request);
        if (clip && actionResult) actionResult(std::move(clip));
    });
}

void WebServiceModule::UploadByPut(const std::string& url, std::vector<uint8_t> contentBytes,
                                   UploadBack actionResult, const std::string& contentType) {
    Run(engine::WebRequest::Put(url, std::move(contentBytes), contentType),
        [actionResult](engine::WebRequest& request) {
            using Result = engine::WebRequest::Result;
            // Judged by exclusion: a result that is neither of these two errors counts as taken.
            bool taken = request.result() != Result::ConnectionError &&
                         request.result() != Result::ProtocolError;
            if (actionResult) actionResult(taken);
        });
}

} // namespace ormek
