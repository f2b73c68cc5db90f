#pragma once
// An HTTP(S) or file:// request driven by the engine's web request pump. Build one with a
// factory, adjust it, then Send(); it is an AsyncOperation, so a routine can
// `co_yield request->Send();` and resume once it is done. Everything happens on the main
// thread: WebRequestPump::Poll() (once per frame, from WebRequestSystem, which the first Send()
// adds to the running engine) moves the transfers on without blocking, and completion
// callbacks run from there. A request always completes exactly once, whatever
// happens to it (success, refused connection, error status, time-out, abort).
//
//   auto request = WebRequest::Get("http://127.0.0.1:8000/VersionInfo.json");
//   request->SetTimeout(10);
//   request->Send()->OnCompleted([](AsyncOperation& op) { ... });
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/AsyncOperation.h"
#include "engine/net/DownloadHandler.h"
#include "engine/net/MultipartFormSection.h"

namespace engine {

struct CurlTransfer;
struct LocalFileRead;

class WebRequest : public AsyncOperation {
public:
    enum class Result {
        InProgress,
        Success,
        ConnectionError,     // no answer: refused, unreachable, timed out, cut off, aborted
        ProtocolError,       // the server answered with an error status (400 and up)
        DataProcessingError, // the body could not be stored or decoded
    };

    // A request with a memory buffer for the body. GET, HEAD, DELETE or any other method.
    static std::shared_ptr<WebRequest> Create(std::string url, std::string method = "GET");
    static std::shared_ptr<WebRequest> Get(std::string url);
    // The body as given, under the given content type (none when empty).
    static std::shared_ptr<WebRequest> Post(std::string url, std::vector<uint8_t> body,
                                            std::string contentType);
    static std::shared_ptr<WebRequest> Post(std::string url, std::string_view body,
                                            std::string contentType);
    // A multipart/form-data body.
    static std::shared_ptr<WebRequest> Post(std::string url,
                                            std::vector<MultipartFormSection> form);
    static std::shared_ptr<WebRequest> Put(std::string url, std::vector<uint8_t> body,
                                           std::string contentType = {});
    // A GET whose body streams into a file (see FileDownloadHandler).
    static std::shared_ptr<WebRequest> GetFile(std::string url, std::string path);
    // A GET decoded as a picture (see TextureDownloadHandler).
    static std::shared_ptr<WebRequest> GetTexture(std::string url);

    // A file:// address for a local path (made absolute, reserved characters escaped).
    static std::string FileUrl(const std::string& path);

    ~WebRequest() override;
    WebRequest(const WebRequest&) = delete;
    WebRequest& operator=(const WebRequest&) = delete;

    // Set-up; only before Send().
    void SetRequestHeader(std::string name, std::string value);
    void SetBody(std::vector<uint8_t> body, std::string contentType);
    void SetForm(std::vector<MultipartFormSection> form);
    // Replaces the body handler; null discards the body (the bytes are still counted).
    void SetDownloadHandler(std::unique_ptr<DownloadHandler> handler);
    // Whole-request limit in seconds, 0 for none.
    void SetTimeout(double seconds);
    // Limit for establishing the connection (kDefaultConnectTimeout unless set), 0 for the
    // library's default.
    void SetConnectTimeout(double seconds);
    // Gives up when fewer than BYTESPERSECOND arrive for SECONDS in a row (by default 1 byte
    // per second for kDefaultLowSpeedTime), so a stalled server cannot keep a request pending
    // for ever; 0 seconds turns it off.
    void SetLowSpeedTimeout(double seconds, long bytesPerSecond = 1);
    // Largest body the default memory handler keeps (BufferDownloadHandler::kDefaultMaxBytes
    // unless set); a larger one fails the request as a DataProcessingError.
    void SetMaxBodyBytes(uint64_t bytes);

    static constexpr double kDefaultConnectTimeout = 15;
    static constexpr double kDefaultLowSpeedTime = 30;
    // Redirects followed before giving up; 0 follows none.
    void SetRedirectLimit(int redirects);

    // Starts the transfer; returns this request for `co_yield` or OnCompleted.
    std::shared_ptr<WebRequest> Send();
    // Stops the transfer; the request completes at once as a ConnectionError.
    void Abort();

    const std::string& url() const { return url_; }
    double connectTimeout() const { return connectTimeout_; }
    double lowSpeedTime() const { return lowSpeedTime_; }
    const std::string& method() const { return method_; }
    Result result() const { return result_; }
    bool succeeded() const { return result_ == Result::Success; }
    // Empty unless the request failed; for error statuses the server's status line.
    const std::string& error() const { return error_; }
    // The HTTP status; 0 before an answer and for file:// addresses.
    long responseCode() const { return responseCode_; }
    uint64_t downloadedBytes() const { return downloadedBytes_; }
    uint64_t uploadedBytes() const { return uploadedBytes_; }
    // The announced body length, -1 when unknown.
    int64_t expectedContentLength() const { return expectedContentLength_; }
    // The last value of a response header (name compared without case); empty when absent.
    std::string GetResponseHeader(std::string_view name) const;
    const std::vector<std::pair<std::string, std::string>>& responseHeaders() const {
        return responseHeaders_;
    }

    DownloadHandler* downloadHandler() const { return handler_.get(); }
    template <class H> H* downloadHandlerAs() const { return dynamic_cast<H*>(handler_.get()); }
    // The body, when the handler keeps it in memory.
    std::span<const uint8_t> data() const;
    std::string text() const;

private:
    friend class WebRequestPump;
    friend struct CurlTransfer;
    WebRequest(std::string url, std::string method);

    enum class Ending { Completed, Failed, Aborted };

    bool CheckNotSent(const char* what) const;
    // Pump side (WebRequest.cpp for libcurl transfers, LocalFileRead.cpp for file://).
    bool IsLocalFile() const;
    bool BuildTransfer();
    void EndCurlTransfer(int curlCode);
    std::string TimeoutText() const;
    bool OpenLocalFile();
    bool ReadLocalFile();
    size_t OnBody(const char* bytes, size_t size);
    void OnHeaderLine(std::string_view line);
    bool BeginBody(long responseCode, int64_t contentLength);
    void UpdateProgress();
    void EndTransfer(Ending how, std::string failure = {});
    bool FinishIfReady();
    void Fail(Result result, std::string error);

    std::string url_;
    std::string method_;
    std::vector<std::pair<std::string, std::string>> requestHeaders_;
    std::vector<uint8_t> body_;
    bool hasBody_ = false;
    std::vector<MultipartFormSection> form_;
    bool hasForm_ = false;
    std::unique_ptr<DownloadHandler> handler_;
    double timeout_ = 0;
    double connectTimeout_ = kDefaultConnectTimeout;
    double lowSpeedTime_ = kDefaultLowSpeedTime;
    long lowSpeedLimit_ = 1;
    uint64_t maxBodyBytes_ = 0; // 0: the handler's own limit
    int redirectLimit_ = 10;

    bool sent_ = false;
    bool begun_ = false;
    bool handlerRefused_ = false;
    bool abortRequested_ = false;
    // Bytes this poll may still hand to the handler; past it the transfer waits for the next.
    size_t budgetLeft_ = 0;
    // Whether this poll has handed the transfer anything yet: each gets a piece, whatever the
    // time, so that none waits behind the others for ever.
    bool tookThisPoll_ = false;
    bool paused_ = false;
    Result result_ = Result::InProgress;
    std::string error_;
    std::string statusLine_;
    long responseCode_ = 0;
    uint64_t downloadedBytes_ = 0;
    uint64_t uploadedBytes_ = 0;
    int64_t expectedContentLength_ = -1;
    std::vector<std::pair<std::string, std::string>> responseHeaders_;
    std::unique_ptr<CurlTransfer> transfer_;
    std::unique_ptr<LocalFileRead> localFile_;
};

using WebRequestPtr = std::shared_ptr<WebRequest>;

const char* WebRequestResultName(WebRequest::Result result);

} // namespace engine
