/*
 * Builds clips from WAV or Ogg Vorbis file images, or from raw float samples. FromBytes and
 * FromFile both end in Read, which copies the image into the clip, picks the container by its
 * leading bytes and lets ReadWav or ReadVorbis collect the channel count, rate and frame count. A
 * reader that fails leaves its reason in the caller's string, and Read puts the path or clip name
 * in front before returning null. FromSamples bypasses the readers: it writes the WAV image itself
 * and sets the same facts directly.
 */
#include "engine/assets/AudioClip.h"

#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <sstream>

#include "engine/net/AudioDecoder.h"

namespace engine {

namespace {

// Returns false so a reader can report and leave in one statement; with a null ERROR the message
// is dropped.
bool Fail(std::string* error, std::string message) {
    if (error) *error = std::move(message);
    return false;
}

// The sample encodings the mixer's WAV reader plays: a clip that reads here also sounds.
bool MixerPlays(AudioSampleFormat format) {
    return format != AudioSampleFormat::Other;
}

// libsndfile reads the header and chunk layout (PCM, float, ADPCM, the extensible header)
// without decoding a sample, and needs no window library.
bool ReadWav(const std::vector<uint8_t>& bytes, int* channels, int* frequency, int64_t* frames,
             std::string* error) {
    AudioFacts facts;
    std::string why;
    if (!ReadAudioFacts(bytes, &facts, why)) return Fail(error, "bad WAV data: " + why);
    if (facts.encoding != AudioEncoding::Wav) return Fail(error, "bad WAV data: not a WAVE file");
    if (!MixerPlays(facts.sampleFormat))
        return Fail(error, "bad WAV data: unsupported sample encoding");
    // The outputs are written only after these checks, so a rejected image leaves the caller's
    // values as they were.
    if (facts.channels <= 0 || facts.sampleRate <= 0 || facts.frames < 0)
        return Fail(error, "bad WAV data: no channels or rate");
    *channels = facts.channels;
    *frequency = facts.sampleRate;
    *frames = facts.frames;
    return true;
}

// Read cursor behind the vorbisfile callbacks. It borrows the bytes, which must outlive it
// unchanged. MemRead and MemSeek keep the position within 0..size, so the subtraction in MemRead
// cannot wrap.
struct MemoryFile {
    const std::vector<uint8_t>* bytes;
    size_t at = 0;
};

size_t MemRead(void* out, size_t size, size_t count, void* source) {
    auto* f = static_cast<MemoryFile*>(source);
    if (size == 0) return 0;
    // Whole items only, as with fread: 10 bytes left, size 4 and count 5 give n = 2, and the
    // cursor moves by 8.
    size_t n = std::min(count, (f->bytes->size() - f->at) / size);
    std::memcpy(out, f->bytes->data() + f->at, n * size);
    f->at += n * size;
    return n;
}

int MemSeek(void* source, ogg_int64_t offset, int whence) {
    auto* f = static_cast<MemoryFile*>(source);
    int64_t base = whence == SEEK_SET   ? 0
                   : whence == SEEK_CUR ? int64_t(f->at)
                                        : int64_t(f->bytes->size());
    int64_t to = base + offset;
    // Landing exactly on the end is allowed, since vorbisfile seeks there to find the stream's
    // length. A refused seek leaves the cursor in place.
    if (to < 0 || to > int64_t(f->bytes->size())) return -1;
    f->at = size_t(to);
    return 0;
}

long MemTell(void* source) {
    return long(static_cast<MemoryFile*>(source)->at);
}

bool ReadVorbis(const std::vector<uint8_t>& bytes, int* channels, int* frequency, int64_t* frames,
                std::string* error) {
    MemoryFile file{&bytes};
    OggVorbis_File vf;
    // No close callback: the bytes belong to the caller, so ov_clear has nothing to close.
    ov_callbacks callbacks{MemRead, MemSeek, nullptr, MemTell};
    if (ov_open_callbacks(&file, &vf, nullptr, 0, callbacks) != 0)
        return Fail(error, "bad Ogg Vorbis data");
    vorbis_info* info = ov_info(&vf, -1);
    // Link -1 asks for the total of the whole file; a negative result is an error code, not a
    // length.
    ogg_int64_t total = ov_pcm_total(&vf, -1);
    bool ok = info && info->channels > 0 && info->rate > 0 && total >= 0;
    if (ok) {
        *channels = info->channels;
        *frequency = int(info->rate);
        *frames = total;
    }
    // INFO points into storage that this call frees, so the facts are copied out first.
    ov_clear(&vf);
    return ok || Fail(error, "bad Ogg Vorbis data: no stream length");
}

// Low byte first whatever the host's byte order, as WAV needs: 0x1234 is appended as 34 12. Higher
// bits are dropped.
void Put16(std::vector<uint8_t>& out, uint32_t v) {
    out.push_back(uint8_t(v));
    out.push_back(uint8_t(v >> 8));
}
void Put32(std::vector<uint8_t>& out, uint32_t v) {
    Put16(out, v & 0xFFFF);
    Put16(out, v >> 16);
}

} // namespace

std::shared_ptr<AudioClip> AudioClip::FromBytes(std::string name, std::string_view data,
                                                std::string* error) {
    return Read(std::move(name), data, error, nullptr);
}

std::shared_ptr<AudioClip> AudioClip::Read(std::string name, std::string_view data,
                                           std::string* error, const std::string* origin) {
    auto clip = std::make_shared<AudioClip>();
    clip->name = std::move(name);
    clip->bytes_.assign(data.begin(), data.end());
    const auto& b = clip->bytes_;
    bool ok;
    // The length test comes first so that both compares stay inside the image; bytes 4 to 7 hold
    // the RIFF size and are not looked at here.
    if (b.size() >= 12 && std::memcmp(b.data(), "RIFF", 4) == 0 &&
        std::memcmp(b.data() + 8, "WAVE", 4) == 0) {
        clip->format_ = Format::Wav;
        ok = ReadWav(b, &clip->channels_, &clip->frequency_, &clip->samples_, error);
    } else if (b.size() >= 4 && std::memcmp(b.data(), "OggS", 4) == 0) {
        clip->format_ = Format::OggVorbis;
        ok = ReadVorbis(b, &clip->channels_, &clip->frequency_, &clip->samples_, error);
    } else {
        ok = Fail(error, "not a WAV or Ogg Vorbis file");
    }
    if (!ok) {
        // Uses the clip's name because the parameter has been moved from by now.
        if (error) *error = (origin ? *origin : clip->name) + ": " + *error;
        return nullptr;
    }
    return clip;
}

std::shared_ptr<AudioClip> AudioClip::FromFile(const std::string& path, std::string* error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        if (error) *error = path + ": cannot open";
        return nullptr;
    }
    std::ostringstream ss;
    ss << in.rdbuf();
    // Without a slash, npos + 1 wraps to 0 and the whole path is kept. Only the last extension
    // goes: "sfx/hit.loud.wav" becomes "hit.loud".
    std::string name = path.substr(path.find_last_of('/') + 1);
    name = name.substr(0, name.find_last_of('.'));
    return Read(name, ss.str(), error, &path);
}

std::shared_ptr<AudioClip> AudioClip::FromSamples(std::string name,
                                                  const std::vector<float>& interleaved,
                                                  int channels, int frequency) {
    channels = std::max(1, channels);
    frequency = std::max(1, frequency);
    // An incomplete last frame is dropped: 7 stereo samples give 3 frames and 12 data bytes.
    size_t frames = interleaved.size() / size_t(channels);
    uint32_t dataBytes = uint32_t(frames * size_t(channels) * 2);
    auto clip = std::make_shared<AudioClip>();
    clip->name = std::move(name);
    auto& out = clip->bytes_;
    out.reserve(44 + dataBytes);
    for (char c : std::string_view("RIFF"))
        out.push_back(uint8_t(c));
    // Counts everything after this field: 4 bytes of "WAVE", 24 of format chunk and 8 of data
    // chunk header, then the samples.
    Put32(out, 36 + dataBytes);
    for (char c : std::string_view("WAVEfmt "))
        out.push_back(uint8_t(c));
    Put32(out, 16);
    Put16(out, 1); // PCM
    Put16(out, uint32_t(channels));
    Put32(out, uint32_t(frequency));
    // Bytes per second, followed by bytes per frame: 44100 Hz stereo gives 176400 and 4.
    Put32(out, uint32_t(frequency * channels * 2));
    Put16(out, uint32_t(channels * 2));
    Put16(out, 16);
    for (char c : std::string_view("data"))
        out.push_back(uint8_t(c));
    Put32(out, dataBytes);
    for (size_t i = 0; i < frames * size_t(channels); ++i) {
        float s = std::clamp(interleaved[i], -1.0f, 1.0f);
        // The clamp keeps the product inside int16_t; 1.5 would otherwise become 49151. The cast
        // to uint16_t keeps the bit pattern of negative values, so -1 becomes -32767 and is stored
        // as 0x8001.
        Put16(out, uint32_t(uint16_t(int16_t(std::lround(s * 32767)))));
    }
    clip->format_ = Format::Wav;
    clip->channels_ = channels;
    clip->frequency_ = frequency;
    clip->samples_ = int64_t(frames);
    return clip;
}

} // namespace engine
