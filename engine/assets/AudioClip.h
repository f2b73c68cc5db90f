#pragma once
// AudioClip: a sound as its file image (WAV or Ogg Vorbis), with the facts read from it. The
// audio device decodes the image when it plays; headless playback only needs the length.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Asset.h"

namespace engine {

class AudioClip : public Asset {
public:
    static constexpr const char* kKind = "AudioClip";
    const char* kind() const override { return kKind; }

    enum class Format { Wav, OggVorbis };

    // Reads a WAV or Ogg Vorbis file image; nullptr with ERROR set when it is neither or is
    // damaged.
    static std::shared_ptr<AudioClip> FromBytes(std::string name, std::string_view bytes,
                                                std::string* error = nullptr);
    static std::shared_ptr<AudioClip> FromFile(const std::string& path,
                                               std::string* error = nullptr);
    // A clip from interleaved samples in -1..1 (stored as 16-bit PCM WAV).
    static std::shared_ptr<AudioClip> FromSamples(std::string name,
                                                  const std::vector<float>& interleaved,
                                                  int channels, int frequency);

    Format format() const { return format_; }
    int channels() const { return channels_; }
    int frequency() const { return frequency_; }
    // Sample frames (one sample per channel each).
    int64_t samples() const { return samples_; }
    // Seconds.
    double length() const { return frequency_ > 0 ? double(samples_) / frequency_ : 0; }
    // The file image, for the audio device.
    const std::vector<uint8_t>& bytes() const { return bytes_; }

private:
    static std::shared_ptr<AudioClip> Read(std::string name, std::string_view bytes,
                                           std::string* error, const std::string* origin);
    Format format_ = Format::Wav;
    int channels_ = 0;
    int frequency_ = 0;
    int64_t samples_ = 0;
    std::vector<uint8_t> bytes_;
};

} // namespace engine
