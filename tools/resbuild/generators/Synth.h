#pragma once
// A small offline synthesiser for the sound generators: oscillators, a noise source,
// one-pole filters, a mixing buffer and 16-bit PCM WAV output. Everything is deterministic.
#include <cmath>
#include <cstdint>
#include <numbers>
#include <string>
#include <vector>

namespace resbuild::synth {

constexpr double kTwoPi = 2 * std::numbers::pi;

// Linear congruential noise: the same sequence on every machine.
class Noise {
public:
    explicit Noise(uint32_t seed) : state_(seed * 2654435761u + 1) {}
    double Next() { // -1..1
        state_ = state_ * 1664525u + 1013904223u;
        return double(state_ >> 8) / double(1u << 23) - 1.0;
    }

private:
    uint32_t state_;
};

// One-pole low-pass; High() gives the complementary high-pass.
class OnePole {
public:
    OnePole(double cutoff, double rate) { Set(cutoff, rate); }
    void Set(double cutoff, double rate) { a_ = 1 - std::exp(-kTwoPi * cutoff / rate); }
    double Low(double x) { return y_ += a_ * (x - y_); }
    double High(double x) { return x - Low(x); }

private:
    double a_ = 1, y_ = 0;
};

inline double Saw(double phase) {
    return 2 * (phase - std::floor(phase + 0.5));
}
inline double Square(double phase, double duty = 0.5) {
    return phase - std::floor(phase) < duty ? 1 : -1;
}
inline double Triangle(double phase) {
    return 1 - 4 * std::abs(phase - std::floor(phase + 0.5));
}
inline double Sine(double phase) {
    return std::sin(kTwoPi * phase);
}

// Frequency of a MIDI note number.
inline double Note(double midi) {
    return 440.0 * std::pow(2.0, (midi - 69) / 12);
}

class Buffer {
public:
    Buffer(double seconds, int rate) : rate_(rate), data_(size_t(seconds * rate + 0.5), 0.0) {}
    int rate() const { return rate_; }
    size_t size() const { return data_.size(); }
    double& at(size_t i) { return data_[i]; }
    // Adds V at sample I (wrapping around, for loops, when WRAP).
    void Add(size_t i, double v, bool wrap = false) {
        if (i < data_.size())
            data_[i] += v;
        else if (wrap && !data_.empty())
            data_[i % data_.size()] += v;
    }
    // Scales the whole buffer so its peak is PEAK.
    void Normalise(double peak);
    // Short fades at both ends (not for loops).
    void Fade(double seconds);
    // 16-bit mono PCM WAV.
    std::string Wav() const;

private:
    int rate_;
    std::vector<double> data_;
};

} // namespace resbuild::synth
