/*
 * Turns backend calls into HTTP requests against a cloud URL, and hands back the parsed JSON
 * answer or throws BackendFailure. Plain calls block their thread until the answer is in, so they
 * belong on a worker thread. Listening works differently: a thread of its own holds an event
 * stream open, reconnects after a drop, and only signals that something changed, leaving the
 * reading of new data to the listener. The account, token and analytics calls go to the base
 * address, the database calls to an address that may differ.
 */
#include "sdk/firebase/internal/RemoteBackend.h"

#include <atomic>
#include <chrono>
#include <thread>

#include "sdk/firebase/internal/DatabasePaths.h"
#include "sdk/firebase/internal/HttpClient.h"
#include "sdk/firebase/internal/SdkThreads.h"

namespace firebase::internal {
namespace {

using nlohmann::json;

std::string WithoutTrailingSlash(std::string url) {
    while (!url.empty() && url.back() == '/')
        url.pop_back();
    return url;
}

// The error of a refused answer: {"error": {"code", "message"}} or the database's
// {"error": "text"}.
[[noreturn]] void ThrowFailure(const HttpResponse& r) {
    // Status 0 stands for a transfer without any HTTP answer, so there is no body to look at.
    // GoogleSignIn relies on this status to report a network error.
    if (r.status == 0) throw BackendFailure(0, "NETWORK_ERROR");
    std::string name;
    // Parsing without exceptions turns a body that is not JSON, such as a proxy's HTML page, into
    // a discarded value; the name is then derived from the status below.
    auto body = json::parse(r.body, nullptr, false);
    if (!body.is_discarded() && body.is_object() && body.contains("error")) {
        const auto& e = body["error"];
        if (e.is_object())
            name = e.value("message", "");
        else if (e.is_string())
            name = e.get<std::string>();
    }
    // A text with a space is a sentence rather than an error name, so "Permission denied" becomes
    // PERMISSION_DENIED while a one-word name from the server is kept.
    if (r.status == 401 || r.status == 403) {
        if (name.empty() || name.find(' ') != std::string::npos) name = "PERMISSION_DENIED";
    } else if (r.status == 429 && name.empty()) {
        name = "TOO_MANY_ATTEMPTS_TRY_LATER";
    } else if (name.empty()) {
        // Keeps the name from being empty: a 500 without a usable body becomes "HTTP_500".
        name = "HTTP_" + std::to_string(r.status);
    }
    throw BackendFailure(int(r.status), name);
}

// Accepts status 200 alone; a 204 would be thrown as "HTTP_204". An empty body is not valid JSON
// and fails too, whereas the body "null" is valid and comes back as a JSON null.
json ParseAnswer(const HttpResponse& r) {
    if (r.status != 200) ThrowFailure(r);
    auto body = json::parse(r.body, nullptr, false);
    if (body.is_discarded()) throw BackendFailure(int(r.status), "INVALID_RESPONSE");
    return body;
}

// Splits before encoding, so the separators stay slashes and only the segments are escaped.
std::string EncodedPath(const std::string& path) {
    std::string out;
    for (const auto& s : SplitPath(path))
        out += "/" + UrlEncode(s);
    return out.empty() ? std::string("/") : out; // the root is "/.json"
}

// A listening connection whose thread is detached and can outlive this object. The thread
// therefore owns the URL and the callbacks and shares only the stop flag. The callbacks must keep
// alive whatever they use, since one may still run shortly after destruction.
class RemoteStream : public ChangeStream {
public:
    RemoteStream(std::string url, std::function<std::string()> idToken,
                 std::function<void()> onChange,
                 std::function<void(const BackendFailure&)> onFailure)
        : stop_(std::make_shared<std::atomic<bool>>(false)) {
        // The lambda captures this copy of the pointer instead of the object, which may be gone
        // while the thread still runs.
        auto stop = stop_;
        std::thread([url = std::move(url), idToken = std::move(idToken),
                     onChange = std::move(onChange), onFailure = std::move(onFailure), stop] {
            Run(url, idToken, onChange, onFailure, *stop);
        }).detach();
    }
    // Raises the flag without joining, so the owner is not held up by a transfer in progress.
    ~RemoteStream() override { stop_->store(true); }

private:
    // Connects, reads until the stream ends, waits and connects again, until it is stopped or
    // access is refused.
    static void Run(const std::string& url, const std::function<std::string()>& idToken,
                    const std::function<void()>& onChange,
                    const std::function<void(const BackendFailure&)>& onFailure,
                    std::atomic<bool>& stop) {
        int backoffSeconds = 1;
        while (!stop) {
            // Fresh for each connection, so half an event left by a dropped stream cannot be glued
            // to the first event of the next.
            std::string buffer;
            bool revoked = false, cancelled = false;
            // A piece may end in the middle of an event. Text is handled only up to a blank line
            // and the remainder waits in the buffer for the next piece. One piece may also
            // complete several events, hence the loop.
            auto onData = [&](std::string_view piece) {
                buffer.append(piece.data(), piece.size());
                for (;;) {
                    size_t end = buffer.find("\n\n");
                    if (end == std::string::npos) break;
                    std::string event = buffer.substr(0, end);
                    buffer.erase(0, end + 2);
                    std::string kind;
                    size_t at = event.find("event:");
                    if (at != std::string::npos) {
                        // For "event: put\ndata: {}" the line ends at 10, so 10 - 0 - 6 = 4
                        // characters are taken, " put", and the trimming below leaves "put".
                        size_t lineEnd = event.find('\n', at);
                        kind =
                            event.substr(at + 6, lineEnd == std::string::npos ? std::string::npos
                                                                              : lineEnd - at - 6);
                        while (!kind.empty() && (kind.front() == ' '))
                            kind.erase(0, 1);
                        while (!kind.empty() && (kind.back() == '\r' || kind.back() == ' '))
                            kind.pop_back();
                    }
                    // The reaction reads over HTTP; not on this thread, whose transfer is busy.
                    if (kind == "put" || kind == "patch")
                        RunOnSdkThread(onChange);
                    else if (kind == "auth_revoked")
                        revoked = true;
                    else if (kind == "cancel")
                        cancelled = true;
                    // Stops at once, so events still in the buffer after a revocation or
                    // cancellation are dropped.
                    if (revoked || cancelled) return false;
                }
                return !stop.load();
            };
            // Asked again for each connection, because the token used before may have been revoked
            // or have expired. An empty token leaves the auth parameter out.
            std::string token = idToken();
            std::string full = url + (token.empty() ? "" : "?auth=" + UrlEncode(token));
            HttpResponse r = HttpStream(full, {"Accept: text/event-stream"}, onData,
                                        [&] { return !stop.load(); });
            // Checked before the result is judged, so a stream its owner has ended reports no
            // failure.
            if (stop) return;
            // Refused access is final: retrying stops and onFailure is called once, directly on
            // this thread, unlike onChange.
            if (cancelled || r.status == 401 || r.status == 403) {
                onFailure(BackendFailure(r.status ? int(r.status) : 403, "PERMISSION_DENIED"));
                return;
            }
            if (r.status == 200 || revoked) {
                backoffSeconds = 1; // the stream was up: reconnect soon, with a fresh token
            } else {
                // Doubled before the wait, so failures in a row wait 2, 4, 8, 16 and then 30
                // seconds.
                backoffSeconds = std::min(backoffSeconds * 2, 30);
            }
            // Sleeps in tenths of a second so that a stop during a long wait is noticed quickly.
            for (int i = 0; i < backoffSeconds * 10 && !stop; ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
            RunOnSdkThread(onChange); // whatever changed while the stream was down
        }
    }
    std::shared_ptr<std::atomic<bool>> stop_;
};

// Its strings are set in the constructor and only read afterwards, so calls from several threads
// share no changing state here.
class RemoteBackend : public CloudBackend {
public:
    // Without a database address the cloud address serves both. The key query starts with "?", so
    // it has to stay the first and only query of the URLs it is added to.
    explicit RemoteBackend(const AppOptions& options)
        : base_(WithoutTrailingSlash(options.CloudUrl)),
          database_(WithoutTrailingSlash(options.DatabaseUrl.empty() ? options.CloudUrl
                                                                     : options.DatabaseUrl)),
          keyQuery_(options.ApiKey.empty() ? "" : "?key=" + UrlEncode(options.ApiKey)) {}

    // With both values empty the request is the same as the one for an anonymous account. If just
    // one is empty, both are sent and the server decides.
    json SignUp(const std::string& email, const std::string& password) override {
        json body{{"returnSecureToken", true}};
        if (!email.empty() || !password.empty()) {
            body["email"] = email;
            body["password"] = password;
        }
        return Account("signUp", body);
    }
    json SignInWithPassword(const std::string& email, const std::string& password) override {
        return Account("signInWithPassword",
                       {{"email", email}, {"password", password}, {"returnSecureToken", true}});
    }
    json SignInAnonymously() override { return Account("signUp", {{"returnSecureToken", true}}); }
    json SignInWithIdp(const std::string& googleIdToken) override {
        return Account("signInWithIdp",
                       {{"postBody", "id_token=" + googleIdToken + "&providerId=google.com"},
                        {"requestUri", "http://localhost"},
                        {"returnSecureToken", true},
                        {"returnIdpCredential", true}});
    }
    // Empty values are left out of the body, so this call can set a name or photo but not clear
    // one.
    json UpdateProfile(const std::string& idToken, const std::string& displayName,
                       const std::string& photoUrl) override {
        json body{{"idToken", idToken}, {"returnSecureToken", false}};
        if (!displayName.empty()) body["displayName"] = displayName;
        if (!photoUrl.empty()) body["photoUrl"] = photoUrl;
        return Account("update", body);
    }
    // This endpoint takes a form instead of JSON, so the token must be escaped: a raw "&" or "+"
    // in it would change the form's meaning.
    json Refresh(const std::string& refreshToken) override {
        std::string form = "grant_type=refresh_token&refresh_token=" + UrlEncode(refreshToken);
        return ParseAnswer(HttpRequest("POST", base_ + "/v1/token" + keyQuery_,
                                       {"Content-Type: application/x-www-form-urlencoded"}, form));
    }

    json DatabaseGet(const std::string& idToken, const DatabaseQuery& query) override {
        std::string url = database_ + EncodedPath(query.path) + ".json?auth=" + UrlEncode(idToken);
        // The order is sent only together with a limit, and falls back to the key. The REST
        // interface expects it as a JSON string, so the quotes are added before encoding: score is
        // sent as %22score%22.
        if (query.limitToLast) {
            std::string orderBy = query.orderBy.empty() ? "$key" : query.orderBy;
            url += "&orderBy=" + UrlEncode("\"" + orderBy + "\"");
            url += "&limitToLast=" + std::to_string(*query.limitToLast);
        }
        return ParseAnswer(HttpRequest("GET", url, {"Accept: application/json"}, {}));
    }
    // A patch writes the named children and leaves their siblings alone. The answer is parsed only
    // so that a refusal throws.
    void DatabasePatch(const std::string& idToken, const std::string& path,
                       const json& children) override {
        std::string url = database_ + EncodedPath(path) + ".json?auth=" + UrlEncode(idToken);
        ParseAnswer(HttpRequest("PATCH", url, {"Content-Type: application/json"}, children.dump()));
    }
    // Returns without waiting for the connection, so a refusal arrives through onFailure and not
    // as an exception. Listening lasts as long as the returned object.
    std::unique_ptr<ChangeStream>
    Listen(std::function<std::string()> idToken, const std::string& path,
           std::function<void()> onChange,
           std::function<void(const BackendFailure&)> onFailure) override {
        return std::make_unique<RemoteStream>(database_ + EncodedPath(path) + ".json",
                                              std::move(idToken), std::move(onChange),
                                              std::move(onFailure));
    }

    std::string IssueGoogleIdToken(const std::string& email, const std::string& displayName,
                                   const std::string& audience) override {
        json body{{"email", email}, {"displayName", displayName}, {"audience", audience}};
        json answer = ParseAnswer(HttpRequest("POST", base_ + "/v1/idp/google:token",
                                              {"Content-Type: application/json"}, body.dump()));
        // A missing token reads as null here and is rejected like one of the wrong type, so
        // callers get a string or a failure.
        if (!answer.value("idToken", json()).is_string())
            throw BackendFailure(200, "INVALID_RESPONSE");
        return answer["idToken"];
    }
    // An empty token sends the upload without an Authorization header. The token travels in that
    // header here, not in the URL as for the database.
    json UploadAnalytics(const json& body, const std::string& idToken) override {
        std::vector<std::string> headers{"Content-Type: application/json"};
        if (!idToken.empty()) headers.push_back("Authorization: Bearer " + idToken);
        return ParseAnswer(
            HttpRequest("POST", base_ + "/v1/analytics:upload", headers, body.dump()));
    }

private:
    json Account(const std::string& operation, const json& body) {
        return ParseAnswer(HttpRequest("POST", base_ + "/v1/accounts:" + operation + keyQuery_,
                                       {"Content-Type: application/json"}, body.dump()));
    }

    std::string base_, database_, keyQuery_;
};

} // namespace

std::shared_ptr<CloudBackend> MakeRemoteBackend(const AppOptions& options) {
    return std::make_shared<RemoteBackend>(options);
}

bool IsUsableCloudUrl(const std::string& url) {
    for (const char* scheme : {"http://", "https://"}) {
        std::string s = scheme;
        if (url.rfind(s, 0) == 0 && url.size() > s.size() && url[s.size()] != '/') return true;
    }
    return false;
}

} // namespace firebase::internal
