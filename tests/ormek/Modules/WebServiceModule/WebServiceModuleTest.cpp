/*
 * Exercises the web service's requests end to end: plain gets, posts, file downloads, textures,
 * asset bundles, audio clips and uploads, each sent to a local peer, a plain file server or a port
 * that refuses connections. Callbacks write into locals of the test while the test ticks engine
 * frames, since nothing arrives without them. Most checks come after SettleNetwork, which runs
 * past the end of the last request so that a repeated or unwanted callback would be counted. The
 * last two tests build their own engine because they control which modules are started.
 */
#include "ormek/Modules/WebServiceModule/WebServiceModule.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/assets/AssetBundleWriter.h"
#include "engine/render/RgbaImage.h"
#include "ormek/Module_CoroutineComp.h"
#include "tests/ormek/Modules/WebServiceModule/WebTestSupport.h"

using namespace ormek;
using namespace ormektest;
using engine::WebRequest;
using Result = engine::WebRequest::Result;

namespace {

// What one callback saw of its finished request.
struct Seen {
    // A count rather than a flag, so that a callback made twice fails the test.
    int calls = 0;
    Result result = Result::InProgress;
    long code = 0;
    std::string error, text;
};

// Copies the fields out while the request is at hand, so a test need not keep it. The returned
// function holds a reference: SEEN must stay alive and in place until the request has finished or
// been aborted.
WebServiceModule::RequestBack Record(Seen& seen) {
    return [&seen](WebRequest& request) {
        ++seen.calls;
        seen.result = request.result();
        seen.code = request.responseCode();
        seen.error = request.error();
        seen.text = request.text();
    };
}

std::vector<uint8_t> Bytes(std::string_view text) {
    return std::vector<uint8_t>(text.begin(), text.end());
}

// Collects six bits per digit and emits a byte whenever eight or more are waiting. For "TQ==", T
// is 19 and Q is 16, so value is 19 * 64 + 16 = 1232 with 12 bits; shifting right by 4 gives 77,
// the letter M. The 4 bits left over are dropped.
std::string Base64Decode(const std::string& in) {
    static const std::string digits =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    int bits = 0, value = 0;
    for (char c : in) {
        auto at = digits.find(c);
        // Skips the '=' padding, along with line breaks or anything else outside the alphabet.
        if (at == std::string::npos) continue;
        value = value << 6 | int(at);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out.push_back(char((value >> bits) & 0xff));
        }
    }
    return out;
}

class WebServiceModuleTest : public ServicePeerTest {
protected:
    void SetUp() override {
        ServicePeerTest::SetUp();
        web = StartWithRoutines<WebServiceModule>(t);
        ASSERT_NE(web, nullptr);
    }

    engine::TestEngine t;
    WebServiceModule* web = nullptr;
};

} // namespace

TEST_F(WebServiceModuleTest, GetOfAFileFromAPlainFileServer) {
    auto dir = ScratchDir();
    WriteFile(dir / "VersionInfo.json", R"({"ResVersion":5})");
    engine::testing::PeerProcess files;
    ASSERT_TRUE(engine::testing::StartFileServer(files, dir.string()));
    Seen seen;
    web->Get(files.Url("/VersionInfo.json"), Record(seen));
    EXPECT_EQ(seen.calls, 0) << "the callback runs on a later frame";
    ASSERT_TRUE(TickUntil(t, [&] { return seen.calls > 0; }));
    // The wait above stops at the first callback; settling lets a second one show before the count
    // is checked.
    SettleNetwork(t);
    EXPECT_EQ(seen.calls, 1);
    EXPECT_EQ(seen.result, Result::Success);
    EXPECT_EQ(seen.code, 200);
    EXPECT_EQ(seen.error, "");
    EXPECT_EQ(seen.text, R"({"ResVersion":5})");
}

TEST_F(WebServiceModuleTest, EveryFailureOfARequestReachesItsCallbackOnce) {
    struct Case {
        std::string url;
        Result result;
    };
    // An answer with an error status is expected as ProtocolError. Addresses that cannot be
    // reached, and the /broken reply, are expected as ConnectionError.
    std::vector<Case> cases = {
        {RefusedUrl("/VersionInfo.json"), Result::ConnectionError},
        {"http://127.0.0.1:1/unreachable", Result::ConnectionError},
        {Url("/status/404"), Result::ProtocolError},
        {Url("/status/500"), Result::ProtocolError},
        {Url("/broken?n=100000&send=1000"), Result::ConnectionError},
    };
    // Sized before any request starts, because Record keeps references to the elements and growing
    // the vectors would invalidate them.
    std::vector<Seen> gets(cases.size()), files(cases.size());
    auto dir = ScratchDir();
    for (size_t i = 0; i < cases.size(); ++i) {
        // Both calls get the same address, so the in-memory and the to-file paths must report the
        // same result. All ten requests are started before the first wait.
        web->Get(cases[i].url, Record(gets[i]));
        web->DownloadFile(cases[i].url, (dir / ("file" + std::to_string(i))).string(),
                          Record(files[i]));
    }
    ASSERT_TRUE(SettleNetwork(t));
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].url);
        for (const Seen* seen : {&gets[i], &files[i]}) {
            EXPECT_EQ(seen->calls, 1);
            EXPECT_EQ(seen->result, cases[i].result);
            EXPECT_NE(seen->error, "");
        }
        // No file may remain at the target path, not even a partial one from the /broken reply.
        EXPECT_FALSE(fs::exists(dir / ("file" + std::to_string(i))));
    }
}

TEST_F(WebServiceModuleTest, PostOfBytesSendsTheJsonContentType) {
    Seen seen;
    // No content type is passed here, so the one checked below is what Post adds for a byte body.
    web->Post(Url("/echo"), Bytes(R"({"UserId":"u1"})"), Record(seen));
    ASSERT_TRUE(TickUntil(t, [&] { return seen.calls > 0; }));
    ASSERT_EQ(seen.result, Result::Success) << seen.error;
    // The echo carries the body as base64 inside JSON, so it has to be decoded before comparing.
    auto echo = nlohmann::json::parse(seen.text);
    EXPECT_EQ(echo["method"], "POST");
    EXPECT_EQ(echo["headers"]["Content-Type"], "application/json;charset=utf-8");
    EXPECT_EQ(Base64Decode(echo["body"]), R"({"UserId":"u1"})");
}

TEST_F(WebServiceModuleTest, MultipartPostArrivesAsSectionsTheServerParses) {
    // The file section holds a byte above 127 and a zero byte, so treating it as text or as a
    // zero-terminated string would damage it.
    std::vector<engine::MultipartFormSection> form = {
        engine::MultipartFormSection::Field("name", "Top Spinner"),
        engine::MultipartFormSection::File("head", {0x89, 'P', 'N', 'G', 0, 1, 2}, "head.png",
                                           "image/png"),
    };
    Seen seen;
    web->Post(Url("/echo"), std::move(form), Record(seen));
    ASSERT_TRUE(TickUntil(t, [&] { return seen.calls > 0; }));
    ASSERT_EQ(seen.result, Result::Success) << seen.error;
    auto parts = nlohmann::json::parse(seen.text)["parts"];
    ASSERT_EQ(parts.size(), 2u);
    EXPECT_EQ(parts[0]["name"], "name");
    // A plain field must arrive without a file name, which is what tells it apart from a file
    // section.
    EXPECT_TRUE(parts[0]["filename"].is_null());
    EXPECT_EQ(Base64Decode(parts[0]["data"]), "Top Spinner");
    EXPECT_EQ(parts[1]["name"], "head");
    EXPECT_EQ(parts[1]["filename"], "head.png");
    EXPECT_EQ(parts[1]["content_type"], "image/png");
    // The explicit length 7 is needed: built from the pointer alone, the string would end at the
    // zero byte after four characters.
    EXPECT_EQ(Base64Decode(parts[1]["data"]), std::string("\x89PNG\0\1\2", 7));
}

TEST_F(WebServiceModuleTest, DownloadFileStreamsTheBodyIntoTheFile) {
    // ScratchDir creates only the test's own folder, so "staging" and "game" do not exist yet and
    // the download has to create them.
    auto path = ScratchDir() / "staging" / "game" / "prefab.zyph";
    Seen seen;
    const size_t n = 3 * 1024 * 1024 + 17; // more than one poll's worth
    web->DownloadFile(Url("/bytes?n=" + std::to_string(n)), path.string(), Record(seen));
    ASSERT_TRUE(TickUntil(t, [&] { return seen.calls > 0; }));
    EXPECT_EQ(seen.result, Result::Success) << seen.error;
    EXPECT_EQ(seen.text, "") << "the body went to the file, not to memory";
    // The pattern repeats every 251 bytes, an odd length, so losing or repeating a block of a
    // power-of-two size shifts the bytes that follow and breaks the comparison.
    EXPECT_EQ(ReadFile(path), Pattern(n));
}

TEST_F(WebServiceModuleTest, AFailedDownloadLeavesTheOlderFileAlone) {
    auto path = ScratchDir() / "prefab.zyph";
    // The file exists before the download starts, so writing a partial body straight over it would
    // be noticed.
    WriteFile(path, "older copy");
    Seen seen;
    web->DownloadFile(Url("/broken?n=100000&send=5000"), path.string(), Record(seen));
    ASSERT_TRUE(TickUntil(t, [&] { return seen.calls > 0; }));
    EXPECT_EQ(seen.result, Result::ConnectionError);
    EXPECT_EQ(ReadFile(path), "older copy");
}

TEST_F(WebServiceModuleTest, GetTextureGivesAReadableTextureOrNothing) {
    auto dir = ScratchDir();
    // 2 x 2: red, green on the top row; blue, white below.
    engine::RgbaImage image(2, 2);
    const uint8_t colours[4][4] = {
        {255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}, {255, 255, 255, 255}};
    // Pixel i goes to column i % 2 and row i / 2, counted from the top: i = 2, blue, lands at (0,
    // 1), the lower left. The texture counts rows from the bottom, so the same pixel is read back
    // below at (0, 0).
    for (int i = 0; i < 4; ++i)
        std::copy(colours[i], colours[i] + 4, image.At(i % 2, i / 2));
    std::string error;
    ASSERT_TRUE(engine::SavePng(image, (dir / "head.png").string(), &error)) << error;
    // This file is served successfully but cannot be decoded, so it tests the decoding step rather
    // than the transfer.
    WriteFile(dir / "broken.png", "not a picture");
    engine::testing::PeerProcess files;
    ASSERT_TRUE(engine::testing::StartFileServer(files, dir.string()));

    struct Case {
        std::string url;
        bool picture;
    };
    std::vector<Case> cases = {{files.Url("/head.png"), true},
                               {Url("/status/404"), false},
                               {files.Url("/missing.png"), false},
                               {files.Url("/broken.png"), false},
                               {RefusedUrl("/head.png"), false}};
    std::vector<int> calls(cases.size(), 0);
    std::vector<std::shared_ptr<engine::Texture2D>> textures(cases.size());
    // The index is captured by value because the callbacks run after the loop has ended; the two
    // result vectors are captured by reference and already have their final size.
    for (size_t i = 0; i < cases.size(); ++i)
        web->GetTexture(cases[i].url, [&, i](std::shared_ptr<engine::Texture2D> texture) {
            ++calls[i];
            textures[i] = std::move(texture);
        });
    ASSERT_TRUE(SettleNetwork(t));
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].url);
        EXPECT_EQ(calls[i], 1);
        // A failure still calls back, with a null texture, so a caller can tell that the request
        // is over.
        EXPECT_EQ(textures[i] != nullptr, cases[i].picture);
    }
    auto& texture = textures[0];
    ASSERT_TRUE(texture);
    EXPECT_EQ(texture->width(), 2);
    EXPECT_EQ(texture->height(), 2);
    // The texture takes its name from the last part of the URL's path.
    EXPECT_EQ(texture->name, "head.png");
    // Textures keep the bottom row first.
    EXPECT_EQ(texture->GetPixel(0, 1), engine::Color(1, 0, 0, 1));
    EXPECT_EQ(texture->GetPixel(1, 1), engine::Color(0, 1, 0, 1));
    EXPECT_EQ(texture->GetPixel(0, 0), engine::Color(0, 0, 1, 1));
    EXPECT_EQ(texture->GetPixel(1, 0), engine::Color(1, 1, 1, 1));
}

TEST_F(WebServiceModuleTest, GetAssetBundleLoadsTheBundleWithoutAChecksum) {
    auto dir = ScratchDir();
    engine::AssetBundleWriter writer("remote/text");
    writer.Add("Greeting", "greeting.txt", "TextAsset", "hello");
    WriteFile(dir / "text.zyph", writer.Finish());
    // Only the first 20 bytes are kept, so the transfer succeeds and it is the loading of the
    // bundle that must fail.
    WriteFile(dir / "damaged.zyph", writer.Finish().substr(0, 20));
    engine::testing::PeerProcess files;
    ASSERT_TRUE(engine::testing::StartFileServer(files, dir.string()));

    std::vector<std::string> urls = {files.Url("/text.zyph"), files.Url("/damaged.zyph"),
                                     Url("/status/404"), RefusedUrl("/text.zyph")};
    std::vector<int> calls(urls.size(), 0);
    std::vector<std::shared_ptr<engine::AssetBundle>> bundles(urls.size());
    for (size_t i = 0; i < urls.size(); ++i)
        web->GetAssetBundle(urls[i], [&, i](std::shared_ptr<engine::AssetBundle> bundle) {
            ++calls[i];
            bundles[i] = std::move(bundle);
        });
    ASSERT_TRUE(SettleNetwork(t));
    // The damaged, missing and unreachable bundles also call back exactly once, each with null as
    // checked below.
    EXPECT_EQ(calls, std::vector<int>(urls.size(), 1));
    ASSERT_TRUE(bundles[0]);
    auto greeting = bundles[0]->LoadAsset<engine::TextAsset>("Greeting");
    ASSERT_TRUE(greeting);
    EXPECT_EQ(greeting->text, "hello");
    for (size_t i = 1; i < urls.size(); ++i)
        EXPECT_EQ(bundles[i], nullptr) << urls[i];
    bundles[0]->Unload(false);
}

TEST_F(WebServiceModuleTest, GetAudioClipCallsBackOnlyOnSuccess) {
    auto dir = ScratchDir();
    // Interleaved stereo: 8820 values make 4410 samples per channel, a tenth of a second at 44100
    // Hz. The values form a ramp from -0.5 to 0.49 that restarts every 100 entries.
    std::vector<float> samples(4410 * 2);
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = float(i % 100) / 100.0f - 0.5f;
    auto clip = engine::AudioClip::FromSamples("tone", samples, 2, 44100);
    WriteFile(dir / "tone.wav", std::string(clip->bytes().begin(), clip->bytes().end()));
    engine::testing::PeerProcess files;
    ASSERT_TRUE(engine::testing::StartFileServer(files, dir.string()));

    std::vector<std::shared_ptr<engine::AudioClip>> got;
    auto keep = [&](std::shared_ptr<engine::AudioClip> c) { got.push_back(std::move(c)); };
    web->GetAudioClip(files.Url("/tone.wav"), keep, engine::AudioEncoding::Wav);
    // The same valid WAV requested as Ogg Vorbis: the transfer works, but the data does not match
    // the encoding, so no clip may be delivered.
    web->GetAudioClip(files.Url("/tone.wav"), keep, engine::AudioEncoding::OggVorbis);
    web->GetAudioClip(Url("/status/404"), keep, engine::AudioEncoding::Wav);
    web->GetAudioClip(RefusedUrl("/tone.wav"), keep, engine::AudioEncoding::Wav);
    ASSERT_TRUE(SettleNetwork(t));
    // Four requests give one entry. Unlike GetTexture and GetAssetBundle, a failure here makes no
    // callback at all, not even with null, so a caller cannot wait on it to learn of one.
    ASSERT_EQ(got.size(), 1u);
    ASSERT_TRUE(got[0]);
    EXPECT_EQ(got[0]->channels(), 2);
    EXPECT_EQ(got[0]->frequency(), 44100);
    EXPECT_EQ(got[0]->samples(), 4410);
    EXPECT_EQ(got[0]->bytes(), clip->bytes()) << "the samples arrive unchanged";
}

TEST_F(WebServiceModuleTest, UploadByPutSendsTheBytesUnderTheContentType) {
    std::vector<int> results;
    auto keep = [&](bool ok) { results.push_back(ok ? 1 : 0); };
    web->UploadByPut(Url("/store/typed"), Bytes("head picture"), keep, "image/png");
    web->UploadByPut(Url("/store/plain"), Bytes("raw"), keep);
    ASSERT_TRUE(SettleNetwork(t));
    // Both entries are the same, so the check does not depend on which upload finishes first.
    EXPECT_EQ(results, (std::vector<int>{1, 1}));

    // Reads both uploads back from the peer. The plain one passed no content type, and "-" is what
    // the peer is expected to report for it.
    for (auto [key, body, type] :
         {std::tuple{"typed", "head picture", "image/png"}, std::tuple{"plain", "raw", "-"}}) {
        Seen seen;
        // The error field is borrowed here to carry the response header. The call count is raised
        // last, after the values that the wait below is for have been stored.
        web->Get(Url(std::string("/store/") + key), [&](WebRequest& request) {
            seen.text = request.text();
            seen.error = request.GetResponseHeader("X-Stored-Content-Type");
            ++seen.calls;
        });
        ASSERT_TRUE(TickUntil(t, [&] { return seen.calls > 0; }));
        EXPECT_EQ(seen.text, body);
        EXPECT_EQ(seen.error, type) << "content type the server got for " << key;
    }

    // Drops the two successes so that the list holds only the failures. Error statuses and a
    // refused connection must each report false instead of staying silent.
    results.clear();
    web->UploadByPut(Url("/status/500"), Bytes("x"), keep);
    web->UploadByPut(Url("/status/403"), Bytes("x"), keep);
    web->UploadByPut(RefusedUrl("/store/x"), Bytes("x"), keep);
    ASSERT_TRUE(SettleNetwork(t));
    EXPECT_EQ(results, (std::vector<int>{0, 0, 0}));
}

TEST_F(WebServiceModuleTest, AbsentCallbacksAreSkipped) {
    // Calling an empty std::function throws, so each path has to test its callback first. The
    // three requests cover a successful get, a failed texture and an upload.
    web->Get(Url("/status/200"), nullptr);
    web->GetTexture(Url("/status/404"), nullptr);
    web->UploadByPut(Url("/store/k"), Bytes("x"), nullptr);
    EXPECT_TRUE(SettleNetwork(t));
    EXPECT_EQ(t.log().Count(engine::LogLevel::Error), 0u);
}

TEST_F(WebServiceModuleTest, StoppingTheModulesRoutinesAbortsRequestsInFlight) {
    Seen seen;
    web->Get(Url("/hold?id=stopped&n=1000"), Record(seen));
    // Routines send their request a frame after they start, so stopping earlier would not test the
    // abort of a request already under way.
    ASSERT_TRUE(TickUntil(t, [] { return engine::WebRequestPump::InFlight() == 1; }));
    t.RunFrames(3);
    web->CoroutineComp->StopAllCoroutine();
    // The peer has not been told to release the reply yet, so the count can fall to zero only if
    // stopping the routine aborts the request.
    EXPECT_TRUE(TickUntil(
        t, [] { return engine::WebRequestPump::InFlight() == 0; }, 5));
    // Lets the peer finish the reply it was holding. Settling afterwards gives a late callback
    // time to appear before the count is checked.
    FetchText(Url("/release?id=stopped"));
    SettleNetwork(t);
    EXPECT_EQ(seen.calls, 0);
}

TEST(WebServiceModule, RequestsStillCallBackWithoutARoutineModule) {
    engine::TestEngine t;
    // Never starts (its routine component needs the routine module), but it exists.
    Manager_ManagerModel::Instance()->StartModule<WebServiceModule>();
    auto* web = WebServiceModule::Instance();
    ASSERT_NE(web, nullptr);
    Seen seen;
    // The request must be carried through without a running routine component, and its failure
    // must still be reported exactly once.
    web->Get(RefusedUrl("/x"), Record(seen));
    ASSERT_TRUE(TickUntil(t, [&] { return seen.calls > 0; }));
    SettleNetwork(t);
    EXPECT_EQ(seen.calls, 1);
    EXPECT_EQ(seen.result, Result::ConnectionError);
}

TEST(WebServiceModule, StartsByNameAfterTheRoutineModule) {
    engine::TestEngine t;
    auto* root = Manager_ManagerModel::Instance();
    // Started first because the web service's routine component depends on it; without it the
    // module would not reach the Start state checked below.
    root->StartModule<CoroutineModule>();
    ManagerContorBase<>* started = nullptr;
    root->StartModuleForName("ormek", "WebServiceModule",
                             [&](ManagerContorBase<>* module) { started = module; });
    t.RunFrames(2);
    ASSERT_NE(started, nullptr);
    // Starting by namespace and class name must yield the same object that Instance returns, not a
    // second module.
    EXPECT_EQ(started, WebServiceModule::Instance());
    EXPECT_EQ(started->State, ModelBaseState::Start);
    EXPECT_NE(WebServiceModule::Instance()->CoroutineComp, nullptr);
}
