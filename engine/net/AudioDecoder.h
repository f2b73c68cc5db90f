#pragma once
// Sound files decoded to 16-bit PCM, ready for the audio part to play.
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace engine {

// The encoding a caller expects; Unknown accepts any supported one.
enum class AudioEncoding : int32_t { Unknown = 0, Wav = 1, OggVorbis = 2, Mpeg = 3 };

struct DecodedAudio {
    AudioEncoding encoding = AudioEncoding::Unknown; // what the bytes turned out to be
    int channels = 0;
    int sampleRate = 0;
    // Interleaved samples: frames() * channels values.
    std::vector<int16_t> samples;

    size_t frames() const { return channels > 0 ? samples.size() / size_t(channels) : 0; }
    double lengthSeconds() const { return sampleRate > 0 ? double(frames()) / sampleRate : 0; }
};

// Decodes WAV, Ogg Vorbis or MPEG audio held in memory. When `expected` is not Unknown the
// bytes must be of that encoding. Null with `error` set on failure. Safe from any thread.
std::shared_ptr<DecodedAudio> DecodeAudio(std::span<const uint8_t> bytes, AudioEncoding expected,
                                          std::string& error);

const char* AudioEncodingName(AudioEncoding encoding);

// How the samples of a sound file are stored, as far as players need to know.
enum class AudioSampleFormat : int32_t {
    Other = 0,
    Pcm8,
    Pcm16,
    Pcm24,
    Pcm32,
    Float,
    ULaw,
    ALaw,
    ImaAdpcm,
    MsAdpcm,
};

// What a sound file's header says, read without decoding a sample.
struct AudioFacts {
    AudioEncoding encoding = AudioEncoding::Unknown;
    AudioSampleFormat sampleFormat = AudioSampleFormat::Other;
    int channels = 0;
    int sampleRate = 0;
    int64_t frames = 0;
};

// Reads the header of a sound file held in memory. False with `error` set when the bytes are
// no sound file this engine reads. Safe from any thread.
bool ReadAudioFacts(std::span<const uint8_t> bytes, AudioFacts* facts, std::string& error);

} // namespace engine
