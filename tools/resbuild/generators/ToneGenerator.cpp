// "tone": a sine tone as a 16-bit mono PCM WAV clip, with short fades so it does not click.
//   {"generator": "tone", "frequency": 440, "seconds": 0.25, "volume": 0.5, "sampleRate": 22050}
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "tools/resbuild/generators/Generators.h"
#include "tools/resbuild/generators/Synth.h"

namespace resbuild {

// Reads the settings over their defaults, rejects values out of range, then samples a sine wave
// into a synth::Buffer and hands its WAV bytes on as one AudioClip asset. On bad settings it fills
// error, returns false and adds nothing to out.
bool GenerateTone(const GeneratorInput& in, std::vector<GeneratedAsset>& out, std::string* error) {
    double frequency = 440, seconds = 0.25, volume = 0.5;
    int64_t rate = 22050;
    try {
        frequency = in.params.value("frequency", frequency);
        seconds = in.params.value("seconds", seconds);
        volume = in.params.value("volume", volume);
        rate = in.params.value("sampleRate", rate);
    } catch (const std::exception& e) {
        *error = std::string("bad tone settings: ") + e.what();
        return false;
    }
    // The ranges are written as negated tests so that a NaN, which fails every ordered comparison,
    // is rejected too.
    if (!(frequency > 0 && frequency < 20000) || !(seconds > 0 && seconds <= 60) ||
        !(volume >= 0 && volume <= 1) || rate < 8000 || rate > 96000) {
        *error = "tone settings out of range (frequency 0-20000 Hz, seconds 0-60, volume 0-1, "
                 "sampleRate 8000-96000)";
        return false;
    }
    synth::Buffer tone(seconds, int(rate));
    auto samples = uint32_t(tone.size());
    // Capped at half the clip so the two fades cannot overlap: at 22050 Hz a fade is 220 samples,
    // but a clip of 100 samples gets 50.
    uint32_t fade = std::min<uint32_t>(samples / 2, uint32_t(rate / 100)); // 10 ms
    for (uint32_t i = 0; i < samples; ++i) {
        double gain = volume;
        if (fade > 0 && i < fade) gain *= double(i) / fade;
        if (fade > 0 && samples - 1 - i < fade) gain *= double(samples - 1 - i) / fade;
        // The phase comes from the index, not from a running sum, so rounding errors do not build
        // up.
        tone.at(i) = std::sin(synth::kTwoPi * frequency * double(i) / double(rate)) * gain;
    }
    std::string wav = tone.Wav();
    out.push_back({in.stem,
                   in.stem + ".wav",
                   "AudioClip",
                   std::move(wav),
                   {{"frequency", frequency}, {"seconds", seconds}}});
    return true;
}

} // namespace resbuild
