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

} // namespace engine
