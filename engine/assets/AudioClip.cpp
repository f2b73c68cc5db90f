#include "engine/assets/AudioClip.h"

#include <sndfile.h>
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <sstream>

namespace engine {

namespace {

bool Fail(std::string* error, std::string message) {
    if (error) *error = std::move(message);
    return false;
}

struct WavBytes {
    const std::vector<uint8_t>* bytes;
    sf_count_t at = 0;
};

sf_count_t WavLength(void* source) {
    return sf_count_t(static_cast<WavBytes*>(source)->bytes->size());
}

sf_count_t WavSeek(sf_count_t offset, int whence, void* source) {
    auto* f = static_cast<WavBytes*>(source);
    sf_count_t size = sf_count_t(f->bytes->size());
    sf_count_t base = whence == SEEK_CUR ? f->at : whence == SEEK_END ? size : 0;
    f->at = std::clamp<sf_count_t>(base + offset, 0, size);
    return f->at;
}

sf_count_t WavRead(void* out, sf_count_t count, void* source) {
    auto* f = static_cast<WavBytes*>(source);
    sf_count_t n = std::clamp<sf_count_t>(sf_count_t(f->bytes->size()) - f->at, 0, count);
    std::memcpy(out, f->bytes->data() + f->at, size_t(n));
    f->at += n;
    return n;
}

sf_count_t WavWrite(const void*, sf_count_t, void*) {
    return 0;
}

sf_count_t WavTell(void* source) {
    return static_cast<WavBytes*>(source)->at;
}

// The sample encodings the mixer's WAV reader plays: a clip that reads here also sounds.
bool MixerPlays(int format) {
    switch (format & SF_FORMAT_SUBMASK) {
    case SF_FORMAT_PCM_U8:
    case SF_FORMAT_PCM_S8:
    case SF_FORMAT_PCM_16:
    case SF_FORMAT_PCM_24:
    case SF_FORMAT_PCM_32:
    case SF_FORMAT_FLOAT:
    case SF_FORMAT_ULAW:
    case SF_FORMAT_ALAW:
    case SF_FORMAT_IMA_ADPCM:
    case SF_FORMAT_MS_ADPCM:
        return true;
    default:
        return false;
    }
}

// libsndfile reads the header and chunk layout (PCM, float, ADPCM, the extensible header)
// without decoding a sample, and needs no window library.
bool ReadWav(const std::vector<uint8_t>& bytes, int* channels, int* frequency, int64_t* frames,
             std::string* error) {
    WavBytes file{&bytes};
    SF_VIRTUAL_IO io{&WavLength, &WavSeek, &WavRead, &WavWrite, &WavTell};
    SF_INFO info{};
    SNDFILE* sf = sf_open_virtual(&io, SFM_READ, &info, &file);
    if (!sf) return Fail(error, std::string("bad WAV data: ") + sf_strerror(nullptr));
    sf_close(sf);
    int type = info.format & SF_FORMAT_TYPEMASK;
    if (type != SF_FORMAT_WAV && type != SF_FORMAT_WAVEX)
        return Fail(error, "bad WAV data: not a WAVE file");
    if (!MixerPlays(info.format)) return Fail(error, "bad WAV data: unsupported sample encoding");
    if (info.channels <= 0 || info.samplerate <= 0 || info.frames < 0)
        return Fail(error, "bad WAV data: no channels or rate");
    *channels = info.channels;
    *frequency = info.samplerate;
    *frames = int64_t(info.frames);
    return true;
}

struct MemoryFile {
    const std::vector<uint8_t>* bytes;
    size_t at = 0;
};

size_t MemRead(void* out, size_t size, size_t count, void* source) {
    auto* f = static_cast<MemoryFile*>(source);
    if (size == 0) return 0;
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
    ov_callbacks callbacks{MemRead, MemSeek, nullptr, MemTell};
    if (ov_open_callbacks(&file, &vf, nullptr, 0, callbacks) != 0)
        return Fail(error, "bad Ogg Vorbis data");
    vorbis_info* info = ov_info(&vf, -1);
    ogg_int64_t total = ov_pcm_total(&vf, -1);
    bool ok = info && info->channels > 0 && info->rate > 0 && total >= 0;
    if (ok) {
        *channels = info->channels;
        *frequency = int(info->rate);
        *frames = total;
    }
    ov_clear(&vf);
    return ok || Fail(error, "bad Ogg Vorbis data: no stream length");
}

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
    std::string name = path.substr(path.find_last_of('/') + 1);
    name = name.substr(0, name.find_last_of('.'));
    return Read(name, ss.str(), error, &path);
}

std::shared_ptr<AudioClip> AudioClip::FromSamples(std::string name,
                                                  const std::vector<float>& interleaved,
                                                  int channels, int frequency) {
    channels = std::max(1, channels);
    frequency = std::max(1, frequency);
    size_t frames = interleaved.size() / size_t(channels);
    uint32_t dataBytes = uint32_t(frames * size_t(channels) * 2);
    auto clip = std::make_shared<AudioClip>();
    clip->name = std::move(name);
    auto& out = clip->bytes_;
    out.reserve(44 + dataBytes);
    for (char c : std::string_view("RIFF"))
        out.push_back(uint8_t(c));
    Put32(out, 36 + dataBytes);
    for (char c : std::string_view("WAVEfmt "))
        out.push_back(uint8_t(c));
    Put32(out, 16);
    Put16(out, 1); // PCM
    Put16(out, uint32_t(channels));
    Put32(out, uint32_t(frequency));
    Put32(out, uint32_t(frequency * channels * 2));
    Put16(out, uint32_t(channels * 2));
    Put16(out, 16);
    for (char c : std::string_view("data"))
        out.push_back(uint8_t(c));
    Put32(out, dataBytes);
    for (size_t i = 0; i < frames * size_t(channels); ++i) {
        float s = std::clamp(interleaved[i], -1.0f, 1.0f);
        Put16(out, uint32_t(uint16_t(int16_t(std::lround(s * 32767)))));
    }
    clip->format_ = Format::Wav;
    clip->channels_ = channels;
    clip->frequency_ = frequency;
    clip->samples_ = int64_t(frames);
    return clip;
}

} // namespace engine
