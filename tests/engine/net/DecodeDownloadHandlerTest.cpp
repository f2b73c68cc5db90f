/*
 * Downloads pictures, sounds and bundles from a local HTTP server and checks what each download
 * handler makes of the bytes. A test writes its fixtures into the served folder, requests them by
 * name, pumps until the request is done and then reads the decoded object from the handler.
 * Failures fall into two groups: a file the server does not have is a ProtocolError, while bytes
 * that arrive but cannot be used are a DataProcessingError. In both, the handler must return null
 * and the request must carry an error text.
 */
#include <SDL.h>
#include <SDL_image.h>
#include <sndfile.h>

#include <cmath>
#include <fstream>
#include <thread>

#include "engine/net/AssetBundleDownloadHandler.h"
#include "engine/net/AudioClipDownloadHandler.h"
#include "engine/net/TextureDownloadHandler.h"
#include "tests/engine/net/NetTestSupport.h"

namespace engine::testing {
namespace {
using Result = WebRequest::Result;
namespace fs = std::filesystem;

// Serves the test's own fixture folder with Python's file server.
class DecodeTest : public ::testing::Test {
protected:
    // The folder has to exist before the server starts on it. Fixtures can be added later, since
    // the server reads files when they are requested. A failed ASSERT here keeps the test body
    // from running.
    void SetUp() override {
        dir = ScratchDir();
        ASSERT_TRUE(StartFileServer(files, dir.string()));
    }
    void TearDown() override {
        // Requests are dropped before their server is killed, so none is left in the pump for the
        // next test.
        WebRequestPump::AbortAll();
        files.Stop();
    }
    std::string Url(const std::string& name) const { return files.Url("/" + name); }
    void Write(const std::string& name, const std::vector<uint8_t>& bytes) const {
        // The temporary stream closes at the end of this statement, so the file is complete before
        // any request asks for it.
        std::ofstream(dir / name, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
    WebRequestPtr Fetch(const std::string& url, std::unique_ptr<DownloadHandler> handler) {
        auto request = WebRequest::Get(url);
        request->SetDownloadHandler(std::move(handler));
        request->Send();
        // EXPECT rather than ASSERT, because a fatal assertion can only be used in a function that
        // returns void.
        EXPECT_TRUE(PumpUntilDone(request));
        return request;
    }

    fs::path dir;
    PeerProcess files;
};

// 32 x 24 picture: left half red, right half blue, the lowest 8 rows green, one white pixel at
// (0, 0). The areas line up with JPEG's 16-pixel blocks so that they survive compression.
constexpr int kW = 32, kH = 24;
struct Rgba {
    uint8_t r, g, b, a;
};
// The one definition of the picture, used both to draw it and to check the decoded pixels. The
// order of the tests matters: the white corner comes first, and the green rows win over the left
// and right halves. So (20, 18) is green and (20, 3) is blue.
Rgba Expected(int x, int y) {
    if (x == 0 && y == 0) return {255, 255, 255, 255};
    if (y >= 16) return {0, 255, 0, 255};
    return x < 16 ? Rgba{255, 0, 0, 255} : Rgba{0, 0, 255, 255};
}
// Pixels a lossy codec may blend with a neighbouring area.
bool NearAnEdge(int x, int y) {
    // Covers two pixels on either side of an edge: for 16 that is 14 to 17. The white pixel gets a
    // 3 x 3 corner of its own.
    auto near = [](int v, int edge) { return v >= edge - 2 && v <= edge + 1; };
    return (x < 3 && y < 3) || near(x, 16) || near(y, 16);
}

void SavePicture(const fs::path& png, const fs::path& jpg) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, kW, kH, 32, SDL_PIXELFORMAT_RGBA32);
    ASSERT_NE(s, nullptr);
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            Rgba c = Expected(x, y);
            // Rows are located by the surface's pitch, which may be larger than 32 * 4 bytes.
            // RGBA32 means the bytes lie in memory as r, g, b, a on either byte order, so they can
            // be written one by one.
            auto* p = static_cast<uint8_t*>(s->pixels) + y * s->pitch + x * 4;
            p[0] = c.r, p[1] = c.g, p[2] = c.b, p[3] = c.a;
        }
    ASSERT_EQ(IMG_SavePNG(s, png.c_str()), 0) << IMG_GetError();
    ASSERT_EQ(IMG_SaveJPG(s, jpg.c_str(), 100), 0) << IMG_GetError();
    SDL_FreeSurface(s);
}

TEST_F(DecodeTest, TexturesDecodeFromPngAndJpeg) {
    SavePicture(dir / "head.png", dir / "head.jpg");
    struct Case {
        std::string name;
        int tolerance; // JPEG is lossy and blurs the edges
        bool checkEdges;
    };
    // PNG is lossless, so it must match exactly, edges included. JPEG gets a tolerance of 40 per
    // channel and only the flat areas are compared.
    for (const Case& c : {Case{"head.png", 0, true}, Case{"head.jpg", 40, false}}) {
        SCOPED_TRACE(c.name);
        auto request = WebRequest::GetTexture(Url(c.name))->Send();
        ASSERT_TRUE(PumpUntilDone(request));
        EXPECT_EQ(request->result(), Result::Success) << request->error();
        auto image = request->downloadHandlerAs<TextureDownloadHandler>()->texture();
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(image->width, kW);
        EXPECT_EQ(image->height, kH);
        // Fatal on a mismatch, because the loop below indexes the buffer: 32 * 24 * 4 = 3072
        // bytes.
        ASSERT_EQ(image->rgba.size(), size_t(kW * kH * 4));
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x) {
                if (NearAnEdge(x, y) && !c.checkEdges) continue;
                Rgba want = Expected(x, y);
                // Decoded rows are packed without padding, top row first: pixel (1, 2) starts at
                // byte (2 * 32 + 1) * 4 = 260.
                const uint8_t* got = &image->rgba[size_t(y * kW + x) * 4];
                SCOPED_TRACE(std::to_string(x) + "," + std::to_string(y));
                EXPECT_NEAR(got[0], want.r, c.tolerance);
                EXPECT_NEAR(got[1], want.g, c.tolerance);
                EXPECT_NEAR(got[2], want.b, c.tolerance);
                // Alpha is compared exactly even for JPEG, which stores none: the decoder has to
                // fill in 255.
                EXPECT_EQ(got[3], want.a);
            }
    }
}

TEST_F(DecodeTest, TextureIsNothingOnFailure) {
    SavePicture(dir / "whole.png", dir / "whole.jpg");
    std::ifstream in(dir / "whole.png", std::ios::binary);
    std::vector<uint8_t> png(std::istreambuf_iterator<char>(in), {});
    // The PNG signature and header chunk take 33 bytes, so 40 bytes keep a valid start but lose
    // the pixel data. This tests a decoder that recognises the format and then runs out of input.
    Write("cut.png", std::vector<uint8_t>(png.begin(), png.begin() + 40));
    Write("notes.txt", {'h', 'e', 'l', 'l', 'o'});
    struct Case {
        std::string name;
        Result result;
    };
    for (const Case& c :
         {Case{"missing.png", Result::ProtocolError}, Case{"cut.png", Result::DataProcessingError},
          Case{"notes.txt", Result::DataProcessingError}}) {
        SCOPED_TRACE(c.name);
        auto request = WebRequest::GetTexture(Url(c.name))->Send();
        ASSERT_TRUE(PumpUntilDone(request));
        EXPECT_EQ(request->result(), c.result) << WebRequestResultName(request->result());
        EXPECT_NE(request->error(), "");
        EXPECT_EQ(request->downloadHandlerAs<TextureDownloadHandler>()->texture(), nullptr);
    }
}

// Builds a 16-bit mono PCM file in memory: a 44-byte header, then the samples. With the samples
// known exactly, the decoded clip can be compared value by value.
std::vector<uint8_t> MonoWav(const std::vector<int16_t>& samples, int rate) {
    std::vector<uint8_t> out;
    // WAV numbers are little-endian, so the lowest byte goes first: 1636 (0x664) becomes 64 06 00
    // 00.
    auto u32 = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i)
            out.push_back(uint8_t(v >> (8 * i)));
    };
    auto u16 = [&](uint16_t v) {
        out.push_back(uint8_t(v));
        out.push_back(uint8_t(v >> 8));
    };
    auto tag = [&](const char* t) {
        for (int i = 0; i < 4; ++i)
            out.push_back(uint8_t(t[i]));
    };
    uint32_t dataBytes = uint32_t(samples.size() * 2);
    // The RIFF size counts everything after its own 8 bytes: 36 bytes of header plus the data. For
    // 800 samples the data is 1600 bytes and the size field 1636.
    tag("RIFF"), u32(36 + dataBytes), tag("WAVE");
    // Format 1 is PCM, followed by one channel, the rate, the bytes per second (8000 * 2 = 16000),
    // 2 bytes per frame and 16 bits per sample.
    tag("fmt "), u32(16), u16(1), u16(1), u32(uint32_t(rate)), u32(uint32_t(rate * 2)), u16(2),
        u16(16);
    tag("data"), u32(dataBytes);
    for (int16_t s : samples)
        u16(uint16_t(s));
    return out;
}

void SaveOgg(const fs::path& path, int frames, int rate) {
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = 2;
    info.format = SF_FORMAT_OGG | SF_FORMAT_VORBIS;
    SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
    ASSERT_NE(f, nullptr) << sf_strerror(nullptr);
    // Stereo samples are interleaved, so the buffer holds two floats per frame. The same sine goes
    // to both channels.
    std::vector<float> pcm(size_t(frames) * 2);
    for (int i = 0; i < frames; ++i)
        pcm[size_t(i) * 2] = pcm[size_t(i) * 2 + 1] = 0.5f * std::sin(float(i) * 0.05f);
    // This call counts frames, not single samples, so it takes `frames` and not the size of the
    // buffer.
    sf_writef_float(f, pcm.data(), frames);
    sf_close(f);
}

TEST_F(DecodeTest, AudioClipsDecodeByEncoding) {
    std::vector<int16_t> samples;
    // A ramp from -12000 to 799 * 37 - 12000 = 17563. It stays within 16 bits and crosses zero, so
    // mistakes in sign or byte order show up.
    for (int i = 0; i < 800; ++i)
        samples.push_back(int16_t(i * 37 - 12000));
    Write("beep.wav", MonoWav(samples, 8000));
    SaveOgg(dir / "music.ogg", 4410, 44100);
    Write("junk.wav", {'R', 'I', 'F', 'F', 1, 2, 3});

    struct Case {
        std::string name;
        AudioEncoding expected;
        Result result;
        int channels, rate;
        size_t frames;
    };
    // Unknown lets the handler find the format itself, whereas a stated encoding is binding: a
    // good Ogg file requested as WAV fails. The zeros in the failing rows are not compared, as the
    // loop moves on before reaching them.
    const std::vector<Case> cases = {
        {"beep.wav", AudioEncoding::Wav, Result::Success, 1, 8000, 800},
        {"beep.wav", AudioEncoding::Unknown, Result::Success, 1, 8000, 800},
        {"music.ogg", AudioEncoding::OggVorbis, Result::Success, 2, 44100, 4410},
        {"music.ogg", AudioEncoding::Wav, Result::DataProcessingError, 0, 0, 0},
        {"junk.wav", AudioEncoding::Wav, Result::DataProcessingError, 0, 0, 0},
        {"none.wav", AudioEncoding::Wav, Result::ProtocolError, 0, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name + " as " + AudioEncodingName(c.expected));
        auto request = Fetch(Url(c.name), std::make_unique<AudioClipDownloadHandler>(c.expected));
        EXPECT_EQ(request->result(), c.result) << request->error();
        auto clip = request->downloadHandlerAs<AudioClipDownloadHandler>()->audioClip();
        if (c.result != Result::Success) {
            EXPECT_EQ(clip, nullptr);
            EXPECT_NE(request->error(), "");
            continue;
        }
        ASSERT_NE(clip, nullptr);
        EXPECT_EQ(clip->channels, c.channels);
        EXPECT_EQ(clip->sampleRate, c.rate);
        // Frames count once per moment in time, not per channel: the stereo file has 4410 although
        // it holds 8820 samples.
        EXPECT_EQ(clip->frames(), c.frames);
        // Only the WAV is compared sample by sample, because Vorbis is lossy.
        if (c.name == "beep.wav") {
            EXPECT_EQ(clip->samples, samples);
        }
    }
}

// A stand-in for the asset part's bundle: "ZYPH" then a name.
struct FakeBundle {
    std::string name;
};

TEST_F(DecodeTest, BundlesAreCheckedAndLoaded) {
    std::vector<uint8_t> bytes = {'Z', 'Y', 'P', 'H', 'u', 'i'};
    Write("ui.zyph", bytes);
    Write("bad.zyph", {'N', 'O', 'P', 'E'});
    // The checksum covers the whole file, the leading "ZYPH" included.
    const uint32_t crc = Crc32(bytes);
    std::thread::id loadedOn;
    // Notes the thread it runs on and reports failure by a null result with `error` set. That text
    // is expected to reach the request's own error.
    auto loader = [&](std::vector<uint8_t> in, std::string& error) -> std::shared_ptr<FakeBundle> {
        loadedOn = std::this_thread::get_id();
        // The size is tested first, since begin() + 4 would run past the end of a shorter input.
        if (in.size() < 4 || std::string(in.begin(), in.begin() + 4) != "ZYPH") {
            error = "not a bundle";
            return nullptr;
        }
        return std::make_shared<FakeBundle>(FakeBundle{std::string(in.begin() + 4, in.end())});
    };
    using Handler = AssetBundleDownloadHandler<FakeBundle>;
    struct Case {
        std::string name;
        uint32_t crc;
        Result result;
        std::string error;
    };
    // Flipping one bit of the right checksum is enough to make the good bundle fail, and the
    // mismatch is reported in place of any loader error.
    const std::vector<Case> cases = {
        {"ui.zyph", Handler::kNoCrcCheck, Result::Success, ""},
        {"ui.zyph", crc, Result::Success, ""},
        {"ui.zyph", crc ^ 1, Result::DataProcessingError, "bundle CRC mismatch"},
        {"bad.zyph", Handler::kNoCrcCheck, Result::DataProcessingError, "not a bundle"},
        {"gone.zyph", Handler::kNoCrcCheck, Result::ProtocolError, "404"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name + " crc " + std::to_string(c.crc));
        auto request = Fetch(Url(c.name), std::make_unique<Handler>(loader, c.crc));
        EXPECT_EQ(request->result(), c.result) << request->error();
        // The expected text needs to be only a part of the message, as with "404".
        EXPECT_NE(request->error().find(c.error), std::string::npos) << request->error();
        auto bundle = request->downloadHandlerAs<Handler>()->assetBundle();
        if (c.result == Result::Success) {
            ASSERT_NE(bundle, nullptr);
            EXPECT_EQ(bundle->name, "ui");
            // The test's own thread polls the pump, so it plays the main thread here.
            EXPECT_EQ(loadedOn, std::this_thread::get_id()) << "bundles load on the main thread";
        } else {
            EXPECT_EQ(bundle, nullptr);
        }
    }
}

TEST_F(DecodeTest, Crc32MatchesTheStandardCheckValue) {
    const std::string check = "123456789";
    // size() leaves out the string's closing zero byte, which would change the checksum.
    EXPECT_EQ(Crc32({reinterpret_cast<const uint8_t*>(check.data()), check.size()}), 0xCBF43926u);
    EXPECT_EQ(Crc32({}), 0u);
}

} // namespace
} // namespace engine::testing
