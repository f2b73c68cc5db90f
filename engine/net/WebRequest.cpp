/*
 * Builds, sends and finishes one web request. The setters work until Send or Abort sets sent_;
 * Send hands the request to WebRequestPump, and BuildTransfer turns its settings into a libcurl
 * handle. libcurl calls back through CurlTransfer into OnHeaderLine and OnBody, which feed the
 * download handler within the poll's byte budget and time. EndTransfer records a failure or leaves
 * the result at InProgress, and FinishIfReady turns that into success once the handler is ready.
 * Fail keeps the first error, so the order of the checks decides which one is reported.
 */
#include "engine/net/WebRequest.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>

#include "engine/core/Debug.h"
#include "engine/core/Engine.h"
#include "engine/net/CurlTransfer.h"
#include "engine/net/FileDownloadHandler.h"
#include "engine/net/TextureDownloadHandler.h"
#include "engine/net/WebRequestPump.h"
#include "engine/net/WebRequestSystem.h"

namespace engine {
namespace {
// Bigger than libcurl's 16 KiB default so that one poll moves a fast download on in a few
// reads, small enough that the one piece each transfer gets past the poll's time (see
// WebRequestPump::SetTimePerPoll) keeps several downloads together within the frame's budget.
constexpr long kReceiveBuffer = 64 * 1024;

bool SameName(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

std::string_view Trim(std::string_view s) {
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front())))
        s.remove_prefix(1);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back())))
        s.remove_suffix(1);
    return s;
}

// A header that would split into two lines (or carry a NUL) is refused: it could smuggle
// extra headers or a second request into the connection.
bool SafeHeaderText(std::string_view s) {
    return s.find_first_of(std::string_view("\r\n\0", 3)) == std::string_view::npos;
}

// Lets through visible ASCII without the colon, so an empty name, a space, a control character or
// a byte above 126 is refused. A colon would end the name early on the wire.
bool ValidHeaderName(std::string_view s) {
    return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) {
        auto u = static_cast<unsigned char>(c);
        return u > 32 && u < 127 && c != ':';
    });
}

// Zero or less becomes 0, which switches off libcurl's overall timeout. A tiny positive value is
// raised to 1 so that it does not turn into that: 0.0004 s rounds to 0 and gives 1 ms, while 1.5 s
// gives 1500.
long Milliseconds(double seconds) {
    return seconds > 0 ? std::max(1L, long(std::lround(seconds * 1000.0))) : 0L;
}
} // namespace

const char* WebRequestResultName(WebRequest::Result result) {
    switch (result) {
    case WebRequest::Result::InProgress:
        return "InProgress";
    case WebRequest::Result::Success:
        return "Success";
    case WebRequest::Result::ConnectionError:
        return "ConnectionError";
    case WebRequest::Result::ProtocolError:
        return "ProtocolError";
    case WebRequest::Result::DataProcessingError:
        return "DataProcessingError";
    }
    return "?";
}

WebRequest::WebRequest(std::string url, std::string method)
    : url_(std::move(url)), method_(std::move(method)),
      handler_(std::make_unique<BufferDownloadHandler>()) {}

WebRequest::~WebRequest() = default;

std::shared_ptr<WebRequest> WebRequest::Create(std::string url, std::string method) {
    return std::shared_ptr<WebRequest>(new WebRequest(std::move(url), std::move(method)));
}

std::shared_ptr<WebRequest> WebRequest::Get(std::string url) {
    return Create(std::move(url));
}

std::shared_ptr<WebRequest> WebRequest::Post(std::string url, std::vector<uint8_t> body,
                                             std::string contentType) {
    auto request = Create(std::move(url), "POST");
    request->SetBody(std::move(body), std::move(contentType));
    return request;
}

std::shared_ptr<WebRequest> WebRequest::Post(std::string url, std::string_view body,
                                             std::string contentType) {
    return Post(std::move(url), std::vector<uint8_t>(body.begin(), body.end()),
                std::move(contentType));
}

std::shared_ptr<WebRequest> WebRequest::Post(std::string url,
                                             std::vector<MultipartFormSection> form) {
    auto request = Create(std::move(url), "POST");
    request->SetForm(std::move(form));
    return request;
}

std::shared_ptr<WebRequest> WebRequest::Put(std::string url, std::vector<uint8_t> body,
                                            std::string contentType) {
    auto request = Create(std::move(url), "PUT");
    request->SetBody(std::move(body), std::move(contentType));
    return request;
}

std::shared_ptr<WebRequest> WebRequest::GetFile(std::string url, std::string path) {
    auto request = Create(std::move(url));
    request->SetDownloadHandler(std::make_unique<FileDownloadHandler>(std::move(path)));
    return request;
}

std::shared_ptr<WebRequest> WebRequest::GetTexture(std::string url) {
    auto request = Create(std::move(url));
    request->SetDownloadHandler(std::make_unique<TextureDownloadHandler>());
    return request;
}

std::string WebRequest::FileUrl(const std::string& path) {
    std::error_code ec;
    auto absolute = std::filesystem::absolute(path, ec);
    std::string plain = (ec ? std::filesystem::path(path) : absolute).lexically_normal().string();
    std::string url = "file://";
    static const char* hex = "0123456789ABCDEF";
    for (unsigned char c : plain) {
        if (std::isalnum(c) || c == '/' || c == '-' || c == '_' || c == '.' || c == '~') {
            url += char(c);
        } else {
            // Other bytes become two hex digits, from the high and the low four bits: a space,
            // 0x20, gives %20, and a percent sign, 0x25, gives %25, so LocalPath reads the same
            // name back.
            url += '%';
            url += hex[c >> 4];
            url += hex[c & 15];
        }
    }
    return url;
}

// Guards the setters: a changed value would come too late for the transfer, and body_ has to stay
// in place while libcurl reads from it.
bool WebRequest::CheckNotSent(const char* what) const {
    if (!sent_) return true;
    Debug::LogError(std::string("WebRequest: ") + what + " after Send is ignored (" + url_ + ")");
    return false;
}

void WebRequest::SetRequestHeader(std::string name, std::string value) {
    if (!CheckNotSent("SetRequestHeader")) return;
    if (!ValidHeaderName(name) || !SafeHeaderText(value)) {
        Debug::LogError("WebRequest: refused header \"" + name +
                        "\" with a line break or a bad "
                        "name (" +
                        url_ + ")");
        return;
    }
    // Setting a name again replaces the earlier value, in whatever case it was written. This must
    // run before name is moved from.
    std::erase_if(requestHeaders_, [&](const auto& h) { return SameName(h.first, name); });
    requestHeaders_.emplace_back(std::move(name), std::move(value));
}

// Body and form exclude each other, and the later call wins. The old Content-Type is removed
// first, so an empty contentType leaves no label from an earlier body; a type set through
// SetRequestHeader has to follow this call.
void WebRequest::SetBody(std::vector<uint8_t> body, std::string contentType) {
    if (!CheckNotSent("SetBody")) return;
    body_ = std::move(body);
    hasBody_ = true;
    hasForm_ = false;
    form_.clear();
    std::erase_if(requestHeaders_, [](const auto& h) { return SameName(h.first, "Content-Type"); });
    if (!contentType.empty()) SetRequestHeader("Content-Type", std::move(contentType));
}

void WebRequest::SetForm(std::vector<MultipartFormSection> form) {
    if (!CheckNotSent("SetForm")) return;
    form_ = std::move(form);
    hasForm_ = true;
    hasBody_ = false;
    body_.clear();
}

// A null handler is allowed: the body is then counted and dropped, which is why the other methods
// test handler_ before use.
void WebRequest::SetDownloadHandler(std::unique_ptr<DownloadHandler> handler) {
    if (!CheckNotSent("SetDownloadHandler")) return;
    handler_ = std::move(handler);
}

void WebRequest::SetTimeout(double seconds) {
    if (CheckNotSent("SetTimeout")) timeout_ = std::max(0.0, seconds);
}

void WebRequest::SetConnectTimeout(double seconds) {
    if (CheckNotSent("SetConnectTimeout")) connectTimeout_ = std::max(0.0, seconds);
}

// A time of 0 switches the check off in BuildTransfer. The speed is kept at 1 or more, as no
// transfer could fall below 0 bytes per second.
void WebRequest::SetLowSpeedTimeout(double seconds, long bytesPerSecond) {
    if (!CheckNotSent("SetLowSpeedTimeout")) return;
    lowSpeedTime_ = std::max(0.0, seconds);
    lowSpeedLimit_ = std::max(1L, bytesPerSecond);
}

void WebRequest::SetMaxBodyBytes(uint64_t bytes) {
    if (CheckNotSent("SetMaxBodyBytes")) maxBodyBytes_ = bytes;
}

void WebRequest::SetRedirectLimit(int redirects) {
    if (CheckNotSent("SetRedirectLimit")) redirectLimit_ = std::max(0, redirects);
}

// Needs a request owned by a shared_ptr, as Create makes it, because of shared_from_this. A second
// call logs an error and returns the same request.
std::shared_ptr<WebRequest> WebRequest::Send() {
    auto self = std::static_pointer_cast<WebRequest>(shared_from_this());
    if (sent_) {
        Debug::LogError("WebRequest: sent twice (" + url_ + ")");
        return self;
    }
    sent_ = true;
    // Applied here and not in SetMaxBodyBytes, so the limit and the handler may be set in either
    // order. Handlers derived from BufferDownloadHandler are covered too; 0 leaves the handler's
    // own limit.
    if (maxBodyBytes_ > 0) {
        if (auto* buffer = dynamic_cast<BufferDownloadHandler*>(handler_.get()))
            buffer->SetMaxBytes(maxBodyBytes_);
    }
    if (Engine* running = Engine::CurrentOrNull()) running->EnsureSystem<WebRequestSystem>();
    WebRequestPump::Start(self);
    return self;
}

void WebRequest::Abort() {
    if (isDone()) return;
    if (!sent_) {
        // Marked as sent so that a later Send logs an error instead of starting a request that has
        // ended.
        sent_ = true;
        Fail(Result::ConnectionError, "Request aborted");
        if (handler_) handler_->OnComplete(false);
        Complete();
        return;
    }
    WebRequestPump::Abort(*this);
}

std::string WebRequest::GetResponseHeader(std::string_view name) const {
    // Searched from the end, so of several headers with the same name the last one received is
    // returned.
    for (auto it = responseHeaders_.rbegin(); it != responseHeaders_.rend(); ++it) {
        if (SameName(it->first, name)) return it->second;
    }
    return {};
}

std::span<const uint8_t> WebRequest::data() const {
    return handler_ ? handler_->data() : std::span<const uint8_t>();
}

std::string WebRequest::text() const {
    return handler_ ? handler_->text() : std::string();
}

// Records the first failure and ignores later ones. EndTransfer and FinishIfReady rely on this,
// and on InProgress meaning that nothing has failed so far.
void WebRequest::Fail(Result result, std::string error) {
    if (result_ != Result::InProgress) return;
    result_ = result;
    error_ = std::move(error);
}

// Returns false only when libcurl gives no handle. The form and the header list are stored in
// transfer_ beside the handle and must last as long as the transfer, since libcurl reads them
// while it runs.
bool WebRequest::BuildTransfer() {
    EnsureCurlInitialised();
    transfer_ = std::make_unique<CurlTransfer>();
    CURL* easy = transfer_->easy = curl_easy_init();
    if (!easy) return false;
    curl_easy_setopt(easy, CURLOPT_URL, url_.c_str());
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, transfer_->errorBuffer);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &CurlTransfer::Write);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, this);
    curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &CurlTransfer::Header);
    curl_easy_setopt(easy, CURLOPT_HEADERDATA, this);
    curl_easy_setopt(easy, CURLOPT_XFERINFOFUNCTION, &CurlTransfer::Progress);
    curl_easy_setopt(easy, CURLOPT_XFERINFODATA, this);
    // libcurl calls the progress function only with this set to 0; otherwise
    // CurlTransfer::Progress would not run and could not stop an aborted transfer.
    curl_easy_setopt(easy, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(easy, CURLOPT_BUFFERSIZE, kReceiveBuffer);
    // A remote server may redirect to another web address, never into the local files.
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https,file");
    curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, redirectLimit_ > 0 ? 1L : 0L);
    curl_easy_setopt(easy, CURLOPT_MAXREDIRS, long(redirectLimit_));
    curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, Milliseconds(timeout_));
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, Milliseconds(connectTimeout_));
    if (lowSpeedTime_ > 0) {
        // libcurl counts whole seconds here.
        curl_easy_setopt(easy, CURLOPT_LOW_SPEED_LIMIT, lowSpeedLimit_);
        // Rounded up, so 2.4 s becomes 3, and 0.2 s becomes 1 rather than 0, which would switch
        // the check off.
        curl_easy_setopt(easy, CURLOPT_LOW_SPEED_TIME,
                         long(std::max(1.0, std::ceil(lowSpeedTime_))));
    }

    bool sendsBody = hasBody_ || hasForm_;
    if (method_ == "GET") {
        curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
    } else if (method_ == "HEAD") {
        curl_easy_setopt(easy, CURLOPT_NOBODY, 1L);
    } else if (method_ == "POST") {
        curl_easy_setopt(easy, CURLOPT_POST, 1L);
        if (!hasForm_) sendsBody = true; // a POST always has a body, if only an empty one
    } else {
        // Only the verb is set here; the POSTFIELDS or MIMEPOST option further down is what makes
        // a PUT carry its body.
        curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, method_.c_str());
    }
    if (hasForm_) {
        curl_mime* mime = transfer_->mime = curl_mime_init(easy);
        for (const auto& section : form_) {
            curl_mimepart* part = curl_mime_addpart(mime);
            curl_mime_name(part, section.name.c_str());
            curl_mime_data(part, reinterpret_cast<const char*>(section.data.data()),
                           section.data.size());
            if (!section.fileName.empty()) {
                curl_mime_filename(part, section.fileName.c_str());
                curl_mime_type(part, section.contentType.empty() ? "application/octet-stream"
                                                                 : section.contentType.c_str());
            } else if (!section.contentType.empty()) {
                curl_mime_type(part, section.contentType.c_str());
            }
        }
        curl_easy_setopt(easy, CURLOPT_MIMEPOST, mime);
    } else if (sendsBody) {
        // The size is given because the body may hold NUL bytes. POSTFIELDS does not copy, so
        // body_ must not change until the transfer ends. An empty body is passed as "" because
        // with a null pointer libcurl would ask its read callback for the data.
        curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(body_.size()));
        curl_easy_setopt(easy, CURLOPT_POSTFIELDS,
                         body_.empty() ? "" : reinterpret_cast<const char*>(body_.data()));
    }

    bool hasContentType = false;
    for (const auto& [name, value] : requestHeaders_) {
        hasContentType = hasContentType || SameName(name, "Content-Type");
        // "Name;" is how libcurl is told to send a header with an empty value.
        std::string line = value.empty() ? name + ";" : name + ": " + value;
        transfer_->headers = curl_slist_append(transfer_->headers, line.c_str());
    }
    // Without these libcurl would label a raw body as a web form and hold a large body back
    // for a "100 Continue" that simple servers never send.
    if (sendsBody && !hasForm_ && !hasContentType)
        transfer_->headers = curl_slist_append(transfer_->headers, "Content-Type:");
    transfer_->headers = curl_slist_append(transfer_->headers, "Expect:");
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, transfer_->headers);
    return true;
}

// libcurl passes each line with its line end, which Trim removes. The blank line that closes the
// headers has no colon and is skipped.
void WebRequest::OnHeaderLine(std::string_view line) {
    line = Trim(line);
    if (line.starts_with("HTTP/")) {
        // A new response starts (after a redirect or an interim 100): forget the last one.
        statusLine_ = std::string(line);
        responseHeaders_.clear();
        return;
    }
    // Split at the first colon only, so "X-Peer: a:80" gives the name "X-Peer" and the value
    // "a:80".
    auto colon = line.find(':');
    if (colon == std::string_view::npos) return;
    responseHeaders_.emplace_back(std::string(Trim(line.substr(0, colon))),
                                  std::string(Trim(line.substr(colon + 1))));
}

// A refusal is kept in handlerRefused_, from which EndTransfer reports the handler's own reason
// instead of libcurl's general write error.
bool WebRequest::BeginBody(long responseCode, int64_t contentLength) {
    begun_ = true;
    responseCode_ = responseCode;
    expectedContentLength_ = contentLength;
    if (handler_ && !handler_->OnBegin(responseCode_, expectedContentLength_)) {
        handlerRefused_ = true;
        return false;
    }
    return true;
}

namespace {
std::pair<long, int64_t> CurlResponse(CURL* easy) {
    long code = 0;
    curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &code);
    curl_off_t length = -1;
    curl_easy_getinfo(easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
    return {code, int64_t(length)};
}
} // namespace

// Returns the size when the piece was taken; apart from the pause code, another value makes
// libcurl stop the transfer. The abort and budget tests come before any counting, because libcurl
// delivers a paused piece again and it would be counted twice.
size_t WebRequest::OnBody(const char* bytes, size_t size) {
    if (abortRequested_) return 0;
    if (budgetLeft_ == 0) {
        // libcurl keeps this piece and stops reading the socket until the next poll.
        paused_ = true;
        return CURL_WRITEFUNC_PAUSE;
    }
    // A piece is taken whole even if it is larger than the budget left: with 10000 left and 16384
    // bytes arriving, the budget drops to 0 instead of wrapping round.
    budgetLeft_ -= std::min(budgetLeft_, size);
    tookThisPoll_ = true;
    if (!begun_) {
        auto [code, length] = CurlResponse(transfer_->easy);
        if (!BeginBody(code, length)) return 0;
    }
    downloadedBytes_ += size;
    if (handler_ && !handler_->OnData({reinterpret_cast<const uint8_t*>(bytes), size})) {
        handlerRefused_ = true;
        return 0;
    }
    return size;
}

void WebRequest::UpdateProgress() {
    curl_off_t up = 0;
    if (transfer_ && transfer_->easy &&
        curl_easy_getinfo(transfer_->easy, CURLINFO_SIZE_UPLOAD_T, &up) == CURLE_OK)
        uploadedBytes_ = uint64_t(std::max<curl_off_t>(up, 0));
    // With an unknown length the progress stays as it is. 512 of 2048 bytes give 0.25, and the cap
    // holds it at 1 if more arrives than was announced.
    if (expectedContentLength_ > 0)
        SetProgress(std::min(1.0f, float(double(downloadedBytes_) / expectedContentLength_)));
}

// Which of the three limits ended the transfer, in words.
std::string WebRequest::TimeoutText() const {
    curl_off_t connected = 0, total = 0;
    if (transfer_ && transfer_->easy) {
        curl_easy_getinfo(transfer_->easy, CURLINFO_CONNECT_TIME_T, &connected);
        curl_easy_getinfo(transfer_->easy, CURLINFO_TOTAL_TIME_T, &total);
    }
    auto secondsText = [](double s) {
        // to_string gives six decimals: 2.500000 becomes 2.5, and 10.000000 loses its zeros and
        // then the point to become 10.
        std::string t = std::to_string(s);
        t.erase(t.find_last_not_of('0') + 1);
        if (!t.empty() && t.back() == '.') t.pop_back();
        return t + " s";
    };
    if (connected == 0 && responseCode_ == 0 && !begun_)
        return "Connect timeout: no connection to " + url_ + " within " +
               secondsText(connectTimeout_);
    // total is in microseconds. The 0.05 s of slack lets a transfer that ended just short of the
    // limit still count: 9.96 s against a limit of 10 gives 10.01.
    if (timeout_ > 0 && double(total) / 1e6 + 0.05 >= timeout_)
        return "Timeout: " + url_ + " took longer than " + secondsText(timeout_);
    return "Low-speed timeout: " + url_ + " sent less than " + std::to_string(lowSpeedLimit_) +
           " bytes per second for " + secondsText(std::max(1.0, std::ceil(lowSpeedTime_)));
}

void WebRequest::EndCurlTransfer(int curlCode) {
    auto code = CURLcode(curlCode);
    if (abortRequested_) {
        EndTransfer(Ending::Aborted);
    } else if (code == CURLE_OPERATION_TIMEDOUT) {
        EndTransfer(Ending::Failed, TimeoutText());
    } else if (code != CURLE_OK) {
        std::string why = transfer_ ? std::string(transfer_->errorBuffer) : std::string();
        EndTransfer(Ending::Failed, why.empty() ? curl_easy_strerror(code) : why);
    } else {
        EndTransfer(Ending::Completed);
    }
}

// The order matters: an abort comes before a handler's refusal, and a refusal before a failed
// transfer, because a refused piece also makes libcurl report an error. The progress and response
// queries still need transfer_, so it is released last.
void WebRequest::EndTransfer(Ending how, std::string failure) {
    UpdateProgress();
    if (how == Ending::Aborted) {
        Fail(Result::ConnectionError, "Request aborted");
    } else if (handlerRefused_) {
        std::string why = handler_ ? handler_->error() : std::string();
        Fail(Result::DataProcessingError,
             why.empty() ? "the download handler stopped the transfer" : why);
    } else if (how == Ending::Failed) {
        Fail(Result::ConnectionError, std::move(failure));
    } else if (!begun_) {
        // No body came (HEAD, 204, an empty file): the handler still hears of the response.
        auto [code, length] = transfer_ ? CurlResponse(transfer_->easy)
                                        : std::pair<long, int64_t>(0, expectedContentLength_);
        if (!BeginBody(code, length)) {
            std::string why = handler_ ? handler_->error() : std::string();
            Fail(Result::DataProcessingError,
                 why.empty() ? "the download handler refused the body" : why);
        }
    }
    // Checked after the others, so a 404 whose connection broke counts as a connection error.
    // Otherwise a status line such as "HTTP/1.1 404 Not Found" becomes the error text.
    if (result_ == Result::InProgress && responseCode_ >= 400) {
        Fail(Result::ProtocolError,
             statusLine_.empty() ? "HTTP error " + std::to_string(responseCode_) : statusLine_);
    }
    if (handler_) handler_->OnComplete(result_ == Result::InProgress);
    // The connection goes back to the pool; keep only what was learnt from it.
    transfer_.reset();
    localFile_.reset();
}

// Returns false while the handler is still working, so it has to be called again. IsReady comes
// before error() because it collects a worker's outcome, such as a late decode or rename error. A
// failure already recorded is kept.
bool WebRequest::FinishIfReady() {
    if (handler_ && !handler_->IsReady()) return false;
    if (result_ == Result::InProgress) {
        std::string why = handler_ ? handler_->error() : std::string();
        if (why.empty())
            result_ = Result::Success;
        else
            Fail(Result::DataProcessingError, std::move(why));
    }
    return true;
}

// The write callback given to libcurl. An aborted request skips the pause, so that OnBody can
// return 0 and end the transfer.
size_t CurlTransfer::Write(char* bytes, size_t size, size_t count, void* request) {
    auto* r = static_cast<WebRequest*>(request);
    // Past the poll's time, a transfer that already had its piece waits for the next poll
    // (libcurl keeps this piece and stops reading the socket).
    if (!r->abortRequested_ && r->tookThisPoll_ && WebRequestPump::PollTimeUp()) {
        r->paused_ = true;
        return CURL_WRITEFUNC_PAUSE;
    }
    return r->OnBody(bytes, size * count);
}

size_t CurlTransfer::Header(char* bytes, size_t size, size_t count, void* request) {
    static_cast<WebRequest*>(request)->OnHeaderLine({bytes, size * count});
    return size * count;
}

// A nonzero return makes libcurl stop the transfer, and EndCurlTransfer then reports the abort.
int CurlTransfer::Progress(void* request, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    return static_cast<WebRequest*>(request)->abortRequested_ ? 1 : 0;
}

} // namespace engine
