// Sweet Lab's sound maker: every clip and the music are built here from sines, noise and
// envelopes, written as 16-bit mono 44.1 kHz WAV files. Fixed seeds, so each run writes the
// same bytes. Usage: synth <out dir>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <numbers>
#include <string>
#include <vector>

namespace {

constexpr int kRate = 44100;
constexpr double kPi = std::numbers::pi;
constexpr double kTwoPi = 2.0 * std::numbers::pi;
constexpr double kPeak = 0.7079;  // -3 dBFS: every effect
// The music sits 12 dB under the effects (-15 dBFS), so a tap, a pour or a bite is heard
// over it.
constexpr double kMusicPeak = kPeak * 0.2512;

using Samples = std::vector<double>;

int samplesFor(double seconds) { return static_cast<int>(std::lround(seconds * kRate)); }

// A small fixed-seed generator: the same stream on every machine, unlike std::uniform_*.
class Rng {
public:
    explicit Rng(uint64_t seed) : state_(seed * 0x9E3779B97F4A7C15ull + 1) {}
    uint64_t next() {
        state_ ^= state_ << 13;
        state_ ^= state_ >> 7;
        state_ ^= state_ << 17;
        return state_;
    }
    double uniform() { return static_cast<double>(next() >> 11) * (1.0 / 9007199254740992.0); }
    double range(double lo, double hi) { return lo + (hi - lo) * uniform(); }
    double noise() { return 2.0 * uniform() - 1.0; }

private:
    uint64_t state_;
};

// Biquad filters after the usual audio cookbook formulas.
class Biquad {
public:
    static Biquad lowpass(double freq, double q) { return make(freq, q, Kind::Low); }
    static Biquad highpass(double freq, double q) { return make(freq, q, Kind::High); }
    static Biquad bandpass(double freq, double q) { return make(freq, q, Kind::Band); }
    double operator()(double x) {
        double y = b0_ * x + b1_ * x1_ + b2_ * x2_ - a1_ * y1_ - a2_ * y2_;
        x2_ = x1_; x1_ = x;
        y2_ = y1_; y1_ = y;
        return y;
    }

private:
    enum class Kind { Low, High, Band };
    static Biquad make(double freq, double q, Kind kind) {
        Biquad f;
        double w = kTwoPi * freq / kRate, cw = std::cos(w), alpha = std::sin(w) / (2 * q);
        double a0 = 1 + alpha;
        switch (kind) {
        case Kind::Low:
            f.b0_ = (1 - cw) / 2; f.b1_ = 1 - cw; f.b2_ = (1 - cw) / 2; break;
        case Kind::High:
            f.b0_ = (1 + cw) / 2; f.b1_ = -(1 + cw); f.b2_ = (1 + cw) / 2; break;
        case Kind::Band:
            f.b0_ = alpha; f.b1_ = 0; f.b2_ = -alpha; break;
        }
        f.b0_ /= a0; f.b1_ /= a0; f.b2_ /= a0;
        f.a1_ = -2 * cw / a0;
        f.a2_ = (1 - alpha) / a0;
        return f;
    }
    double b0_ = 1, b1_ = 0, b2_ = 0, a1_ = 0, a2_ = 0;
    double x1_ = 0, x2_ = 0, y1_ = 0, y2_ = 0;
};

// A state-variable filter whose centre may move every sample (sweeps, sloshing).
class Sweep {
public:
    explicit Sweep(double damping) : damping_(damping) {}
    double band(double x, double freq) {
        double f = 2 * std::sin(kPi * std::min(freq, kRate / 6.0) / kRate);
        low_ += f * band_;
        double high = x - low_ - damping_ * band_;
        band_ += f * high;
        return band_;
    }

private:
    double damping_, low_ = 0, band_ = 0;
};

// Raised-cosine ramps: smooth at both ends, so no clicks.
double rampUp(double t, double len) {
    if (t <= 0) return 0;
    if (t >= len) return 1;
    return 0.5 - 0.5 * std::cos(kPi * t / len);
}

// Attack, hold, release over a clip of `length` seconds.
double envelope(double t, double length, double attack, double release) {
    return rampUp(t, attack) * rampUp(length - t, release);
}

// Adds a tone into `out` at `start` seconds; `voice(t)` gives the sample at time t into the note.
// With `wrap` the tail folds round to the start (the music loop).
void addVoice(Samples& out, double start, double length, const std::function<double(double)>& voice,
              bool wrap = false) {
    int first = samplesFor(start), count = samplesFor(length), size = static_cast<int>(out.size());
    for (int i = 0; i < count; ++i) {
        int at = first + i;
        if (wrap) at %= size;
        if (at < 0 || at >= size) continue;
        out[at] += voice(static_cast<double>(i) / kRate);
    }
}

// A bubble: a sine whose pitch rises while it dies away.
void addBubble(Samples& out, double start, double freq, double decay, double gain, double rise = 2.0) {
    double phase = 0;
    addVoice(out, start, decay * 6, [=](double t) mutable {
        double f = freq * (1 + rise * t / decay * 0.3);
        phase += kTwoPi * f / kRate;
        return gain * std::sin(phase) * std::exp(-t / decay) * rampUp(t, 0.002);
    });
}

// A bell: inharmonic partials, the high ones dying first.
double bell(double t, double freq) {
    static constexpr std::array<std::array<double, 3>, 5> partials{{
        {1.0, 1.0, 0.9}, {2.0, 0.45, 0.5}, {2.76, 0.3, 0.3}, {4.07, 0.15, 0.18}, {5.4, 0.08, 0.1}}};
    double s = 0;
    for (const auto& [ratio, gain, decay] : partials)
        s += gain * std::sin(kTwoPi * freq * ratio * t) * std::exp(-t / decay);
    return s * rampUp(t, 0.003);
}

// A marimba-like bar: a round fundamental with a quick woody overtone.
double marimba(double t, double freq, double decay) {
    double s = std::sin(kTwoPi * freq * t) * std::exp(-t / decay) +
               0.25 * std::sin(kTwoPi * freq * 3.93 * t) * std::exp(-t / (decay * 0.18)) +
               0.06 * std::sin(kTwoPi * freq * 9.2 * t) * std::exp(-t / (decay * 0.06));
    return s * rampUp(t, 0.004);
}

double midiFreq(double note) { return 440.0 * std::pow(2.0, (note - 69) / 12.0); }

// Takes the sharp top off noisy clips so nothing hisses in small ears.
Samples soften(Samples s, double freq) {
    Biquad a = Biquad::lowpass(freq, 0.7), b = Biquad::lowpass(freq, 0.7);
    for (double& v : s) v = b(a(v));
    return s;
}

// Sets every sample from its time, first to last: the generators carry their state
// (noise, filters, phase) from one sample to the next.
template <class F>
void fill(Samples& s, F sample) {
    for (size_t i = 0; i < s.size(); ++i) s[i] = sample(static_cast<double>(i) / kRate);
}

// Scales to the common peak and guarantees silent ends.
Samples finish(Samples s, double edge = 0.004) {
    double length = static_cast<double>(s.size()) / kRate;
    for (size_t i = 0; i < s.size(); ++i) {
        double t = static_cast<double>(i) / kRate;
        s[i] *= rampUp(t, edge) * rampUp(length - t, edge * 3);
    }
    double peak = 0;
    for (double v : s) peak = std::max(peak, std::abs(v));
    double gain = peak > 0 ? kPeak / peak : 0;
    for (double& v : s) v *= gain;
    return s;
}

// --- the clips -----------------------------------------------------------------------------

// Water poured into the bowl: a soft rushing band with bubbles.
Samples pour() {
    double length = 1.6;
    Samples s(samplesFor(length));
    Rng rng(11);
    Sweep band(0.7);
    Biquad soften = Biquad::lowpass(2500, 0.7);
    double wobble = 0;
    fill(s, [&](double t) {
        wobble += (rng.noise() - wobble) * 0.0008;
        double centre = 900 + 500 * std::sin(kTwoPi * 3.1 * t) * 0.3 + 4000 * wobble;
        return 0.5 * soften(band.band(rng.noise(), std::max(400.0, centre))) * envelope(t, length, 0.12, 0.35);
    });
    for (double t = 0.05; t < length - 0.3; t += rng.range(0.015, 0.05))
        addBubble(s, t, rng.range(450, 1300), rng.range(0.01, 0.025), rng.range(0.08, 0.22));
    return finish(s);
}

// A drop into liquid: a falling splash of noise with a few droplets.
Samples splash() {
    double length = 0.8;
    Samples s(samplesFor(length));
    Rng rng(12);
    Sweep band(0.9);
    fill(s, [&](double t) {
        double centre = 600 + 1800 * std::exp(-t / 0.12);
        return band.band(rng.noise(), centre) * std::exp(-t / 0.13) * rampUp(t, 0.008);
    });
    addBubble(s, 0.0, 160, 0.06, 0.6, 1.0);
    for (int k = 0; k < 9; ++k)
        addBubble(s, rng.range(0.04, 0.45), rng.range(900, 2200), rng.range(0.01, 0.02), rng.range(0.1, 0.3));
    return finish(soften(s, 8000));
}

// Sugar pouring: a dense rain of tiny bright grains.
Samples sugar() {
    double length = 1.3;
    Samples s(samplesFor(length));
    Rng rng(13);
    for (double t = 0.0; t < length - 0.05; t += rng.range(0.001, 0.006)) {
        double centre = rng.range(3000, 7000), grain = rng.range(0.004, 0.014);
        double gain = rng.range(0.2, 1.0) * envelope(t, length, 0.15, 0.35);
        Biquad f = Biquad::bandpass(centre, 2.5);
        Rng grainNoise(rng.next());
        addVoice(s, t, grain, [=](double u) mutable {
            return gain * f(grainNoise.noise()) * std::sin(kPi * u / grain);
        });
    }
    return finish(soften(s, 9000));
}

// Fizzy drink: countless tiny high bubbles over a soft hiss.
Samples fizz() {
    double length = 1.5;
    Samples s(samplesFor(length));
    Rng rng(14);
    Biquad hiss = Biquad::highpass(5000, 0.7);
    fill(s, [&](double t) {
        return 0.08 * hiss(rng.noise()) * envelope(t, length, 0.05, 0.8);
    });
    for (double t = 0.01; t < length - 0.1; t += rng.range(0.002, 0.012)) {
        double fade = envelope(t, length, 0.05, 0.9);
        addBubble(s, t, rng.range(2000, 5500), rng.range(0.002, 0.005), 0.3 * fade * rng.range(0.3, 1.0), 3.0);
    }
    return finish(soften(s, 8000));
}

// Bubbles rising in the mixture: round, separate blips.
Samples bubbles() {
    double length = 1.5;
    Samples s(samplesFor(length));
    Rng rng(15);
    for (double t = 0.02; t < length - 0.25; t += rng.range(0.06, 0.16))
        addBubble(s, t, rng.range(350, 900), rng.range(0.025, 0.05), rng.range(0.5, 1.0), 2.5);
    return finish(s);
}

// A spoon going round the bowl: a swish that swells twice a second, with a soft slosh.
Samples stir() {
    double length = 1.6;
    Samples s(samplesFor(length));
    Rng rng(16);
    Sweep band(0.6);
    Biquad slosh = Biquad::lowpass(300, 0.8);
    fill(s, [&](double t) {
        double round = std::pow(std::sin(kPi * 2.2 * t), 2);
        double centre = 500 + 400 * round;
        double swish = band.band(rng.noise(), centre) * (0.25 + 0.75 * round);
        return (swish + 1.5 * slosh(rng.noise()) * round) * envelope(t, length, 0.15, 0.3);
    });
    for (double t = 0.1; t < length - 0.3; t += rng.range(0.12, 0.3))
        addBubble(s, t, rng.range(300, 600), 0.03, 0.25);
    return finish(s);
}

// Well done: a rising bell arpeggio in C major.
Samples chime() {
    double length = 1.8;
    Samples s(samplesFor(length));
    const std::array<double, 5> notes{72, 76, 79, 84, 88};
    for (size_t k = 0; k < notes.size(); ++k) {
        double f = midiFreq(notes[k]), gain = k + 1 == notes.size() ? 0.8 : 0.6;
        addVoice(s, 0.1 * k, length - 0.1 * k, [=](double t) { return gain * bell(t, f); });
    }
    return finish(s, 0.003);
}

// Goodbye, time to rest: a slow falling lullaby of soft sines.
Samples goodbye() {
    double length = 2.0;
    Samples s(samplesFor(length));
    const std::array<double, 4> notes{79, 76, 72, 67};
    for (size_t k = 0; k < notes.size(); ++k) {
        const double f = midiFreq(notes[k]), start = 0.4 * k, len = length - start;
        addVoice(s, start, len, [=](double t) {
            return 0.5 * (std::sin(kTwoPi * f * t) + 0.2 * std::sin(kTwoPi * 2 * f * t)) * std::exp(-t / 0.5) *
                   rampUp(t, 0.06);
        });
    }
    return finish(s, 0.01);
}

// The fridge door: a soft rubbery thump with a little puff of air.
Samples door() {
    double length = 0.7;
    Samples s(samplesFor(length));
    Rng rng(18);
    Biquad puff = Biquad::bandpass(700, 0.8);
    fill(s, [&](double t) {
        return 0.5 * puff(rng.noise()) * std::exp(-t / 0.08) * rampUp(t, 0.01);
    });
    double phase = 0;
    addVoice(s, 0.02, 0.5, [&](double t) {
        phase += kTwoPi * (70 + 60 * std::exp(-t / 0.05)) / kRate;
        return 0.9 * std::sin(phase) * std::exp(-t / 0.09) * rampUp(t, 0.004);
    });
    addVoice(s, 0.03, 0.12, [](double t) { return 0.2 * marimba(t, 420, 0.03); });
    return finish(s);
}

// A bite of candy: a few crunchy grains over a soft munch.
Samples bite() {
    double length = 0.35;
    Samples s(samplesFor(length));
    Rng rng(22);
    const std::array<double, 4> at{0.0, 0.035, 0.075, 0.12};
    for (size_t k = 0; k < at.size(); ++k) {
        Biquad crunch = Biquad::bandpass(rng.range(1500, 3000), 1.2);
        Rng grain(rng.next());
        double gain = 1.0 / (1 + 0.5 * k);
        addVoice(s, at[k], 0.05, [=](double u) mutable {
            return gain * crunch(grain.noise()) * std::exp(-u / 0.012) * rampUp(u, 0.001);
        });
    }
    double phase = 0;
    addVoice(s, 0, 0.2, [&](double t) {
        phase += kTwoPi * (110 + 60 * std::exp(-t / 0.03)) / kRate;
        return 0.35 * std::sin(phase) * std::exp(-t / 0.05) * rampUp(t, 0.003);
    });
    return finish(s, 0.002);
}

// A happy "mm-yum": a hummed, rising voice that opens to a vowel and closes again on the
// lips, with two bright notes over it.
// A small voice's buzz: the first harmonics of a pitch, each softer than the last.
double buzz(double phase, int harmonics) {
    double v = 0;
    for (int h = 1; h <= harmonics; ++h) v += std::sin(h * phase) / h;
    return v;
}

// A small voice: `pitch(t)` drives the buzz and `say(t, voice, low, high)` shapes it.
template <class Pitch, class Say>
Samples voiced(double length, int harmonics, Pitch pitch, Say say) {
    Samples s(samplesFor(length));
    Sweep low(0.3), high(0.2);
    double phase = 0;
    fill(s, [&](double t) {
        phase += kTwoPi * pitch(t) / kRate;
        return say(t, buzz(phase, harmonics), low, high);
    });
    return s;
}

// A cheerful pop: a quick upward blip with a soft puff.
Samples pop() {
    double length = 0.18;
    Samples s(samplesFor(length));
    Rng rng(21);
    Biquad puff = Biquad::lowpass(1500, 0.7);
    double phase = 0;
    fill(s, [&](double t) {
        phase += kTwoPi * (380 + 900 * (1 - std::exp(-t / 0.02))) / kRate;
        return (std::sin(phase) + 0.3 * puff(rng.noise()) * std::exp(-t / 0.01)) * std::exp(-t / 0.035) *
               rampUp(t, 0.002);
    });
    return finish(s, 0.002);
}

// Something flying by: a band of air sweeping up and down.
Samples whoosh() {
    double length = 0.7;
    Samples s(samplesFor(length));
    Rng rng(24);
    Sweep band(0.5);
    fill(s, [&](double t) {
        double shape = std::sin(kPi * t / length);
        return band.band(rng.noise(), 300 + 2200 * shape * shape) * std::pow(shape, 1.5);
    });
    return finish(s);
}

// A giggle: five quick "hee"s of a small voice, each a little lower than the last.
Samples giggle() {
    constexpr double kLength = 0.62, kBeat = 0.115;
    auto into = [](double t) { return t - std::min(4, static_cast<int>(t / kBeat)) * kBeat; };
    Samples s = voiced(
        kLength, 7,
        [&](double t) {
            const int beat = std::min(4, static_cast<int>(t / kBeat));
            return (560 - 35 * beat) * (1 + 0.06 * std::sin(kTwoPi * 11 * t)) - 90 * rampUp(into(t), 0.09);
        },
        [&](double t, double voice, Sweep& low, Sweep& high) {
            const double syllable = rampUp(into(t), 0.012) * std::exp(-into(t) / 0.045);
            return 0.7 * (low.band(voice, 380) + 0.6 * high.band(voice, 2500)) * syllable *
                   envelope(t, kLength, 0.005, 0.05);
        });
    return finish(soften(s, 7000));
}

// A cheer: a rising "yay!" with bells running up behind it.
Samples cheer() {
    constexpr double kLength = 1.1;
    Samples s = voiced(
        kLength, 8, [](double t) { return 330 + 220 * rampUp(t, 0.25) - 40 * rampUp(t - 0.5, 0.3); },
        [](double t, double voice, Sweep& low, Sweep& high) {
            const double f1 = 750 - 350 * rampUp(t - 0.2, 0.3), f2 = 1700 + 600 * rampUp(t - 0.2, 0.3);
            return 0.55 * (low.band(voice, f1) + 0.5 * high.band(voice, f2)) * envelope(t, 0.75, 0.03, 0.25);
        });
    double at = 0.15;
    for (double note : {84.0, 88.0, 91.0, 96.0}) {
        addVoice(s, at, kLength - at, [=](double u) { return 0.14 * bell(u, midiFreq(note)) * std::exp(-u / 0.35); });
        at += 0.09;
    }
    return finish(soften(s, 7000));
}

Samples yum() {
    double length = 0.9;
    Samples s(samplesFor(length));
    Sweep low(0.35), high(0.25);
    double phase = 0;
    fill(s, [&](double t) {
        // A buzzing voice: a few harmonics of a pitch that rises at the "yum".
        const double pitch = t < 0.3 ? 280 + 20 * t : 300 + 90 * rampUp(t - 0.3, 0.2) - 40 * rampUp(t - 0.55, 0.3);
        phase += kTwoPi * pitch / kRate;
        double voice = 0;
        for (int h = 1; h <= 8; ++h) voice += std::sin(h * phase) / h;
        // Closed lips hum through low formants; the open vowel moves from "ee" to "oo".
        const double open = rampUp(t - 0.3, 0.08) * (1 - rampUp(t - 0.62, 0.12));
        const double f1 = 260 + 300 * open, f2 = 2100 - 1200 * rampUp(t - 0.36, 0.2);
        const double shaped = low.band(voice, f1) + 0.5 * open * high.band(voice, f2);
        const double dip = 1 - 0.7 * (rampUp(t - 0.24, 0.04) * (1 - rampUp(t - 0.3, 0.04)));
        return 0.6 * shaped * dip * envelope(t, length, 0.04, 0.2);
    });
    for (auto [at, note] : {std::pair{0.35, 84.0}, {0.5, 88.0}})
        addVoice(s, at, length - at, [=](double u) { return 0.12 * bell(u, midiFreq(note)) * std::exp(-u / 0.3); });
    return finish(soften(s, 6000));
}

// A button: a small wooden tick.
Samples click() {
    double length = 0.12;
    Samples s(samplesFor(length));
    addVoice(s, 0, length, [](double t) { return marimba(t, 1100, 0.025); });
    return finish(s, 0.0015);
}

// Magic glitter: high bell pings from a major pentatonic scale.
Samples sparkle() {
    double length = 1.3;
    Samples s(samplesFor(length));
    Rng rng(25);
    const std::array<double, 6> notes{91, 93, 96, 98, 100, 103};
    double t = 0;
    for (int k = 0; k < 12; ++k) {
        double f = midiFreq(notes[rng.next() % notes.size()]), gain = rng.range(0.4, 0.9) * (1 - t / 1.2);
        addVoice(s, t, length - t, [=](double u) { return gain * bell(u, f) * std::exp(-u / 0.25); });
        t += rng.range(0.03, 0.08);
    }
    return finish(s);
}

// Syrup poured in: slow, thick glugs that fall in pitch, over a soft sticky stream.
Samples glug() {
    double length = 1.5;
    Samples s(samplesFor(length));
    Rng rng(26);
    Biquad stream = Biquad::lowpass(700, 0.7);
    fill(s, [&](double t) { return 0.25 * stream(rng.noise()) * envelope(t, length, 0.1, 0.4); });
    for (double t = 0.05; t < length - 0.3; t += rng.range(0.14, 0.24)) {
        double f = rng.range(170, 260), phase = 0;
        addVoice(s, t, 0.18, [=](double u) mutable {
            phase += kTwoPi * f * (1 - 0.35 * u / 0.18) / kRate;
            return 0.8 * std::sin(phase) * std::exp(-u / 0.06) * rampUp(u, 0.006);
        });
    }
    return finish(soften(s, 3000));
}

// A whisk in thick chocolate: quick wiry ticks round the bowl, four turns a second.
Samples whisk() {
    double length = 1.5;
    Samples s(samplesFor(length));
    Rng rng(27);
    // The wires first: a tick each time one springs off the bowl's side.
    for (double t = 0.03; t < length - 0.1; t += rng.range(0.03, 0.07)) {
        Biquad ring = Biquad::bandpass(rng.range(2500, 4000), 6);
        Rng kick(rng.next());
        double gain = rng.range(0.2, 0.5);
        addVoice(s, t, 0.025, [=](double u) mutable {
            return gain * ring(u < 0.001 ? kick.noise() : 0.0) * 5 * rampUp(0.025 - u, 0.005);
        });
    }
    // Then the swish of the chocolate round the bowl, swelling with each turn.
    Sweep band(0.8);
    for (size_t i = 0; i < s.size(); ++i) {
        double t = static_cast<double>(i) / kRate, round = std::pow(std::sin(kPi * 4 * t), 2);
        s[i] += 0.5 * band.band(rng.noise(), 1200 + 900 * round) * (0.3 + 0.7 * round) * envelope(t, length, 0.08, 0.2);
    }
    return finish(soften(s, 6000));
}

// The splash's hello: a bouncy marimba run up to a bright bell chord, under two seconds.
Samples jingle() {
    double length = 1.9;
    Samples s(samplesFor(length));
    const std::array<std::array<double, 2>, 6> run{{{72, 0}, {76, 0.13}, {79, 0.26}, {84, 0.39}, {81, 0.52}, {84, 0.65}}};
    for (const auto& [note, at] : run)
        addVoice(s, at, 0.5, [f = midiFreq(note)](double t) { return 0.7 * marimba(t, f, 0.18); });
    for (double note : {84.0, 88.0, 91.0})
        addVoice(s, 0.85, length - 0.85, [f = midiFreq(note)](double t) { return 0.35 * bell(t, f); });
    return finish(s, 0.003);
}

// --- moulding and freezing ----------------------------------------------------------------

// Thick filling squeezed from a piping bag: a soft squelch that swells twice with little
// glugs, so that played over and over it sounds like a hand pressing the bag.
Samples squeeze() {
    double length = 1.9;
    Samples s(samplesFor(length));
    Rng rng(31);
    Sweep band(1.2);
    Biquad body = Biquad::lowpass(1200, 0.8);
    fill(s, [&](double t) {
        double press = std::pow(std::sin(kPi * std::fmod(t, length / 2) / (length / 2)), 1.5);
        double centre = 260 + 320 * press + 60 * std::sin(kTwoPi * 7 * t);
        return 0.7 * body(band.band(rng.noise(), centre)) * press * envelope(t, length, 0.08, 0.12);
    });
    for (double t = 0.08; t < length - 0.15; t += rng.range(0.07, 0.16))
        addBubble(s, t, rng.range(180, 420), rng.range(0.02, 0.04), rng.range(0.15, 0.3), 1.0);
    return finish(soften(s, 3000));
}

// The fridge landing: three soft bumps, one at the end of each hop, each smaller.
Samples thump() {
    double length = 1.2;
    Samples s(samplesFor(length));
    Rng rng(32);
    const std::array<double, 3> at{0.33, 0.67, 1.0};
    for (size_t k = 0; k < at.size(); ++k) {
        double gain = 1.0 / (1 + 0.6 * k), phase = 0;
        addVoice(s, at[k], 0.2, [=](double t) mutable {
            phase += kTwoPi * (95 + 150 * std::exp(-t / 0.03)) / kRate;
            return gain * std::sin(phase) * std::exp(-t / 0.06) * rampUp(t, 0.003);
        });
        Biquad rattle = Biquad::bandpass(900 + 200 * k, 3);
        Rng grain(rng.next());
        addVoice(s, at[k] + 0.005, 0.08, [=](double t) mutable {
            return 0.5 * gain * rattle(grain.noise()) * std::exp(-t / 0.02);
        });
    }
    return finish(s);
}

// The freezer starting: a latch click, then the cold motor rising into a hum.
Samples freezer() {
    double length = 2.0;
    Samples s(samplesFor(length));
    Rng rng(33);
    addVoice(s, 0, 0.1, [](double t) { return 0.9 * marimba(t, 1500, 0.012); });
    addVoice(s, 0.05, 0.1, [](double t) { return 0.6 * marimba(t, 900, 0.015); });
    Biquad air = Biquad::bandpass(500, 1.2);
    addVoice(s, 0.15, length - 0.15, [&](double t) {
        double rise = rampUp(t, 0.6) * rampUp(length - 0.15 - t, 0.5), f = 90 + 20 * rampUp(t, 0.6);
        return 0.5 * rise * (std::sin(kTwoPi * f * t) + 0.4 * std::sin(kTwoPi * 2 * f * t) + 0.4 * air(rng.noise()));
    });
    return finish(soften(s, 5000));
}

// The freezer's ready: one clear little bell, twice.
Samples ding() {
    double length = 1.4;
    Samples s(samplesFor(length));
    addVoice(s, 0, length, [](double t) { return 0.8 * bell(t, midiFreq(88)); });
    addVoice(s, 0.18, length - 0.18, [](double t) { return 0.6 * bell(t, midiFreq(93)); });
    return finish(s, 0.003);
}

// --- the music -----------------------------------------------------------------------------

// A cheerful loop in C major: marimba melody, bell accents, plucked bass, soft chords and a shaker.
// 16 bars at 144 beats a minute make 26.7 s; every tail folds back to the start, so the end joins it.
Samples music() {
    constexpr int kSamplesPerBeat = kRate * 60 / 144;  // exactly 18375
    constexpr double kBeat = static_cast<double>(kSamplesPerBeat) / kRate;
    constexpr int kBars = 16;
    Samples s(static_cast<size_t>(kSamplesPerBeat) * 4 * kBars);
    auto beatTime = [&](double beat) { return beat * kBeat; };

    // Chord of each bar: root (MIDI) and whether it is minor.
    struct Chord { int root; bool minor; };
    const std::array<Chord, kBars> chords{{{48, false}, {55, false}, {57, true}, {53, false},
                                           {48, false}, {53, false}, {55, false}, {48, false},
                                           {53, false}, {55, false}, {52, true}, {57, true},
                                           {53, false}, {55, false}, {48, false}, {55, false}}};
    // Melody: pairs of (note, beats) per bar, 0 is a rest; each bar adds up to four beats.
    struct Note { int note; double beats; };
    const std::vector<std::vector<Note>> melody{
        {{76, 1}, {79, 1}, {84, 1.5}, {79, 0.5}},
        {{81, 0.5}, {79, 0.5}, {77, 0.5}, {76, 0.5}, {74, 2}},
        {{72, 1}, {76, 1}, {81, 1.5}, {79, 0.5}},
        {{77, 1}, {81, 1}, {84, 2}},
        {{79, 1}, {76, 0.5}, {79, 0.5}, {84, 1}, {76, 1}},
        {{77, 1}, {81, 1}, {84, 1}, {81, 1}},
        {{79, 0.5}, {81, 0.5}, {79, 0.5}, {77, 0.5}, {74, 1}, {71, 1}},
        {{72, 2}, {76, 1}, {79, 1}},
        {{81, 1.5}, {79, 0.5}, {77, 1}, {81, 1}},
        {{79, 1.5}, {77, 0.5}, {74, 2}},
        {{76, 1}, {79, 1}, {83, 1.5}, {79, 0.5}},
        {{81, 1}, {76, 1}, {84, 2}},
        {{84, 0.5}, {81, 0.5}, {77, 0.5}, {81, 0.5}, {84, 1}, {81, 1}},
        {{83, 0.5}, {81, 0.5}, {79, 0.5}, {77, 0.5}, {74, 2}},
        {{76, 1}, {79, 1}, {84, 1}, {79, 1}},
        {{74, 1}, {79, 0.5}, {77, 0.5}, {74, 1}, {71, 1}},
    };

    for (int bar = 0; bar < kBars; ++bar) {
        double beat = bar * 4.0;
        for (const Note& n : melody[bar]) {
            if (n.note > 0) {
                double f = midiFreq(n.note), decay = 0.25 + 0.15 * n.beats;
                addVoice(s, beatTime(beat), 1.6, [=](double t) { return 0.5 * marimba(t, f, decay); }, true);
                // A quiet bell an octave up doubles the longer notes.
                if (n.beats >= 1.5)
                    addVoice(s, beatTime(beat), 1.6,
                             [=](double t) { return 0.07 * bell(t, f * 2); }, true);
            }
            beat += n.beats;
        }

        const Chord& c = chords[bar];
        const std::array<int, 3> triad{c.root + 12, c.root + 12 + (c.minor ? 3 : 4), c.root + 19};
        // Bass: root on one, fifth on three, a plucked round sine.
        for (auto [at, note] : std::array<std::pair<double, int>, 2>{{{0.0, c.root - 12}, {2.0, c.root - 5}}}) {
            double f = midiFreq(note);
            addVoice(s, beatTime(bar * 4 + at), 1.0, [=](double t) {
                return 0.55 * (std::sin(kTwoPi * f * t) + 0.2 * std::sin(kTwoPi * 2 * f * t)) *
                       std::exp(-t / 0.35) * rampUp(t, 0.006);
            }, true);
        }
        // Chords: soft marimba stabs on two and four.
        for (double at : {1.0, 3.0})
            for (int note : triad) {
                double f = midiFreq(note);
                addVoice(s, beatTime(bar * 4 + at), 0.8, [=](double t) { return 0.16 * marimba(t, f, 0.18); }, true);
            }
        // A bell on the first beat of every other bar.
        if (bar % 2 == 0) {
            double f = midiFreq(c.root + 36);
            addVoice(s, beatTime(bar * 4), 2.0, [=](double t) { return 0.06 * bell(t, f); }, true);
        }
    }

    // Shaker on the off-beats, very quietly.
    Rng rng(26);
    for (int eighth = 0; eighth < kBars * 8; ++eighth) {
        if (eighth % 2 == 0) continue;
        Biquad f = Biquad::highpass(6000, 0.7);
        Rng grain(rng.next());
        addVoice(s, beatTime(eighth * 0.5), 0.06, [=](double t) mutable {
            return 0.1 * f(grain.noise()) * std::exp(-t / 0.015) * rampUp(t, 0.004);
        }, true);
    }

    double peak = 0;
    for (double v : s) peak = std::max(peak, std::abs(v));
    for (double& v : s) v *= kMusicPeak / peak;
    return s;
}

// --- output --------------------------------------------------------------------------------

void put16(std::string& out, uint32_t v) { out += char(v & 0xff); out += char((v >> 8) & 0xff); }
void put32(std::string& out, uint32_t v) { put16(out, v & 0xffff); put16(out, v >> 16); }

bool writeWav(const std::filesystem::path& path, const Samples& s) {
    std::string out;
    uint32_t data = static_cast<uint32_t>(s.size() * 2);
    out += "RIFF"; put32(out, 36 + data); out += "WAVE";
    out += "fmt "; put32(out, 16); put16(out, 1); put16(out, 1);
    put32(out, kRate); put32(out, kRate * 2); put16(out, 2); put16(out, 16);
    out += "data"; put32(out, data);
    for (double v : s) {
        long q = std::lround(std::clamp(v, -1.0, 1.0) * 32767.0);
        put16(out, static_cast<uint16_t>(static_cast<int16_t>(q)));
    }
    std::ofstream file(path, std::ios::binary);
    file.write(out.data(), static_cast<std::streamsize>(out.size()));
    return static_cast<bool>(file);
}

// A clip that came out broken should stop the build, not ship.
bool sane(const std::string& name, const Samples& s, bool loop) {
    double seconds = static_cast<double>(s.size()) / kRate;
    bool finite = std::all_of(s.begin(), s.end(), [](double v) { return std::isfinite(v); });
    bool lengthOk = loop ? seconds >= 16 && seconds <= 30 : seconds >= 0.1 && seconds <= 2.0;
    bool edgesOk = loop || (std::abs(s.front()) < 1e-3 && std::abs(s.back()) < 1e-3);
    if (!finite || !lengthOk || !edgesOk)
        std::fprintf(stderr, "synth: %s is broken (finite %d, length %.2f s, silent ends %d)\n", name.c_str(),
                     finite, seconds, edgesOk);
    return finite && lengthOk && edgesOk;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: synth <out dir>\n");
        return 2;
    }
    const std::filesystem::path dir = argv[1];
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (ec) {
        std::fprintf(stderr, "synth: cannot make %s: %s\n", dir.c_str(), ec.message().c_str());
        return 1;
    }
    struct Clip { const char* name; Samples (*make)(); bool loop; };
    const Clip clips[] = {
        {"pour", pour, false},     {"splash", splash, false}, {"sugar", sugar, false},
        {"fizz", fizz, false},     {"bubbles", bubbles, false}, {"stir", stir, false},
        {"chime", chime, false},   {"door", door, false},     {"bite", bite, false},
        {"click", click, false},   {"sparkle", sparkle, false},
        {"squeeze", squeeze, false}, {"thump", thump, false}, {"freezer", freezer, false},
        {"ding", ding, false},     {"yum", yum, false},
        {"glug", glug, false},     {"whisk", whisk, false},   {"jingle", jingle, false},
        {"goodbye", goodbye, false},
        {"giggle", giggle, false}, {"cheer", cheer, false}, {"pop", pop, false},
        {"whoosh", whoosh, false},
        {"music", music, true},
    };
    for (const Clip& c : clips) {
        Samples s = c.make();
        if (!sane(c.name, s, c.loop)) return 1;
        auto path = dir / (std::string(c.name) + ".wav");
        if (!writeWav(path, s)) {
            std::fprintf(stderr, "synth: cannot write %s\n", path.c_str());
            return 1;
        }
    }
    return 0;
}
