// Sound generators made with the small synthesiser (Synth.h); each makes one AudioClip X
// (16-bit mono PCM WAV, stored as X.wav).
//
// "music": a seamless music loop of drums, bass, a chord pad and an arpeggio over a chord
// progression.
//   {"generator": "music", "bpm": 132, "chords": [[57, "m"], [53, ""], [48, ""], [55, ""]],
//    "beatsPerChord": 4, "drums": "drive", "lead": "square", "volume": 0.8, "seed": 3}
//   drums: "drive" (four on the floor, 16th hats) or "calm" (half time, 8th hats).
// "impact": a metallic hit: inharmonic partials, a noise crack and a low thud.
//   {"generator": "impact", "base": 520, "decay": 9, "crack": 0.5, "thud": 0.4, "seconds": 0.5}
// "jingle": a short phrase of notes: [midi note, start beat, length in beats].
//   {"generator": "jingle", "bpm": 160, "wave": "bell", "notes": [[72, 0, 1], [76, 1, 1]]}
//   wave: "bell", "pluck", "brass" (a falling filtered saw) or "pop" (a short rising blip).
#include <algorithm>
#include <array>
#include <cmath>

#include "tools/resbuild/generators/Generators.h"
#include "tools/resbuild/generators/Synth.h"

namespace resbuild {

namespace {

using namespace synth;
// Samples per second for all the sounds made here. Frequencies above half of it, 11025 Hz, cannot
// be represented.
constexpr int kRate = 22050;

struct Chord {
    int root = 57;
    bool minor = false;
    int Tone(int degree) const { // 0 root, 1 third, 2 fifth, 3 octave ...
        static const int major[] = {0, 4, 7}, minorT[] = {0, 3, 7};
        // Degrees past the fifth carry on into higher octaves. For root 57, minor, degree 4 is
        // octave 1, step 1: 57 + 12 + 3 = 72. The degree must not be negative.
        int octave = degree / 3, step = degree % 3;
        return root + 12 * octave + (minor ? minorT[step] : major[step]);
    }
};

void Kick(Buffer& b, size_t at, double gain) {
    double phase = 0;
    for (size_t i = 0; i < size_t(0.35 * kRate); ++i) {
        double t = double(i) / kRate;
        // Phase is counted in cycles and summed sample by sample, because the pitch changes as the
        // drum sounds: it drops from 158 Hz towards 48 Hz. Multiplying a changing frequency by t
        // would not follow that curve.
        phase += (48 + 110 * std::exp(-t * 28)) / kRate;
        b.Add(at + i, Sine(phase) * std::exp(-t * 7.5) * gain, true);
    }
}

// Band-limited noise over a short 185 Hz tone. The tone decays almost twice as fast as the noise,
// so the end of the hit is mostly rattle. NOISE is shared with the hats and moves on with each
// sample, so the order of the drum calls affects the resulting bytes.
void Snare(Buffer& b, size_t at, double gain, Noise& noise) {
    OnePole hp(1800, kRate), lp(7000, kRate);
    double phase = 0;
    for (size_t i = 0; i < size_t(0.25 * kRate); ++i) {
        double t = double(i) / kRate;
        phase += 185.0 / kRate;
        double n = lp.Low(hp.High(noise.Next())) * std::exp(-t * 16) * 0.8;
        double tone = Sine(phase) * std::exp(-t * 30) * 0.5;
        b.Add(at + i, (n + tone) * gain, true);
    }
}

// High-passed noise with a steep decay: at the length of 0.05 s used by the loop it has fallen to
// about 6 percent when it is cut off.
void Hat(Buffer& b, size_t at, double gain, double length, Noise& noise) {
    OnePole hp(7000, kRate);
    for (size_t i = 0; i < size_t(length * kRate); ++i) {
        double t = double(i) / kRate;
        b.Add(at + i, hp.High(noise.Next()) * std::exp(-t * 55) * gain, true);
    }
}

void Bass(Buffer& b, size_t at, double seconds, int midi, double gain) {
    OnePole lp(520, kRate), lp2(900, kRate);
    double f = Note(midi), phase = 0;
    size_t n = size_t(seconds * kRate);
    for (size_t i = 0; i < n; ++i) {
        double t = double(i) / kRate;
        phase += f / kRate;
        // A 5 ms rise, a fall from full level towards 0.55, and a 10 ms ramp to zero at the end.
        // The two ramps keep the note from clicking where it starts and stops.
        double env = std::min(1.0, t / 0.005) * (0.55 + 0.45 * std::exp(-t * 9)) *
                     std::min(1.0, double(n - i) / (0.01 * kRate));
        // The sine runs at half the phase, an octave below the saw, and adds weight under it. Two
        // low-pass filters in series then cut the saw's upper harmonics more steeply than one
        // would.
        double v = 0.7 * Saw(phase) + 0.5 * Sine(phase * 0.5);
        b.Add(at + i, lp2.Low(lp.Low(v)) * env * gain * 1.8, true);
    }
}

void Pad(Buffer& b, size_t at, double seconds, const Chord& c, double gain) {
    size_t n = size_t(seconds * kRate);
    // The three notes of the triad, an octave above the chord's own tones, each with its own
    // filter so that their states do not mix.
    for (int degree = 0; degree < 3; ++degree) {
        OnePole lp(1100, kRate);
        double f = Note(c.Tone(degree) + 12);
        // Three saws per note, one 0.3 percent flat and one 0.4 percent sharp, drift against each
        // other and thicken the sound. Different starting phases keep them from lining up at the
        // first sample.
        double p1 = 0.1 * degree, p2 = 0.37, p3 = 0.71;
        for (size_t i = 0; i < n; ++i) {
            double t = double(i) / kRate;
            p1 += f * 0.997 / kRate;
            p2 += f / kRate;
            p3 += f * 1.004 / kRate;
            // Rises over 0.35 s and falls over the last 0.3 s. A chord shorter than 0.65 s has
            // overlapping ramps and does not reach full level.
            double env = std::min(1.0, t / 0.35) * std::min(1.0, double(n - i) / (0.3 * kRate));
            double v = (Saw(p1) + Saw(p2) + Saw(p3)) / 3;
            b.Add(at + i, lp.Low(v) * env * gain, true);
        }
    }
}

void Lead(Buffer& b, size_t at, double seconds, int midi, double gain, bool square) {
    OnePole lp(square ? 2600 : 3200, kRate);
    double f = Note(midi), phase = 0;
    for (size_t i = 0; i < size_t(seconds * kRate); ++i) {
        double t = double(i) / kRate;
        phase += f / kRate;
        double v = square ? Square(phase, 0.25) * 0.6 : Triangle(phase);
        // A 3 ms rise, then an exponential fall. The square voice dies away faster than the
        // triangle.
        double env = std::min(1.0, t / 0.003) * std::exp(-t * (square ? 7 : 5));
        b.Add(at + i, lp.Low(v) * env * gain, true);
    }
}

// Each entry is [root] or [root, "m"]; a second element other than "m" means major. The range 24
// to 96 leaves room for the octaves added later: the bass goes down to 12 and the lead up to 96 +
// 12 + 7 + 12 = 127, the top of the MIDI scale.
bool ReadChords(const nlohmann::json& j, std::vector<Chord>& out) {
    if (!j.is_array() || j.empty()) return false;
    for (const auto& c : j) {
        if (!c.is_array() || c.empty() || !c[0].is_number_integer()) return false;
        Chord chord;
        chord.root = c[0].get<int>();
        chord.minor = c.size() > 1 && c[1].is_string() && c[1].get<std::string>() == "m";
        if (chord.root < 24 || chord.root > 96) return false;
        out.push_back(chord);
    }
    return true;
}

// The length in the metadata comes from the buffer itself, so it matches the samples and not just
// the requested time.
GeneratedAsset Clip(const GeneratorInput& in, const Buffer& b) {
    return {in.stem,
            in.stem + ".wav",
            "AudioClip",
            b.Wav(),
            {{"seconds", double(b.size()) / b.rate()}}};
}

} // namespace

bool GenerateMusic(const GeneratorInput& in, std::vector<GeneratedAsset>& out, std::string* error) {
    double bpm = 120, volume = 0.8;
    int beatsPerChord = 4, seed = 1;
    std::string drums = "drive", lead = "square";
    std::vector<Chord> chords;
    try {
        bpm = in.params.value("bpm", bpm);
        volume = in.params.value("volume", volume);
        beatsPerChord = in.params.value("beatsPerChord", beatsPerChord);
        seed = in.params.value("seed", seed);
        drums = in.params.value("drums", drums);
        lead = in.params.value("lead", lead);
    } catch (const std::exception& e) {
        *error = std::string("bad music settings: ") + e.what();
        return false;
    }
    // The presence test has to come first: params is const here, and operator[] on a const JSON
    // object must not be given a missing key.
    if (!in.params.contains("chords") || !ReadChords(in.params["chords"], chords)) {
        *error = "music needs \"chords\": a list of [root midi note 24-96, \"m\" for minor]";
        return false;
    }
    // Written as "not in range" so that a NaN, which fails every comparison, is rejected too.
    if (!(bpm >= 40 && bpm <= 240) || beatsPerChord < 1 || beatsPerChord > 16 ||
        !(volume > 0 && volume <= 1)) {
        *error = "music settings out of range (bpm 40-240, beatsPerChord 1-16, volume 0-1)";
        return false;
    }
    const double beat = 60.0 / bpm;
    // Four chords of four beats make 16 beats, which at 132 bpm last about 7.27 s.
    const int beats = beatsPerChord * int(chords.size());
    if (beats * beat > 40) {
        *error = "music loop longer than 40 seconds";
        return false;
    }
    Buffer b(beats * beat, kRate);
    // One generator, seeded from the settings, serves the snares and hats, so the same settings
    // give the same noise.
    Noise noise{uint32_t(seed)};
    // Turns a position in beats into the nearest sample. Each position is worked out from the
    // start of the loop, so rounding does not add up: at 132 bpm a beat is 10022.73 samples and
    // beat 3 lands on 30068, where three rounded beats would give 30069.
    auto sample = [&](double beatPos) { return size_t(beatPos * beat * kRate + 0.5); };
    // A "drums" value other than "drive" plays the calm pattern; in the same way, a "lead" other
    // than "square" plays the triangle voice.
    const bool drive = drums == "drive";
    for (int i = 0; i < beats; ++i) {
        // Drive has a kick on each beat and a snare on every second one. Calm has kicks on beats 0
        // and 2 of each four, with the snare on beat 2.
        if (drive || i % 2 == 0) Kick(b, sample(i), 0.9);
        if (drive ? i % 2 == 1 : i % 4 == 2) Snare(b, sample(i), 0.45, noise);
        int hats = drive ? 4 : 2;
        for (int h = 0; h < hats; ++h)
            Hat(b, sample(i + double(h) / hats), h % 2 ? 0.12 : 0.2, 0.05, noise);
    }
    // A softer extra kick half a beat before the end leads back into the start of the loop.
    if (drive) Kick(b, sample(beats - 0.5), 0.5);
    static const int arp[] = {0, 1, 2, 3, 2, 1, 3, 4};
    for (size_t c = 0; c < chords.size(); ++c) {
        const Chord& chord = chords[c];
        double start = double(c) * beatsPerChord;
        Pad(b, sample(start), beatsPerChord * beat, chord, drive ? 0.11 : 0.14);
        // Drive plays two bass notes per beat, the second an octave higher; calm plays one per
        // beat. Each note lasts 0.9 of its step, which leaves a small gap before the next.
        int steps = beatsPerChord * (drive ? 2 : 1);
        for (int s = 0; s < steps; ++s) {
            double pos = start + double(s) * beatsPerChord / steps;
            int note = chord.root - 12 + (drive && s % 2 ? 12 : 0);
            Bass(b, sample(pos), beat * beatsPerChord / steps * 0.9, note, 0.35);
        }
        int arpSteps = beatsPerChord * (drive ? 4 : 2);
        for (int s = 0; s < arpSteps; ++s) {
            double pos = start + double(s) * beatsPerChord / arpSteps;
            // Walks the eight-step pattern over the chord tones. In drive, the second half of the
            // chord goes one tone higher, so with 16 steps the last has degree 4 + 1 = 5.
            int degree = arp[size_t(s) % 8] + (s >= arpSteps / 2 && drive ? 1 : 0);
            // A note lasts 0.9 of a beat although the steps are a quarter or half a beat apart, so
            // neighbouring notes ring over each other.
            Lead(b, sample(pos), beat * 0.9, chord.Tone(degree) + 12, drive ? 0.16 : 0.2,
                 lead == "square");
        }
    }
    // Has to come after the last voice is added, since it works on the finished mix.
    b.Normalise(volume);
    out.push_back(Clip(in, b));
    return true;
}

bool GenerateImpact(const GeneratorInput& in, std::vector<GeneratedAsset>& out,
                    std::string* error) {
    double base = 520, decay = 9, crack = 0.5, thud = 0.4, seconds = 0.5, volume = 0.9;
    int seed = 1;
    try {
        base = in.params.value("base", base);
        decay = in.params.value("decay", decay);
        crack = in.params.value("crack", crack);
        thud = in.params.value("thud", thud);
        seconds = in.params.value("seconds", seconds);
        volume = in.params.value("volume", volume);
        seed = in.params.value("seed", seed);
    } catch (const std::exception& e) {
        *error = std::string("bad impact settings: ") + e.what();
        return false;
    }
    if (!(base > 50 && base < 5000) || !(decay > 0 && decay < 100) ||
        !(seconds > 0 && seconds <= 5) || !(volume > 0 && volume <= 1)) {
        *error =
            "impact settings out of range (base 50-5000 Hz, decay 0-100, seconds 0-5, volume 0-1)";
        return false;
    }
    Buffer b(seconds, kRate);
    Noise noise{uint32_t(seed)};
    // Partials of a struck metal plate: inharmonic ratios, the higher ones die sooner.
    static const double ratios[] = {1.0, 1.59, 2.14, 2.65, 3.56, 4.06, 5.43};
    // One level per ratio above. Both tables must keep the seven entries that the loop below
    // counts on.
    static const double amps[] = {1.0, 0.7, 0.55, 0.45, 0.3, 0.22, 0.15};
    OnePole crackHp(2500, kRate), crackLp(9000, kRate);
    double thudPhase = 0;
    for (size_t i = 0; i < b.size(); ++i) {
        double t = double(i) / kRate, v = 0;
        // Each partial has a fixed frequency, so its phase is simply frequency times t, with an
        // offset of 0.13 cycles per partial to spread the starting phases. With base 520 and decay
        // 9, the last one sounds at 2823.6 Hz and decays at 9 * 3.7 = 33.3 per second.
        for (int k = 0; k < 7; ++k)
            v += Sine(base * ratios[k] * t + 0.13 * k) * amps[k] *
                 std::exp(-t * decay * (1 + 0.45 * k));
        // The levels add up to 3.37, so this brings the sum of the partials down to about 1.18 at
        // most before the crack and thud are added.
        v *= 0.35;
        v += crackLp.Low(crackHp.High(noise.Next())) * std::exp(-t * 70) * crack * 1.6;
        // The thud slides from 130 Hz towards 70 Hz, so its phase is summed step by step, unlike
        // that of the steady partials.
        thudPhase += (70 + 60 * std::exp(-t * 40)) / kRate;
        v += Sine(thudPhase) * std::exp(-t * 22) * thud;
        // Ramps up over the first 0.8 ms, about 18 samples, so the sound starts from zero. The
        // sample is assigned, not added, as this single pass writes the whole buffer.
        b.at(i) = v * std::min(1.0, t / 0.0008);
    }
    b.Fade(0.01);
    b.Normalise(volume);
    out.push_back(Clip(in, b));
    return true;
}

bool GenerateJingle(const GeneratorInput& in, std::vector<GeneratedAsset>& out,
                    std::string* error) {
    double bpm = 160, tail = 0.6, volume = 0.8;
    std::string wave = "bell";
    std::vector<std::array<double, 3>> notes;
    try {
        bpm = in.params.value("bpm", bpm);
        tail = in.params.value("tail", tail);
        volume = in.params.value("volume", volume);
        wave = in.params.value("wave", wave);
        // at() throws when "notes" is missing or an entry has fewer than three numbers, and the
        // handler below turns that into the error message.
        for (const auto& n : in.params.at("notes"))
            notes.push_back({n.at(0).get<double>(), n.at(1).get<double>(), n.at(2).get<double>()});
    } catch (const std::exception& e) {
        *error = std::string("bad jingle settings: ") + e.what();
        return false;
    }
    if (notes.empty() || !(bpm >= 30 && bpm <= 400) || !(tail >= 0 && tail <= 4) ||
        !(volume > 0 && volume <= 1)) {
        *error = "jingle needs notes; bpm 30-400, tail 0-4 s, volume 0-1";
        return false;
    }
    const double beat = 60.0 / bpm;
    // Takes the latest end over the notes, so they may overlap and come in any order. At 160 bpm a
    // beat is 0.375 s; notes that end on beat 2 give 0.75 s, and with the tail of 0.6 the clip
    // lasts 1.35 s.
    double end = 0;
    for (auto& n : notes)
        end = std::max(end, (n[1] + n[2]) * beat);
    if (end + tail > 10) {
        *error = "jingle longer than 10 seconds";
        return false;
    }
    Buffer b(end + tail, kRate);
    for (auto& n : notes) {
        double f = Note(n[0]), length = n[2] * beat;
        size_t at = size_t(n[1] * beat * kRate);
        // Every note sounds for its length plus the tail, which is why the buffer is made longer
        // by the same tail.
        size_t count = size_t((length + tail) * kRate);
        OnePole lp(3000, kRate);
        double phase = 0;
        for (size_t i = 0; i < count; ++i) {
            double t = double(i) / kRate, v = 0;
            // The frequency is steady, so the phase is taken straight from t. The partials at 2.76
            // and 5.4 times the note are inharmonic and fade sooner than the fundamental, which
            // leaves a purer tone as the note rings.
            if (wave == "bell") {
                v = Sine(f * t) * std::exp(-t * 3) + 0.5 * Sine(f * 2.76 * t) * std::exp(-t * 6) +
                    0.25 * Sine(f * 5.4 * t) * std::exp(-t * 10) +
                    0.3 * Sine(f * 2 * t) * std::exp(-t * 4);
            } else if (wave == "pluck") {
                phase += f / kRate;
                v = lp.Low(Saw(phase)) * std::exp(-t * 7);
            } else if (wave == "brass") {
                // The filter is reset for each sample: its cutoff falls from 2200 Hz and reaches
                // the floor of 200 Hz after about 1.6 s. The pitch sinks meanwhile, ending 3
                // percent low at the end of the note's length.
                lp.Set(std::max(200.0, 2200 * std::exp(-t * 1.5)), kRate);
                phase += f * (1 - 0.03 * std::min(1.0, t / length)) / kRate;
                // Rises over 30 ms, holds until the note's length is up and fades only during the
                // tail.
                v = lp.Low(Saw(phase)) * std::min(1.0, t / 0.03) *
                    (t < length ? 1.0 : std::exp(-(t - length) * 8));
            } else { // "pop"
                // Also used for a wave name that matches none of the above. The pitch climbs to
                // 1.6 times the note within 40 ms, by which time the level has dropped to about 17
                // percent.
                phase += f * (1 + 0.6 * std::min(1.0, t / 0.04)) / kRate;
                v = Sine(phase) * std::exp(-t * 45);
            }
            // The 2 ms ramp applies to all the waves, so that those starting at full level do not
            // click.
            b.Add(at + i, v * std::min(1.0, t / 0.002) * 0.5);
        }
    }
    b.Fade(0.005);
    b.Normalise(volume);
    out.push_back(Clip(in, b));
    return true;
}

} // namespace resbuild
