/*
 * Checks downloads that go to disk instead of memory. The body is collected in a ".part" file
 * beside the target, and the target itself appears or is replaced only when the request succeeds.
 * The tests end a download in different ways (success, a cut connection, an error status, an
 * unwritable path, an abort) and then look at the result and at what is left on disk. Bodies
 * follow a known byte pattern, so content can be checked without a reference copy.
 */
#include "engine/net/FileDownloadHandler.h"

#include <fstream>
#include <iterator>

#include "tests/engine/net/NetTestSupport.h"

namespace engine::testing {
namespace {
using Result = WebRequest::Result;
namespace fs = std::filesystem;

std::vector<uint8_t> ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteAll(const fs::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

// Appends to the full name, so file.bin gives file.bin.part and not file.part. It must match the
// handler's own naming, or the checks that no partial file remains would pass without testing
// anything.
fs::path Partial(const fs::path& path) {
    return fs::path(path.string() + ".part");
}

class FileDownloadTest : public WebPeerTest {};

TEST_F(FileDownloadTest, BodyStreamsIntoTheFile) {
    auto dir = ScratchDir();
    auto local = dir / "local.bin";
    {
        // The inner scope closes the stream, so all 70000 bytes are on disk before the file URL is
        // read.
        std::ofstream out(local, std::ios::binary);
        for (size_t i = 0; i < 70000; ++i)
            out.put(char(PatternByte(i)));
    }
    struct Case {
        std::string url;
        size_t size;
    };
    const std::vector<Case> cases = {
        {Url("/bytes?n=3000000"), 3000000},
        {Url("/bytes?n=0"), 0},
        {WebRequest::FileUrl(local.string()), 70000},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        // The folders on the way are made as needed.
        auto path = dir / "made" / std::to_string(n++) / "file.bin";
        auto request = WebRequest::GetFile(c.url, path.string())->Send();
        ASSERT_TRUE(PumpUntilDone(request));
        EXPECT_EQ(request->result(), Result::Success) << request->error();
        EXPECT_EQ(request->downloadedBytes(), c.size);
        EXPECT_TRUE(request->data().empty()) << "a file download is not kept in memory";
        // Holds for the empty body too: a download of 0 bytes must still create its file.
        ASSERT_TRUE(fs::exists(path));
        auto bytes = ReadAll(path);
        EXPECT_EQ(bytes.size(), c.size);
        EXPECT_TRUE(IsPattern(bytes));
        EXPECT_FALSE(fs::exists(Partial(path)));
    }
}

TEST_F(FileDownloadTest, RetryOverwritesAHalfWrittenDownload) {
    auto dir = ScratchDir();
    auto path = dir / "bundle.zyph";
    WriteAll(path, std::string(50000, 'X'));          // an older, longer version
    WriteAll(Partial(path), std::string(90000, 'Y')); // left over from a crash

    auto cut = WebRequest::GetFile(Url("/broken?n=100000&send=40000"), path.string())->Send();
    ASSERT_TRUE(PumpUntilDone(cut));
    // The cut comes after part of the body has arrived, so the handler has to discard what it has
    // already received.
    EXPECT_EQ(cut->result(), Result::ConnectionError);
    EXPECT_NE(cut->error(), "");
    // The failed attempt leaves the file as it was and no partial file.
    EXPECT_EQ(ReadAll(path), std::vector<uint8_t>(50000, 'X'));
    EXPECT_FALSE(fs::exists(Partial(path)));

    auto retry = WebRequest::GetFile(Url("/bytes?n=1000"), path.string())->Send();
    ASSERT_TRUE(PumpUntilDone(retry));
    EXPECT_EQ(retry->result(), Result::Success) << retry->error();
    auto bytes = ReadAll(path);
    // The old file had 50000 bytes and the stale partial one 90000. Leftovers from either would
    // make the result longer than 1000.
    EXPECT_EQ(bytes.size(), 1000u);
    EXPECT_TRUE(IsPattern(bytes));
}

TEST_F(FileDownloadTest, ErrorStatusDoesNotTouchTheFile) {
    auto dir = ScratchDir();
    auto path = dir / "keep.txt";
    WriteAll(path, "keep");
    auto request = WebRequest::GetFile(Url("/status/404"), path.string())->Send();
    ASSERT_TRUE(PumpUntilDone(request));
    EXPECT_EQ(request->result(), Result::ProtocolError);
    EXPECT_EQ(request->responseCode(), 404);
    // The server's error answer must not end up in the target: only a successful status may
    // replace the file.
    EXPECT_EQ(ReadAll(path), std::vector<uint8_t>({'k', 'e', 'e', 'p'}));
    EXPECT_FALSE(fs::exists(Partial(path)));
}

TEST_F(FileDownloadTest, UnwritablePathIsADataProcessingError) {
    auto dir = ScratchDir();
    WriteAll(dir / "plain", "a file, not a folder");
    // The parent of this path is a plain file, so the folders on the way cannot be made and the
    // target cannot be opened.
    auto path = dir / "plain" / "inside.bin";
    int calls = 0;
    auto request = WebRequest::GetFile(Url("/bytes?n=5000"), path.string());
    request->OnCompleted([&](AsyncOperation&) { ++calls; });
    request->Send();
    ASSERT_TRUE(PumpUntilDone(request));
    // One more poll after the end, to show that completion is reported once and not again.
    WebRequestPump::Poll();
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(request->result(), Result::DataProcessingError);
    // The message has to name the path at fault.
    EXPECT_NE(request->error().find((dir / "plain").string()), std::string::npos)
        << request->error();
}

TEST_F(FileDownloadTest, AbortRemovesThePartialFile) {
    auto dir = ScratchDir();
    auto path = dir / "held.bin";
    auto request = WebRequest::GetFile(Url("/hold?id=f&n=400000"), path.string())->Send();
    // The peer holds back the rest after half of the 400000 bytes. Waiting for exactly 200000
    // therefore catches the download in the middle, whatever the timing.
    ASSERT_TRUE(PumpUntil([&] { return request->downloadedBytes() == 200000; }));
    // Proves that the partial file exists under this name, which gives the later check for its
    // absence a meaning.
    EXPECT_TRUE(fs::exists(Partial(path)));
    request->Abort();
    // There is no poll after Abort, so both the result and the clean-up must be in place when it
    // returns.
    EXPECT_EQ(request->result(), Result::ConnectionError);
    EXPECT_FALSE(fs::exists(Partial(path)));
    EXPECT_FALSE(fs::exists(path));
}

} // namespace
} // namespace engine::testing
