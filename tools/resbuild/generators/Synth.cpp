/*
 * Scales and fades sound samples in place, then packs them as a mono 16-bit WAV held in a string.
 */
#include "tools/resbuild/generators/Synth.h"

#include <algorithm>

namespace resbuild::synth {

namespace {
void Put(std::string& out, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i)
        out.push_back(char((value >> (8 * i)) & 0xff));
}
} // namespace

void Buffer::Normalise(double peak) {
    double top = 0;
    for (double v : data_)
        top = std::max(top, std::abs(v));
    // Leaves silence alone, since dividing by a zero peak would spoil the samples.
    if (top <= 0) return;
    for (double& v : data_)
        v *= peak / top;
}

void Buffer::Fade(double seconds) {
    // Capped at half the buffer, so the two ramps never overlap.
    size_t n = std::min(data_.size() / 2, size_t(seconds * rate_));
    for (size_t i = 0; i < n; ++i) {
        double g = double(i) / double(n);
        data_[i] *= g;
        data_[data_.size() - 1 - i] *= g;
    }
}

std::string Buffer::Wav() const {
    std::string pcm;
    pcm.reserve(data_.size() * 2);
    for (double v : data_) {
        auto s = int16_t(std::lround(std::clamp(v, -1.0, 1.0) * 32767.0));
        Put(pcm, uint16_t(s), 2);
    }
    std::string wav = "RIFF";
    // Counts the bytes after this field: 4 for "WAVE", 24 for the format chunk, 8 for the data
    // header, then the samples.
    Put(wav, uint32_t(36 + pcm.size()), 4);
    wav += "WAVEfmt ";
    Put(wav, 16, 4);
    Put(wav, 1, 2); // PCM
    Put(wav, 1, 2); // mono
    Put(wav, uint32_t(rate_), 4);
    Put(wav, uint32_t(rate_ * 2), 4);
    Put(wav, 2, 2);
    Put(wav, 16, 2);
    wav += "data";
    Put(wav, uint32_t(pcm.size()), 4);
    wav += pcm;
    return wav;
}

} // namespace resbuild::synth
