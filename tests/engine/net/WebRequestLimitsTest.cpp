// The limits every request has by default: a body kept in memory is capped, and a server that
// stalls (before or during the answer) cannot keep a request pending for ever.
#include "engine/net/WebRequest.h"

#include <chrono>

#include "tests/engine/net/NetTestSupport.h"

namespace engine::testing {
namespace {

using Result = WebRequest::Result;

class WebRequestLimits : public WebPeerTest {};

TEST_F(WebRequestLimits, EveryRequestHasConnectAndLowSpeedTimeoutsAndAMemoryCap) {
    auto request = WebRequest::Get(Url("/bytes?n=10"));
    EXPECT_EQ(request->connectTimeout(), WebRequest::kDefaultConnectTimeout);
    EXPECT_EQ(request->lowSpeedTime(), WebRequest::kDefaultLowSpeedTime);
    EXPECT_GT(WebRequest::kDefaultConnectTimeout, 0);
    EXPECT_GT(WebRequest::kDefaultLowSpeedTime, 0);
    auto* buffer = request->downloadHandlerAs<BufferDownloadHandler>();
    ASSERT_NE(buffer, nullptr);
    EXPECT_EQ(buffer->maxBytes(), BufferDownloadHandler::kDefaultMaxBytes);
}

// Takes the default's full 15 s of real time; labelled "slow" (see CMakeLists.txt), so ctest
// starts it first and the rest run beside it.
TEST(WebRequestDefaultTimeout, AHangingHandshakeEndsInTheConnectTimeoutAfterTheDefault) {
    StuckListener stuck;
    auto request = WebRequest::Get("http://127.0.0.1:" + std::to_string(stuck.port()) + "/");
    const auto start = std::chrono::steady_clock::now();
    request->Send();
    ASSERT_TRUE(PumpUntilDone(request, WebRequest::kDefaultConnectTimeout + 30));
    const double waited =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_EQ(request->result(), Result::ConnectionError);
    EXPECT_EQ(request->error(),
              "Connect timeout: no connection to " + request->url() + " within 15 s");
    // A lower bound only: it tells the default from a shorter limit, whatever the load.
    EXPECT_GE(waited, WebRequest::kDefaultConnectTimeout - 0.5);
    EXPECT_EQ(WebRequestPump::InFlight(), 0u);
}

TEST_F(WebRequestLimits, ABodyPastTheMemoryCapFailsTheRequest) {
    struct Case {
        const char* path; // announced length, or none at all
    };
    for (const Case& c : {Case{"/bytes?n=3000000"}, Case{"/endless"}}) {
        SCOPED_TRACE(c.path);
        auto request = WebRequest::Get(Url(c.path));
        request->SetMaxBodyBytes(1 << 20);
        request->Send();
        ASSERT_TRUE(PumpUntilDone(request));
        EXPECT_EQ(request->result(), Result::DataProcessingError);
        EXPECT_NE(request->error().find("larger than the limit of 1048576 bytes"),
                  std::string::npos)
            << request->error();
        EXPECT_LE(request->data().size(), size_t(1) << 20);
    }
    auto fits = WebRequest::Get(Url("/bytes?n=1048576"));
    fits->SetMaxBodyBytes(1 << 20);
    fits->Send();
    ASSERT_TRUE(PumpUntilDone(fits));
    EXPECT_EQ(fits->result(), Result::Success) << fits->error();
    EXPECT_EQ(fits->data().size(), size_t(1) << 20);
}

TEST_F(WebRequestLimits, AServerThatStallsMidBodyEndsInALowSpeedTimeout) {
    auto request = WebRequest::Get(Url("/hold?id=stall&n=200000"));
    request->SetLowSpeedTimeout(1);
    request->Send();
    ASSERT_TRUE(PumpUntilDone(request));
    EXPECT_EQ(request->result(), Result::ConnectionError);
    EXPECT_NE(request->error().find("Low-speed timeout"), std::string::npos) << request->error();
    EXPECT_EQ(request->downloadedBytes(), 100000u);
    WebRequest::Get(Url("/release?id=stall"))->Send();
}

} // namespace
} // namespace engine::testing
