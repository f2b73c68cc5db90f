// DecodeAudio through libsndfile, reading from memory through its virtual I/O.
#include <sndfile.h>

#include <algorithm>
#include <cstring>

#include "engine/net/AudioDecoder.h"

namespace engine {
namespace {
// The user data behind the callbacks below: a view of the caller's bytes, not a copy, so they must
// outlive the open file. The callbacks keep position between 0 and the size.
struct MemoryFile {
    std::span<const uint8_t> bytes;
    sf_count_t position = 0;
};

sf_count_t Length(void* user) {
    return sf_count_t(static_cast<MemoryFile*>(user)->bytes.size());
}

// Treats any whence other than SEEK_CUR and SEEK_END as counting from the start, and clamps the
// result to the file. In 100 bytes, -10 from the end gives 90, and 150 from the start gives 100.
sf_count_t Seek(sf_count_t offset, int whence, void* user) {
    auto* f = static_cast<MemoryFile*>(user);
    sf_count_t base = whence == SEEK_CUR   ? f->position
                      : whence == SEEK_END ? sf_count_t(f->bytes.size())
                                           : 0;
    f->position = std::clamp<sf_count_t>(base + offset, 0, sf_count_t(f->bytes.size()));
    return f->position;
}

sf_count_t Read(void* out, sf_count_t count, void* user) {
    auto* f = static_cast<MemoryFile*>(user);
    // Cuts the request to what is left: asking for 30 bytes at position 90 of 100 copies 10, and
    // the next call returns 0, which libsndfile takes as the end of the file.
    sf_count_t n = std::min<sf_count_t>(count, sf_count_t(f->bytes.size()) - f->position);
    if (n <= 0) return 0;
    std::memcpy(out, f->bytes.data() + f->position, size_t(n));
    f->position += n;
    return n;
}

// Files are opened with SFM_READ only, so this just fills the slot in the callback table and
// reports nothing written.
sf_count_t Write(const void*, sf_count_t, void*) {
    return 0;
}

sf_count_t Tell(void* user) {
    return static_cast<MemoryFile*>(user)->position;
}

// A libsndfile format packs the container and the sample coding into one int, picked apart by
// masks. Ogg is a container that can hold other codecs, such as FLAC or Opus, so it also needs the
// Vorbis subtype to count.
AudioEncoding EncodingOf(int format) {
    switch (format & SF_FORMAT_TYPEMASK) {
    case SF_FORMAT_WAV:
    case SF_FORMAT_WAVEX:
        return AudioEncoding::Wav;
    case SF_FORMAT_OGG:
        return (format & SF_FORMAT_SUBMASK) == SF_FORMAT_VORBIS ? AudioEncoding::OggVorbis
                                                                : AudioEncoding::Unknown;
    case SF_FORMAT_MPEG:
        return AudioEncoding::Mpeg;
    default:
        return AudioEncoding::Unknown;
    }
}

// Looks at the sample coding alone, whatever the container. Compressed streams such as Vorbis and
// MPEG have no entry of their own and come out as Other.
AudioSampleFormat SampleFormatOf(int format) {
    switch (format & SF_FORMAT_SUBMASK) {
    case SF_FORMAT_PCM_U8:
    case SF_FORMAT_PCM_S8:
        return AudioSampleFormat::Pcm8;
    case SF_FORMAT_PCM_16:
        return AudioSampleFormat::Pcm16;
    case SF_FORMAT_PCM_24:
        return AudioSampleFormat::Pcm24;
    case SF_FORMAT_PCM_32:
        return AudioSampleFormat::Pcm32;
    case SF_FORMAT_FLOAT:
        return AudioSampleFormat::Float;
    case SF_FORMAT_ULAW:
        return AudioSampleFormat::ULaw;
    case SF_FORMAT_ALAW:
        return AudioSampleFormat::ALaw;
    case SF_FORMAT_IMA_ADPCM:
        return AudioSampleFormat::ImaAdpcm;
    case SF_FORMAT_MS_ADPCM:
        return AudioSampleFormat::MsAdpcm;
    default:
        return AudioSampleFormat::Other;
    }
}

// An open sound file reading from memory; closes itself.
class OpenedFile {
public:
    // libsndfile keeps the address of file_ and calls back through it until sf_close, which is why
    // the class cannot be copied. If opening fails, sf_ stays null and get() tells the caller.
    explicit OpenedFile(std::span<const uint8_t> bytes) : file_{bytes} {
        sf_ = sf_open_virtual(&io_, SFM_READ, &info_, &file_);
    }
    ~OpenedFile() {
        if (sf_) sf_close(sf_);
    }
    OpenedFile(const OpenedFile&) = delete;
    OpenedFile& operator=(const OpenedFile&) = delete;

    SNDFILE* get() const { return sf_; }
    const SF_INFO& info() const { return info_; }

private:
    MemoryFile file_;
    SF_VIRTUAL_IO io_{&Length, &Seek, &Read, &Write, &Tell};
    // Zeroed because libsndfile wants the format field to be 0 when opening a file to read; it
    // fills in the rest.
    SF_INFO info_{};
    SNDFILE* sf_ = nullptr;
};

// Refuse absurd headers before allocating for them: the bytes come from the network.
constexpr sf_count_t kMaxSamples = sf_count_t(1) << 28;
} // namespace

const char* AudioEncodingName(AudioEncoding encoding) {
    switch (encoding) {
    case AudioEncoding::Wav:
        return "WAV";
    case AudioEncoding::OggVorbis:
        return "Ogg Vorbis";
    case AudioEncoding::Mpeg:
        return "MPEG";
    default:
        return "unknown";
    }
}

// Opens the bytes, checks the header, then decodes to interleaved 16-bit samples. Failures after
// opening are gathered in error and settled by one test at the end, so error must be empty on
// entry: text left from an earlier call would turn a good decode into null.
std::shared_ptr<DecodedAudio> DecodeAudio(std::span<const uint8_t> bytes, AudioEncoding expected,
                                          std::string& error) {
    OpenedFile file(bytes);
    if (!file.get()) {
        error = std::string("cannot decode audio: ") + sf_strerror(nullptr);
        return nullptr;
    }
    const SF_INFO& info = file.info();
    auto audio = std::make_shared<DecodedAudio>();
    audio->encoding = EncodingOf(info.format);
    audio->channels = info.channels;
    audio->sampleRate = info.samplerate;
    if (audio->encoding == AudioEncoding::Unknown) {
        error = "cannot decode audio: not WAV, Ogg Vorbis or MPEG";
    } else if (expected != AudioEncoding::Unknown && audio->encoding != expected) {
        error = std::string("cannot decode audio: expected ") + AudioEncodingName(expected) +
                ", got " + AudioEncodingName(audio->encoding);
    } else if (info.channels <= 0 || info.samplerate <= 0 || info.frames < 0 ||
               info.frames * info.channels > kMaxSamples) {
        error = "cannot decode audio: bad header";
    } else {
        // Makes room for what the header promises. sf_readf_short counts in frames, not single
        // values, so the buffer needs frames times channels entries.
        audio->samples.resize(size_t(info.frames * info.channels));
        sf_count_t got = sf_readf_short(file.get(), audio->samples.data(), info.frames);
        // Shrinks to what was really decoded: if a stereo header promises 1000 frames and 600
        // arrive, 1200 values remain. A short read is accepted; getting nothing is an error unless
        // the header itself says zero frames.
        audio->samples.resize(size_t(std::max<sf_count_t>(got, 0) * info.channels));
        if (got <= 0 && info.frames > 0) error = "cannot decode audio: no samples";
    }
    if (!error.empty()) return nullptr;
    return audio;
}

// Relies on opening alone to parse the header, so no sample buffer is allocated. When opening
// fails, facts is left as it was.
bool ReadAudioFacts(std::span<const uint8_t> bytes, AudioFacts* facts, std::string& error) {
    OpenedFile file(bytes);
    if (!file.get()) {
        error = sf_strerror(nullptr);
        return false;
    }
    const SF_INFO& info = file.info();
    facts->encoding = EncodingOf(info.format);
    facts->sampleFormat = SampleFormatOf(info.format);
    facts->channels = info.channels;
    facts->sampleRate = info.samplerate;
    facts->frames = int64_t(info.frames);
    return true;
}

} // namespace engine
