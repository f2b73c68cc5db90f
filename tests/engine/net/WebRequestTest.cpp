/*
 * Runs web requests end to end against the fixture's peer and against local files. A test builds a
 * request, sets its options, sends it, pumps until it is done and only then judges result, code,
 * error and body. Requests advance through the static WebRequestPump, whose in-flight count and
 * per-poll limits are shared by all requests. The peer's hold and release addresses let a test
 * stop a download halfway, and its echo address returns what was sent as JSON with the body in
 * Base64.
 */
#include "engine/net/WebRequest.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <fstream>
#include <nlohmann/json.hpp>

#include "engine/core/Debug.h"
#include "engine/core/Routine.h"
#include "tests/engine/net/NetTestSupport.h"

namespace engine::testing {
namespace {
using Result = WebRequest::Result;
using nlohmann::json;
namespace fs = std::filesystem;

// A port on 127.0.0.1 that nothing listens on (bound once, then let go).
int UnusedPort() {
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    // The port stays 0, which asks the kernel to pick a free one.
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    socklen_t len = sizeof addr;
    // bind does not write the chosen port into addr, so it is read back here. The socket never
    // calls listen, and the port is in network byte order until ntohs.
    getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    close(fd);
    return ntohs(addr.sin_port);
}

// Each character adds six bits to value, and bits counts how many lie beyond the next whole byte,
// starting at -8 for none. For "TQ==", T (19) gives value 19 and bits -2, then Q (16) gives 1232
// and bits 4, so 1232 >> 4 = 77, the letter M, is written and bits drops to -4.
std::string Base64Decode(const std::string& in) {
    static const std::string chars =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    int value = 0, bits = -8;
    for (char c : in) {
        auto at = chars.find(c);
        // The padding sign is not in the alphabet, so it ends the loop, and bits left over from an
        // unfinished byte are dropped. Any other foreign character, a line break included, ends it
        // as well.
        if (at == std::string::npos) break;
        value = (value << 6) + int(at);
        bits += 6;
        if (bits >= 0) {
            // Bits of earlier characters are still in value above this byte, so they are masked
            // off.
            out += char((value >> bits) & 0xFF);
            bits -= 8;
        }
    }
    return out;
}

// Uses EXPECT because gtest's ASSERT macros need a function that returns void. A failed request is
// therefore recorded and its text is still parsed, and json::parse throws if that is not JSON.
json Echo(const WebRequestPtr& request) {
    EXPECT_EQ(request->result(), Result::Success) << request->error();
    return json::parse(request->text());
}

class WebRequestTest : public WebPeerTest {};

TEST_F(WebRequestTest, GetDeliversBodyStatusAndHeaders) {
    auto request = WebRequest::Get(Url("/bytes?n=300000"))->Send();
    ASSERT_TRUE(PumpUntilDone(request));
    EXPECT_EQ(request->result(), Result::Success);
    EXPECT_EQ(request->error(), "");
    EXPECT_EQ(request->responseCode(), 200);
    EXPECT_EQ(request->downloadedBytes(), 300000u);
    EXPECT_EQ(request->expectedContentLength(), 300000);
    EXPECT_EQ(request->data().size(), 300000u);
    EXPECT_TRUE(IsPattern(request->data()));
    // The two header lookups use different letter case on purpose: names must match whatever their
    // case.
    EXPECT_EQ(request->GetResponseHeader("content-length"), "300000");
    EXPECT_EQ(request->GetResponseHeader("Content-Type"), "application/octet-stream");
    EXPECT_FLOAT_EQ(request->progress(), 1.0f);
}

TEST_F(WebRequestTest, StatusCodesMapToResults) {
    struct Case {
        std::string path;
        int redirectLimit;
        Result result;
        long code;
        std::string body;
    };
    // The two 302 rows differ only in the limit. With 10 the request goes on to the target and
    // reports its 200; with 0 the 302 is itself the final answer, with its own body, and still
    // counts as a success. Only the 4xx and 5xx rows are protocol errors.
    const std::vector<Case> cases = {
        {"/status/200", 10, Result::Success, 200, "status 200"},
        {"/status/201", 10, Result::Success, 201, "status 201"},
        {"/status/204", 10, Result::Success, 204, ""},
        {"/status/302", 10, Result::Success, 200, "status 200"}, // followed
        {"/status/302", 0, Result::Success, 302, "status 302"},  // not followed
        {"/status/400", 10, Result::ProtocolError, 400, "status 400"},
        {"/status/404", 10, Result::ProtocolError, 404, "status 404"},
        {"/status/500", 10, Result::ProtocolError, 500, "status 500"},
        {"/status/503", 10, Result::ProtocolError, 503, "status 503"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path + " redirects " + std::to_string(c.redirectLimit));
        auto request = WebRequest::Get(Url(c.path));
        // Options such as the redirect limit are set between creating the request and sending it.
        request->SetRedirectLimit(c.redirectLimit);
        request->Send();
        ASSERT_TRUE(PumpUntilDone(request));
        EXPECT_EQ(request->result(), c.result) << WebRequestResultName(request->result());
        EXPECT_EQ(request->responseCode(), c.code);
        // Error bodies are kept: servers explain themselves there.
        EXPECT_EQ(request->text(), c.body);
        if (c.result == Result::ProtocolError) {
            // The error text is the whole status line, for example "HTTP/1.1 404 Not Found". The
            // last branch stands for 503, the one error code in the table not named before it.
            EXPECT_EQ(request->error(), "HTTP/1.1 " + std::to_string(c.code) + " " +
                                            (c.code == 400   ? "Bad Request"
                                             : c.code == 404 ? "Not Found"
                                             : c.code == 500 ? "Internal Server Error"
                                                             : "Service Unavailable"));
        } else {
            EXPECT_EQ(request->error(), "");
        }
    }
}

TEST_F(WebRequestTest, RedirectsStayOnTheWeb) {
    auto dir = ScratchDir();
    // The temporary stream is destroyed at the end of this statement, so the text is flushed and
    // the file closed before a request could read it.
    std::ofstream(dir / "secret.txt") << "local only";
    auto toFile =
        WebRequest::Get(Url("/redirect?to=" + WebRequest::FileUrl((dir / "secret.txt").string())))
            ->Send();
    // The control case: a redirect to a web address works, so the failure of the other one comes
    // from where it points and not from redirects as such.
    auto toWeb = WebRequest::Get(Url("/redirect?to=/status/201"))->Send();
    ASSERT_TRUE(PumpUntil([&] { return toFile->isDone() && toWeb->isDone(); }));
    EXPECT_EQ(toFile->result(), Result::ConnectionError);
    // The result alone would not show whether the file's content had already reached the body.
    EXPECT_EQ(toFile->text().find("local only"), std::string::npos);
    EXPECT_EQ(toWeb->result(), Result::Success);
    EXPECT_EQ(toWeb->responseCode(), 201);
}

TEST_F(WebRequestTest, PostRawBodyKeepsTheContentTypeExactly) {
    const std::string body = R"({"UserId":"u1","Gold":30})";
    // There is no space after the semicolon, so a type that was parsed and written out again in
    // the usual spacing would fail the comparison below.
    auto request = WebRequest::Post(Url("/echo"), body, "application/json;charset=utf-8");
    request->SetRequestHeader("X-Token", "abc 123");
    request->Send();
    ASSERT_TRUE(PumpUntilDone(request));
    json echo = Echo(request);
    EXPECT_EQ(echo["method"], "POST");
    EXPECT_EQ(echo["headers"]["Content-Type"], "application/json;charset=utf-8");
    EXPECT_EQ(echo["headers"]["X-Token"], "abc 123");
    EXPECT_EQ(echo["headers"]["Content-Length"], std::to_string(body.size()));
    // libcurl can add "Expect: 100-continue" to a POST by itself, which makes the client wait for
    // an interim answer before it sends the body. The request must go out without it.
    EXPECT_FALSE(echo["headers"].contains("Expect"));
    EXPECT_EQ(Base64Decode(echo["body"]), body);
    EXPECT_EQ(request->uploadedBytes(), body.size());
}

TEST_F(WebRequestTest, MethodsSendTheirBodies) {
    struct Case {
        std::string name;
        std::function<WebRequestPtr(const std::string&)> make;
        std::string method;
        std::string body;
        std::string contentType; // "" means the header must be absent
    };
    // Begins with a zero byte and holds 0xFF, so a body treated as a C string would arrive empty,
    // and one treated as UTF-8 text would not survive.
    std::vector<uint8_t> binary = {0, 1, 2, 0xFF, 0, 'x'};
    const std::vector<Case> cases = {
        {"put", [&](auto& u) { return WebRequest::Put(u, binary, "application/octet-stream"); },
         "PUT", std::string(binary.begin(), binary.end()), "application/octet-stream"},
        {"put without type", [&](auto& u) { return WebRequest::Put(u, binary); }, "PUT",
         std::string(binary.begin(), binary.end()), ""},
        {"empty post", [](auto& u) { return WebRequest::Post(u, std::string_view(), ""); }, "POST",
         "", ""},
        {"delete", [](auto& u) { return WebRequest::Create(u, "DELETE"); }, "DELETE", "", ""},
        {"get", [](auto& u) { return WebRequest::Get(u); }, "GET", "", ""},
    };
    // The factories that use binary hold it by reference, so it has to stay alive and unchanged
    // until this loop has called them.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto request = c.make(Url("/echo"))->Send();
        ASSERT_TRUE(PumpUntilDone(request));
        json echo = Echo(request);
        EXPECT_EQ(echo["method"], c.method);
        EXPECT_EQ(Base64Decode(echo["body"]), c.body);
        // A missing type must stay missing. libcurl gives a POST a form content type of its own
        // unless told otherwise, and the "empty post" row would catch that.
        if (c.contentType.empty())
            EXPECT_FALSE(echo["headers"].contains("Content-Type"));
        else
            EXPECT_EQ(echo["headers"]["Content-Type"], c.contentType);
    }
}

TEST_F(WebRequestTest, MultipartPostIsParsedByTheServer) {
    // Contains a line break and two dashes, the pieces a multipart boundary line is built from, as
    // well as a zero byte. A parser or writer that mistook content for structure would cut it
    // short.
    std::vector<uint8_t> picture = {0x89, 'P', 'N', 'G', 0, 0xFF, '\r', '\n', '-', '-'};
    auto request = WebRequest::Post(
        Url("/echo"), {MultipartFormSection::Field("user", "Ann Lee"),
                       MultipartFormSection::Field("score", "42", "text/plain"),
                       MultipartFormSection::File("head", picture, "head.png", "image/png"),
                       MultipartFormSection::File("blob", {1, 2, 3}, "blob.bin")});
    request->Send();
    ASSERT_TRUE(PumpUntilDone(request));
    json echo = Echo(request);
    // Both assertions guard the indexing that follows: operator[] on a json object quietly inserts
    // null for a missing key, and parts[3] needs four entries.
    ASSERT_TRUE(echo.contains("parts"));
    auto& parts = echo["parts"];
    ASSERT_EQ(parts.size(), 4u);
    EXPECT_EQ(parts[0]["name"], "user");
    EXPECT_EQ(Base64Decode(parts[0]["data"]), "Ann Lee");
    // A plain field carries no file name at all, which the peer reports as null and not as an
    // empty string.
    EXPECT_TRUE(parts[0]["filename"].is_null());
    EXPECT_EQ(parts[1]["name"], "score");
    EXPECT_EQ(parts[1]["content_type"], "text/plain");
    EXPECT_EQ(Base64Decode(parts[1]["data"]), "42");
    EXPECT_EQ(parts[2]["name"], "head");
    EXPECT_EQ(parts[2]["filename"], "head.png");
    EXPECT_EQ(parts[2]["content_type"], "image/png");
    EXPECT_EQ(Base64Decode(parts[2]["data"]), std::string(picture.begin(), picture.end()));
    // The blob was added without a type, so this is the default for file sections.
    EXPECT_EQ(parts[3]["content_type"], "application/octet-stream");
    EXPECT_EQ(Base64Decode(parts[3]["data"]), std::string("\x01\x02\x03"));
}

// Covers failures found at different stages: in the address itself, on connecting, while waiting
// for an answer, in the middle of a body and after a full answer with an error status. Each must
// end through the same path, with one callback, a fitting result and a non-empty error.
TEST_F(WebRequestTest, FailuresCompleteExactlyOnce) {
    struct Case {
        std::string name;
        std::function<WebRequestPtr()> make;
        Result result;
    };
    // Chosen once, outside the table, because the "refused" factory captures it by reference and
    // runs later.
    const int unused = UnusedPort();
    const std::vector<Case> cases = {
        {"refused",
         [&] { return WebRequest::Get("http://127.0.0.1:" + std::to_string(unused) + "/x"); },
         Result::ConnectionError},
        {"error status", [&] { return WebRequest::Get(Url("/status/404")); },
         Result::ProtocolError},
        {"cut off", [&] { return WebRequest::Get(Url("/broken?n=100000&send=5000")); },
         Result::ConnectionError},
        {"time-out",
         [&] {
             auto r = WebRequest::Get(Url("/silent"));
             r->SetTimeout(0.3);
             return r;
         },
         Result::ConnectionError},
        {"bad address", [] { return WebRequest::Get("htp:/nowhere"); }, Result::ConnectionError},
        {"other scheme", [] { return WebRequest::Get("ftp://127.0.0.1/x"); },
         Result::ConnectionError},
        {"missing file", [] { return WebRequest::Get("file:///nonexistent/tuoluo/file"); },
         Result::ConnectionError},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto request = c.make();
        int calls = 0;
        request->OnCompleted([&](AsyncOperation&) { ++calls; });
        request->Send();
        // Even an address that can be rejected at once must not call back from inside Send, so a
        // caller can finish its own set-up after sending.
        EXPECT_EQ(calls, 0) << "completion must wait for a poll";
        ASSERT_TRUE(PumpUntilDone(request));
        // A few more polls after the end would reveal a request that is still registered and
        // completes a second time.
        for (int i = 0; i < 5; ++i)
            WebRequestPump::Poll();
        EXPECT_EQ(calls, 1);
        EXPECT_EQ(request->result(), c.result) << WebRequestResultName(request->result());
        EXPECT_NE(request->error(), "");
    }
    // A failed request must also leave the pump, or it would be counted here.
    EXPECT_EQ(WebRequestPump::InFlight(), 0u);
}

TEST_F(WebRequestTest, ConnectTimeoutStopsAHangingHandshake) {
    StuckListener stuck;
    auto request = WebRequest::Get("http://127.0.0.1:" + std::to_string(stuck.port()) + "/");
    // This limit is for connecting only. The "time-out" row above uses SetTimeout instead, where
    // the connection is made but no answer comes.
    request->SetConnectTimeout(0.3);
    request->Send();
    ASSERT_TRUE(PumpUntilDone(request));
    EXPECT_EQ(request->result(), Result::ConnectionError);
    // Works on a copy in lower case, so the check does not depend on how the message is
    // capitalised while a failure still prints the original.
    std::string error = request->error();
    std::transform(error.begin(), error.end(), error.begin(), ::tolower);
    EXPECT_NE(error.find("timeout"), std::string::npos) << request->error();
}

TEST_F(WebRequestTest, ProgressCountsTheBytesSoFar) {
    // The peer sends the first half of a held body and keeps the rest until the same id is
    // released. Of 200000 bytes, 100000 arrive, so the progress is exactly 0.5 and cannot change
    // while it is checked.
    auto request = WebRequest::Get(Url("/hold?id=p&n=200000"))->Send();
    ASSERT_TRUE(PumpUntil([&] { return request->downloadedBytes() == 100000; }));
    EXPECT_FALSE(request->isDone());
    EXPECT_EQ(request->result(), Result::InProgress);
    EXPECT_FLOAT_EQ(request->progress(), 0.5f);

    // Sent only after the checks above, because from here on the held download can finish at any
    // poll.
    auto release = WebRequest::Get(Url("/release?id=p"))->Send();
    ASSERT_TRUE(PumpUntilDone(request));
    EXPECT_EQ(request->result(), Result::Success);
    EXPECT_EQ(request->downloadedBytes(), 200000u);
    EXPECT_TRUE(IsPattern(request->data()));
}

TEST_F(WebRequestTest, ManyRequestsAreInFlightAtOnce) {
    constexpr int kCount = 16;
    std::vector<WebRequestPtr> held;
    // Each download gets its own id, so that it is released by its own request and not by
    // another's.
    for (int i = 0; i < kCount; ++i)
        held.push_back(WebRequest::Get(Url("/hold?n=5000&id=" + std::to_string(i)))->Send());
    // Every one has its first half before any is allowed to finish.
    ASSERT_TRUE(PumpUntil([&] {
        // Half of 5000 bytes. Handling the requests one after another would never get here, as the
        // first would wait for a release that is not sent yet.
        return std::all_of(held.begin(), held.end(),
                           [](auto& r) { return r->downloadedBytes() == 2500; });
    }));
    EXPECT_EQ(WebRequestPump::InFlight(), size_t(kCount));
    // The pointers returned by Send are dropped at once, so a request in flight has to be kept
    // alive without its caller.
    for (int i = 0; i < kCount; ++i)
        WebRequest::Get(Url("/release?id=" + std::to_string(i)))->Send();
    ASSERT_TRUE(PumpUntil([&] {
        return std::all_of(held.begin(), held.end(), [](auto& r) { return r->isDone(); });
    }));
    for (auto& r : held) {
        EXPECT_EQ(r->result(), Result::Success);
        EXPECT_TRUE(IsPattern(r->data()));
        EXPECT_EQ(r->data().size(), 5000u);
    }
}

TEST_F(WebRequestTest, AbortCompletesAtOnceAsConnectionError) {
    auto request = WebRequest::Get(Url("/hold?id=a&n=2000"));
    int calls = 0;
    request->OnCompleted([&](AsyncOperation&) { ++calls; });
    request->Send();
    // Waiting for the first half makes sure that the abort hits a transfer that is really under
    // way.
    ASSERT_TRUE(PumpUntil([&] { return request->downloadedBytes() == 1000; }));
    request->Abort();
    // No poll lies between Abort and these checks: unlike the failures above, an abort runs the
    // callback before it returns.
    EXPECT_TRUE(request->isDone());
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(request->result(), Result::ConnectionError);
    EXPECT_EQ(request->error(), "Request aborted");
    EXPECT_EQ(WebRequestPump::InFlight(), 0u);
    // Aborting a finished request must change nothing, and later polls must not complete it again.
    request->Abort();
    for (int i = 0; i < 3; ++i)
        WebRequestPump::Poll();
    EXPECT_EQ(calls, 1);

    // A request that was never sent can be aborted too, and it ends in the same state.
    auto unsent = WebRequest::Get(Url("/status/200"));
    unsent->Abort();
    EXPECT_TRUE(unsent->isDone());
    EXPECT_EQ(unsent->result(), Result::ConnectionError);
}

TEST_F(WebRequestTest, FileAddressesReadLocalFiles) {
    auto dir = ScratchDir();
    // The space and the percent sign must be escaped in an address. Left as it is, the percent
    // sign would be read as the start of an escape.
    auto path = dir / "with space & more%.txt";
    std::ofstream(path) << "local text";
    fs::create_directories(dir / "folder");
    const auto url = WebRequest::FileUrl(path.string());
    EXPECT_EQ(url.rfind("file:///", 0), 0u);
    EXPECT_EQ(url.find(' '), std::string::npos);
    const std::string plain = url.substr(7); // the escaped absolute path

    struct Case {
        std::string url;
        Result result;
    };
    // An empty host and localhost both mean this machine, the scheme may be in capitals and stand
    // without slashes, and a query or fragment is not part of the path. Another host, a missing
    // file, a folder and a path with an escaped zero byte are refused.
    const std::vector<Case> cases = {
        {url, Result::Success},
        {"file://localhost" + plain, Result::Success},
        {"FILE:" + plain, Result::Success},
        {url + "?ignored#too", Result::Success},
        {"file://elsewhere" + plain, Result::ConnectionError},
        {WebRequest::FileUrl((dir / "missing.txt").string()), Result::ConnectionError},
        {WebRequest::FileUrl((dir / "folder").string()), Result::ConnectionError},
        {"file://" + plain + "%00", Result::ConnectionError},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        auto request = WebRequest::Get(c.url)->Send();
        ASSERT_TRUE(PumpUntilDone(request));
        EXPECT_EQ(request->result(), c.result) << request->error();
        // No HTTP status exists for a file, so the code stays 0 even on success.
        EXPECT_EQ(request->responseCode(), 0);
        if (c.result == Result::Success) {
            EXPECT_EQ(request->text(), "local text");
            EXPECT_EQ(request->downloadedBytes(), 10u);
        } else {
            EXPECT_NE(request->error(), "");
        }
    }
    auto put = WebRequest::Put(url, {'x'})->Send();
    ASSERT_TRUE(PumpUntilDone(put));
    EXPECT_EQ(put->result(), Result::ConnectionError) << "file:// addresses are read-only";
}

// One poll hands a request at most its byte budget (plus the piece libcurl is holding), so a
// fast download costs each frame a bounded amount of work however fast the peer sends.
TEST_F(WebRequestTest, OnePollMovesABoundedNumberOfBytes) {
    constexpr size_t kBudget = 64 * 1024;
    constexpr size_t kLibcurlPiece = 64 * 1024;
    constexpr size_t kTotal = 4 << 20;
    WebRequestPump::SetBytesPerPoll(kBudget);
    auto dir = ScratchDir();
    {
        // The inner block closes the stream, so the whole file is on hand before it is requested.
        std::ofstream out(dir / "big.bin", std::ios::binary);
        for (size_t i = 0; i < kTotal; ++i)
            out.put(char(PatternByte(i)));
    }
    struct Case {
        std::string url;
        size_t mostPerPoll;
    };
    const std::vector<Case> cases = {
        {WebRequest::FileUrl((dir / "big.bin").string()), kBudget},
        {Url("/bytes?n=" + std::to_string(kTotal)), kBudget + kLibcurlPiece},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        auto request = WebRequest::Get(c.url)->Send();
        uint64_t last = 0, most = 0;
        int polls = 0;
        ASSERT_TRUE(PumpUntil([&] {
            // Must come before last is updated, since the difference to the previous look is what
            // this round delivered. The round that finishes the request is counted as well.
            most = std::max(most, request->downloadedBytes() - last);
            last = request->downloadedBytes();
            ++polls;
            return request->isDone();
        }));
        EXPECT_EQ(request->result(), Result::Success) << request->error();
        EXPECT_TRUE(IsPattern(request->data()));
        EXPECT_EQ(request->data().size(), kTotal);
        EXPECT_LE(most, c.mostPerPoll);
        // The other side of the limit: 4 MiB at 64 KiB a poll needs at least 64 rounds, and at 128
        // KiB at least 32.
        EXPECT_GE(polls, int(kTotal / c.mostPerPoll));
    }
}

// Requests in flight together share a poll: its bytes evenly, and once its time is up each
// one that has had a piece waits for the next poll, so none is starved and the poll's cost
// does not grow with the number of downloads.
TEST_F(WebRequestTest, RequestsInFlightShareAPollsBytesAndTime) {
    constexpr size_t kReadPiece = 256 * 1024;   // a local read's piece
    constexpr size_t kLibcurlPiece = 64 * 1024; // libcurl's receive buffer
    constexpr size_t kTotal = 3 << 20;
    auto dir = ScratchDir();
    {
        std::ofstream out(dir / "big.bin", std::ios::binary);
        for (size_t i = 0; i < kTotal; ++i)
            out.put(char(PatternByte(i)));
    }
    const std::string file = WebRequest::FileUrl((dir / "big.bin").string());
    const std::string http = Url("/bytes?n=" + std::to_string(kTotal));
    struct Case {
        const char* what;
        size_t bytesPerPoll;
        double timePerPoll;
        std::vector<std::string> urls;
        size_t mostPerPoll; // for each request
    };
    // In the first two rows time is plentiful and 256 KiB are split evenly: 128 KiB for each of
    // two, 64 KiB for each of four. In the last two the byte limit is 64 MiB, far above the 3 MiB
    // files, and the time is 0, so each request gets a single piece whose size depends on its
    // source.
    const std::vector<Case> cases = {
        {"bytes shared by two reads", 256 * 1024, 1e6, {file, file}, 128 * 1024},
        {"bytes shared by four reads", 256 * 1024, 1e6, {file, file, file, file}, 64 * 1024},
        {"no time: one piece each", 64 << 20, 0, {file, file, file}, kReadPiece},
        {"no time: one piece each, over HTTP", 64 << 20, 0, {http, http}, kLibcurlPiece},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        WebRequestPump::SetBytesPerPoll(c.bytesPerPoll);
        WebRequestPump::SetTimePerPoll(c.timePerPoll);
        std::vector<WebRequestPtr> requests;
        for (const auto& url : c.urls)
            requests.push_back(WebRequest::Get(url)->Send());
        std::vector<uint64_t> last(requests.size(), 0), most(requests.size(), 0);
        ASSERT_TRUE(PumpUntil([&] {
            // The loop visits every request even after finding an unfinished one; stopping early
            // would leave last stale and make a later step look too large.
            bool all = true;
            for (size_t i = 0; i < requests.size(); ++i) {
                most[i] = std::max(most[i], requests[i]->downloadedBytes() - last[i]);
                last[i] = requests[i]->downloadedBytes();
                all &= requests[i]->isDone();
            }
            return all;
        }));
        for (size_t i = 0; i < requests.size(); ++i) {
            EXPECT_EQ(requests[i]->result(), Result::Success) << requests[i]->error();
            EXPECT_EQ(requests[i]->data().size(), kTotal);
            EXPECT_TRUE(IsPattern(requests[i]->data()));
            EXPECT_LE(most[i], c.mostPerPoll) << "request " << i;
        }
    }
    // The limits are static and would outlast this test, so the extreme values from the table are
    // replaced before it ends.
    WebRequestPump::SetBytesPerPoll(2 << 20);
    WebRequestPump::SetTimePerPoll(0.5);
}

TEST_F(WebRequestTest, HeaderWithLineBreakIsRefused) {
    // Has to exist before the headers are set, so that errors logged there or in Send are both
    // caught.
    LogCapture log;
    auto request = WebRequest::Get(Url("/echo"));
    // Written out as it is, this value would end its line and start a second header. The whole
    // header is dropped, not just the part after the break.
    request->SetRequestHeader("X-Name", "a\r\nX-Injected: 1");
    // A header name may not contain a space. Together with the one above this makes the two logged
    // errors expected below, and the good header is still sent.
    request->SetRequestHeader("Bad Name", "1");
    request->SetRequestHeader("X-Good", "yes");
    request->Send();
    ASSERT_TRUE(PumpUntilDone(request));
    json echo = Echo(request);
    EXPECT_FALSE(echo["headers"].contains("X-Injected"));
    EXPECT_FALSE(echo["headers"].contains("X-Name"));
    EXPECT_EQ(echo["headers"]["X-Good"], "yes");
    EXPECT_EQ(log.Count(LogLevel::Error), 2u);
}

// The address is copied into the coroutine, but text is a reference to the caller's variable,
// which must live until the routine has ended.
Routine FetchInRoutine(std::string url, std::string& text) {
    auto request = WebRequest::Get(std::move(url));
    co_yield request->Send();
    text = request->text();
}

// Plays the scheduler's part by hand. The first MoveNext runs up to the co_yield and leaves the
// operation in Current; the second, made once that operation is done, runs the rest and returns
// false because nothing more is yielded.
TEST_F(WebRequestTest, RoutineResumesWithTheFinishedRequest) {
    std::string text;
    Routine routine = FetchInRoutine(Url("/status/200"), text);
    ASSERT_TRUE(routine.MoveNext());
    auto* op = std::get_if<AsyncOperationPtr>(&routine.Current());
    ASSERT_NE(op, nullptr);
    // Keeps a pointer of its own, so the wait does not depend on what the routine holds in
    // Current.
    AsyncOperationPtr waited = *op;
    ASSERT_TRUE(PumpUntil([&] { return waited->isDone(); }));
    EXPECT_FALSE(routine.MoveNext());
    EXPECT_EQ(text, "status 200");
}

} // namespace
} // namespace engine::testing
