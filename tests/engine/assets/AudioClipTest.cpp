/*
 * Checks that clips built from samples keep their facts through a trip over WAV bytes, and that
 * unusable data or a missing file gives null plus an error text. Tone supplies the samples, and
 * Bytes turns a clip's encoded bytes into the string that FromBytes and the file test work from.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>

#include "engine/assets/AudioClip.h"

using namespace engine;

namespace {
// FRAMES counts samples per channel, so stereo doubles the buffer. The ramp repeats after 100
// values and runs from -0.5 to 0.49, inside the -1 to 1 range.
std::vector<float> Tone(int frames, int channels) {
    std::vector<float> s(size_t(frames * channels));
    for (size_t i = 0; i < s.size(); ++i)
        s[i] = float(i % 100) / 100.0f - 0.5f;
    return s;
}
std::string Bytes(const AudioClip& c) {
    return std::string(c.bytes().begin(), c.bytes().end());
}
} // namespace

TEST(AudioClip, SamplesMakeAWavThatReadsBackWithTheSameFacts) {
    struct Case {
        int frames, channels, frequency;
        double length;
    };
    // Length is frames / frequency whatever the channel count: 12000 / 48000 = 0.25 s in stereo.
    // The zero-frame case must still make a WAV that reads back.
    for (Case c :
         std::vector<Case>{{22050, 1, 22050, 1.0}, {12000, 2, 48000, 0.25}, {0, 1, 8000, 0}}) {
        SCOPED_TRACE(c.frames);
        auto made =
            AudioClip::FromSamples("tone", Tone(c.frames, c.channels), c.channels, c.frequency);
        EXPECT_EQ(made->samples(), c.frames);
        EXPECT_DOUBLE_EQ(made->length(), c.length);
        std::string error;
        auto read = AudioClip::FromBytes("again", Bytes(*made), &error);
        ASSERT_TRUE(read) << error;
        EXPECT_EQ(read->format(), AudioClip::Format::Wav);
        EXPECT_EQ(read->channels(), c.channels);
        EXPECT_EQ(read->frequency(), c.frequency);
        EXPECT_EQ(read->samples(), c.frames);
        EXPECT_DOUBLE_EQ(read->length(), c.length);
    }
}

TEST(AudioClip, DamagedDataIsRefusedWithItsName) {
    std::string wav = Bytes(*AudioClip::FromSamples("t", Tone(1000, 1), 1, 8000));
    std::string noFormat = wav;
    // The RIFF header fills bytes 0 to 11, so offset 12 holds the first chunk's id.
    noFormat.replace(12, 4, "junk"); // the fmt chunk is gone
    struct Case {
        const char* label;
        std::string bytes;
    };
    std::vector<Case> cases = {
        {"empty", ""},
        {"text", "hello, this is not a sound"},
        {"header only", wav.substr(0, 12)},
        {"no format chunk", noFormat},
        {"ogg magic only", "OggS and nothing that follows makes sense"},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.label);
        std::string error;
        EXPECT_EQ(AudioClip::FromBytes("hit01", c.bytes, &error), nullptr);
        // rfind from position 0 can match only at the start, which makes this a prefix test.
        EXPECT_EQ(error.rfind("hit01: ", 0), 0u) << error;
    }
}

TEST(AudioClip, FromFileNamesTheClipAfterTheFileAndReportsThePath) {
    std::string path = std::string(TUOLUO_BINARY_DIR) + "/audio_clip_test_bg02.wav";
    {
        // The inner scope closes the stream, so the data is on disk before FromFile reads it.
        std::ofstream out(path, std::ios::binary);
        out << Bytes(*AudioClip::FromSamples("x", Tone(800, 1), 1, 8000));
    }
    std::string error;
    auto clip = AudioClip::FromFile(path, &error);
    ASSERT_TRUE(clip) << error;
    EXPECT_EQ(clip->name, "audio_clip_test_bg02");
    EXPECT_DOUBLE_EQ(clip->length(), 0.1);
    std::remove(path.c_str());
    EXPECT_EQ(AudioClip::FromFile(path, &error), nullptr);
    EXPECT_EQ(error, path + ": cannot open");
}
