// Renders the game's two long music tracks into 16-bit mono WAV files at build time:
//
//     quadrelle_make_music <output folder>     writes Gameplay.wav and Intro.wav there
//
// Each track is a loop of a few minutes made of sections that differ in chords, arpeggio
// rhythm, melody, bass figure and percussion, so a long game does not hear the same bars over
// and over. Everything is synthesised here from fixed numbers and a fixed-seed generator, so
// every build writes the same bytes: wavetable pads, two-operator FM plucks and bells, a round
// bass, soft noise hats and a sine kick, a feedback echo and a small Freeverb-style reverb.
//
// The timeline is circular: a note or an echo that runs past the end sounds again at the start,
// the recursive effects run twice round so the second lap is in steady state, and the tremolo
// makes whole cycles per loop. The last section leads back into the first, so the loop has no
// seam.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <string>
#include <vector>

namespace {

constexpr int kRate = 44100;
constexpr double kTwoPi = 6.283185307179586;

double Midi(int note) {
    return 440.0 * std::pow(2.0, (note - 69) / 12.0);
}

// The same sequence on every platform: splitmix64.
class Rng {
public:
    explicit Rng(std::uint64_t seed) : state_(seed) {}
    std::uint64_t Next() {
        std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    double Unit() { return static_cast<double>(Next() >> 11) * 0x1.0p-53; }
    int Below(int n) { return static_cast<int>(Unit() * n); }

private:
    std::uint64_t state_;
};

// A mono timeline whose writes past the end wrap round to the start.
struct Loop {
    std::vector<float> data;
    explicit Loop(double seconds) : data(static_cast<std::size_t>(std::lround(seconds * kRate))) {}
    std::size_t size() const { return data.size(); }
    void Add(std::size_t at, float v) { data[at % data.size()] += v; }
};

std::size_t At(double seconds) {
    return static_cast<std::size_t>(std::lround(seconds * kRate));
}

using Table = std::vector<float>;

Table Wavetable(const std::vector<double>& harmonics) {
    constexpr int kSize = 4096;
    Table table(kSize + 1, 0.0f);
    for (std::size_t k = 0; k < harmonics.size(); ++k) {
        if (harmonics[k] == 0.0) continue;
        for (int i = 0; i < kSize; ++i)
            table[static_cast<std::size_t>(i)] +=
                static_cast<float>(harmonics[k] * std::sin(kTwoPi * (k + 1) * i / kSize));
    }
    float peak = 0.0f;
    for (float v : table) peak = std::max(peak, std::fabs(v));
    for (float& v : table) v /= peak > 0.0f ? peak : 1.0f;
    table[kSize] = table[0];
    return table;
}

// A sustained wavetable voice: raised-cosine attack, held for `seconds`, raised-cosine release.
void Pad(Loop& out, double start, double freq, double seconds, double attack, double release,
         double amp, const Table& table, double phase) {
    const double size = static_cast<double>(table.size() - 1);
    const std::size_t total = At(seconds + release);
    const std::size_t sustainEnd = At(seconds);
    const std::size_t attackN = std::max<std::size_t>(1, At(attack));
    const std::size_t releaseN = std::max<std::size_t>(1, total - sustainEnd);
    const double inc = freq * size / kRate;
    double pos = phase * size;
    const std::size_t base = At(start);
    for (std::size_t i = 0; i < total; ++i) {
        double env = 1.0;
        if (i < attackN)
            env = 0.5 - 0.5 * std::cos(std::numbers::pi * static_cast<double>(i) / attackN);
        else if (i >= sustainEnd)
            env = 0.5 +
                  0.5 * std::cos(std::numbers::pi * static_cast<double>(i - sustainEnd) / releaseN);
        const auto idx = static_cast<std::size_t>(pos);
        const double frac = pos - static_cast<double>(idx);
        const double s = table[idx] + (table[idx + 1] - table[idx]) * frac;
        out.Add(base + i, static_cast<float>(s * env * amp));
        pos += inc;
        if (pos >= size) pos -= size;
    }
}

// A two-operator FM note: soft electric-piano plucks (ratio 1) and bells (ratio 2 or 3.5). The
// modulation index falls faster than the level, so a note opens bright and mellows.
void Fm(Loop& out, double start, double freq, double amp, double decay, double index, double ratio,
        double seconds, double indexDecay = 0.0, double attack = 0.004) {
    if (indexDecay <= 0.0) indexDecay = decay * 0.35;
    const std::size_t total = At(seconds);
    const std::size_t attackN = std::max<std::size_t>(1, At(attack));
    const std::size_t tailN = std::max<std::size_t>(1, At(0.02));
    const double envStep = std::exp(-1.0 / (decay * kRate));
    const double indexStep = std::exp(-1.0 / (indexDecay * kRate));
    const double carInc = kTwoPi * freq / kRate;
    const double modInc = carInc * ratio;
    double env = 1.0, idx = index, car = 0.0, mod = 0.0;
    const std::size_t base = At(start);
    for (std::size_t i = 0; i < total; ++i) {
        double e = env;
        if (i < attackN) e *= static_cast<double>(i) / attackN;
        if (i + tailN > total) e *= static_cast<double>(total - i) / tailN;
        out.Add(base + i, static_cast<float>(amp * e * std::sin(car + idx * std::sin(mod))));
        env *= envStep;
        idx *= indexStep;
        car += carInc;
        mod += modInc;
        if (car > kTwoPi) car -= kTwoPi;
        if (mod > kTwoPi) mod -= kTwoPi;
    }
}

// A closed hat: a short burst of high-passed noise.
void Hat(Loop& out, double start, double amp, Rng& noise) {
    const std::size_t total = At(0.09);
    const double envStep = std::exp(-1.0 / (0.018 * kRate));
    const double a = std::exp(-kTwoPi * 6000.0 / kRate);
    double env = amp, low = 0.0;
    const std::size_t base = At(start);
    for (std::size_t i = 0; i < total; ++i) {
        const double x = noise.Unit() * 2.0 - 1.0;
        low = (1.0 - a) * x + a * low;
        out.Add(base + i, static_cast<float>((x - low) * env));
        env *= envStep;
    }
}

// A soft kick: a sine falling from 95 to 48 Hz under a quick decay.
void Kick(Loop& out, double start, double amp) {
    const std::size_t total = At(0.35);
    double phase = 0.0;
    const std::size_t base = At(start);
    for (std::size_t i = 0; i < total; ++i) {
        const double t = static_cast<double>(i) / kRate;
        const double f = 48.0 + 47.0 * std::exp(-t / 0.04);
        const double env = std::exp(-t / 0.11) * std::min(1.0, t / 0.002);
        out.Add(base + i, static_cast<float>(amp * env * std::sin(phase)));
        phase += kTwoPi * f / kRate;
    }
}

// Runs a recursive effect twice round the loop and keeps the second lap, so the tail of the end
// is already ringing at the start.
template <class Process>
std::vector<float> Circular(const std::vector<float>& x, Process process) {
    std::vector<float> twice(x);
    twice.insert(twice.end(), x.begin(), x.end());
    process(twice);
    return std::vector<float>(twice.begin() + static_cast<std::ptrdiff_t>(x.size()), twice.end());
}

void FeedbackDelay(std::vector<float>& x, double seconds, double feedback, double wet,
                   double dampCutoff) {
    const auto d = static_cast<std::size_t>(seconds * kRate);
    std::vector<double> buf(d, 0.0);
    const double a = std::exp(-kTwoPi * dampCutoff / kRate);
    double lp = 0.0;
    std::size_t j = 0;
    for (float& v : x) {
        const double delayed = buf[j];
        lp = (1.0 - a) * delayed + a * lp;
        buf[j] = v + lp * feedback;
        v = static_cast<float>(v + delayed * wet);
        if (++j == d) j = 0;
    }
}

// Six damped combs into two allpasses (the Freeverb layout, one channel).
void Reverb(std::vector<float>& x, double wet, double room, double damp) {
    const std::size_t n = x.size();
    std::vector<double> acc(n, 0.0);
    for (std::size_t length : {1116u, 1188u, 1277u, 1356u, 1422u, 1491u}) {
        std::vector<double> buf(length, 0.0);
        double store = 0.0;
        std::size_t j = 0;
        for (std::size_t i = 0; i < n; ++i) {
            const double y = buf[j];
            store = y * (1.0 - damp) + store * damp;
            buf[j] = x[i] * 0.01 + store * room;
            acc[i] += y;
            if (++j == length) j = 0;
        }
    }
    for (std::size_t length : {556u, 441u}) {
        std::vector<double> buf(length, 0.0);
        std::size_t j = 0;
        for (std::size_t i = 0; i < n; ++i) {
            const double b = buf[j];
            const double y = -acc[i] + b;
            buf[j] = acc[i] + b * 0.5;
            acc[i] = y;
            if (++j == length) j = 0;
        }
    }
    for (std::size_t i = 0; i < n; ++i) x[i] = static_cast<float>(x[i] + acc[i] * wet);
}

// ---------------------------------------------------------------------------------------------
// Arrangement

struct Chord {
    std::vector<int> pad;
    int bass;
};

enum class Arp { None, Eighths, Triplets, Syncopated, Sparse };
enum class Bass { Whole, Halves, Dotted, Pulse, RootFifth };
enum class Drums { None, Hats, HatsKick };

struct Section {
    std::vector<Chord> chords;  // one per chordBars, repeated to fill the section
    int bars;
    int chordBars;
    Arp arp;
    int arpPattern;
    Bass bass;
    Drums drums;
    // 0 for no melody; otherwise the seed of the phrase.
    std::uint64_t melodySeed;
    double padLevel;
    double arpLevel;
};

struct Style {
    double beat;  // seconds
    int beatsPerBar;
    const Table* padTable;
    double padAttack, padRelease;
    double melodyRatio, melodyDecay, melodyLevel;
    int melodyLow, melodyHigh;  // range of the tune
    double pluckDecay;
};

const std::array<std::array<int, 8>, 4> kArpPatterns{{
    {0, 2, 4, 3, 5, 3, 2, 1},
    {0, 3, 2, 4, 1, 3, 4, 2},
    {0, 1, 2, 3, 4, 5, 4, 2},
    {5, 3, 4, 1, 2, 0, 3, 1},
}};

// The chord's notes spread upward from `low`: six tones for the arpeggio.
std::vector<int> ArpTones(const Chord& chord, int low) {
    std::vector<int> tones;
    for (int octave = 0; tones.size() < 6 && octave < 4; ++octave) {
        for (int note : chord.pad) {
            int n = note;
            while (n < low) n += 12;
            n += 12 * octave;
            if (std::find(tones.begin(), tones.end(), n) == tones.end()) tones.push_back(n);
        }
    }
    std::sort(tones.begin(), tones.end());
    tones.resize(6);
    return tones;
}

bool InScale(int note, const std::vector<int>& scale) {
    return std::find(scale.begin(), scale.end(), ((note % 12) + 12) % 12) != scale.end();
}

// A tune over the section: two-bar cells of rhythm, each four-bar phrase answered by a variation
// of itself; strong beats land on chord tones, the others move by step in the scale.
void Melody(Loop& out, const Style& style, const Section& section, double start,
            const std::vector<int>& scale) {
    Rng rng(section.melodySeed);
    // Onsets and lengths in beats within a bar of four.
    const std::vector<std::vector<std::pair<double, double>>> rhythms = {
        {{0, 1.5}, {1.5, 0.5}, {2, 2}},
        {{0, 1}, {1, 1}, {2, 1}, {3, 1}},
        {{0, 3}, {3, 1}},
        {{0.5, 1}, {1.5, 1.5}, {3, 1}},
        {{0, 4}},
        {{0, 0.5}, {0.5, 0.5}, {1, 2}, {3, 1}},
    };
    std::vector<int> phrase;  // rhythm index per bar of a four-bar phrase
    phrase.reserve(4);
    for (int b = 0; b < 4; ++b) phrase.push_back(rng.Below(static_cast<int>(rhythms.size())));
    phrase[3] = 4;  // each phrase ends on a held note
    int note = (style.melodyLow + style.melodyHigh) / 2;
    std::vector<int> firstPhrase;
    std::size_t k = 0;
    for (int bar = 0; bar < section.bars; ++bar) {
        const Chord& chord = section.chords[static_cast<std::size_t>(
            (bar / section.chordBars) % static_cast<int>(section.chords.size()))];
        const bool answer = (bar / 4) % 2 == 1;
        if (bar % 8 == 0) firstPhrase.clear();
        if (bar % 8 == 4) k = 0;
        const auto& rhythm =
            rhythms[static_cast<std::size_t>(phrase[static_cast<std::size_t>(bar % 4)])];
        for (std::size_t i = 0; i < rhythm.size(); ++i) {
            const auto [onset, length] = rhythm[i];
            const bool strong = onset == 0.0 || onset == 2.0;
            // The answer repeats the first phrase's notes, except in its last two bars.
            if (answer && bar % 4 < 2 && k < firstPhrase.size()) {
                note = firstPhrase[k++];
            } else if (strong) {
                // The chord tone nearest to where the tune is.
                int best = note;
                int bestDistance = 99;
                for (int n = style.melodyLow; n <= style.melodyHigh; ++n) {
                    const bool tone = std::any_of(chord.pad.begin(), chord.pad.end(),
                                                  [&](int c) { return (n - c) % 12 == 0; });
                    const int distance = std::abs(n - note) + (rng.Below(3));
                    if (tone && distance < bestDistance && n != note) {
                        best = n;
                        bestDistance = distance;
                    }
                }
                note = best;
            } else {
                const int step = rng.Below(2) == 0 ? -1 : 1;
                int n = note + step;
                while (!InScale(n, scale)) n += step;
                if (n < style.melodyLow || n > style.melodyHigh) {
                    n = note - step;
                    while (!InScale(n, scale)) n -= step;
                }
                note = n;
            }
            if (!answer && bar % 4 < 2) firstPhrase.push_back(note);
            const double t =
                start + (bar * style.beatsPerBar + onset * style.beatsPerBar / 4.0) * style.beat;
            const double held = length * style.beatsPerBar / 4.0 * style.beat;
            const double level = style.melodyLevel * (strong ? 1.0 : 0.8);
            Fm(out, t, Midi(note), level, style.melodyDecay * std::min(2.0, 0.6 + held), 1.5,
               style.melodyRatio, held + 2.0, 0.25);
        }
    }
}

std::vector<float> Render(const Style& style, const std::vector<Section>& sections,
                          const std::vector<int>& scale, double reverbWet, double reverbRoom,
                          double echoBeats, std::uint64_t seed) {
    const double bar = style.beat * style.beatsPerBar;
    double seconds = 0.0;
    for (const Section& s : sections) seconds += s.bars * bar;
    Loop pads(seconds), plucks(seconds), lead(seconds), low(seconds), drums(seconds);
    const Table bassTable = Wavetable({1.0, 0.45, 0.18, 0.06});
    Rng rng(seed);
    Rng noise(seed ^ 0x5A5A5A5Aull);

    double start = 0.0;
    for (const Section& s : sections) {
        for (int bar0 = 0; bar0 < s.bars; bar0 += s.chordBars) {
            const Chord& chord = s.chords[static_cast<std::size_t>(
                (bar0 / s.chordBars) % static_cast<int>(s.chords.size()))];
            const double t0 = start + bar0 * bar;
            const double chordSeconds = s.chordBars * bar;
            for (int note : chord.pad)
                for (double cents : {-7.0, 6.0})
                    Pad(pads, t0, Midi(note) * std::pow(2.0, cents / 1200.0), chordSeconds,
                        style.padAttack, style.padRelease, 0.05 * s.padLevel, *style.padTable,
                        rng.Unit());

            // Bass.
            const double f = Midi(chord.bass);
            switch (s.bass) {
                case Bass::Whole:
                    Pad(low, t0, f, chordSeconds - 0.4, 0.3, 0.8, 0.2, bassTable, 0.0);
                    break;
                case Bass::Halves:
                    for (int h = 0; h < 2 * s.chordBars; ++h)
                        Pad(low, t0 + h * bar / 2, f, bar / 2 - 0.3, 0.08, 0.5, 0.18, bassTable,
                            0.0);
                    break;
                case Bass::Dotted:
                    // 3 + 3 + 2 eighths.
                    for (int b = 0; b < s.chordBars; ++b)
                        for (double on : {0.0, 1.5, 3.0})
                            Pad(low, t0 + b * bar + on * style.beat, f,
                                (on < 3.0 ? 1.5 : 1.0) * style.beat - 0.15, 0.05, 0.3, 0.18,
                                bassTable, 0.0);
                    break;
                case Bass::Pulse:
                    for (int e = 0; e < 8 * s.chordBars; ++e)
                        Pad(low, t0 + e * style.beat / 2, e % 8 == 7 ? f * 1.5 : f,
                            style.beat / 2 - 0.08, 0.02, 0.12, e % 2 == 0 ? 0.17 : 0.12, bassTable,
                            0.0);
                    break;
                case Bass::RootFifth:
                    for (int b = 0; b < s.chordBars; ++b) {
                        Pad(low, t0 + b * bar, f, bar / 2 - 0.3, 0.15, 0.6, 0.19, bassTable, 0.0);
                        Pad(low, t0 + b * bar + bar / 2, f * 1.5, bar / 2 - 0.4, 0.15, 0.6, 0.13,
                            bassTable, 0.0);
                    }
                    break;
            }

            // Arpeggio.
            if (s.arp != Arp::None) {
                const std::vector<int> tones = ArpTones(chord, 62);
                const auto& pattern = kArpPatterns[static_cast<std::size_t>(s.arpPattern)];
                int perBar = 8;
                if (s.arp == Arp::Triplets) perBar = style.beatsPerBar * 3;
                if (s.arp == Arp::Syncopated) perBar = 16;
                if (s.arp == Arp::Sparse) perBar = 4;
                for (int b = 0; b < s.chordBars; ++b) {
                    for (int step = 0; step < perBar; ++step) {
                        // Sixteenths leave gaps in a fixed, off-beat figure.
                        if (s.arp == Arp::Syncopated && !((0x6D6Bu >> step) & 1u)) continue;
                        const double t = t0 + b * bar + step * bar / perBar;
                        const double accent =
                            step == 0
                                ? 1.0
                                : (step % (perBar / 4 > 0 ? perBar / 4 : 1) == 0 ? 0.8 : 0.62);
                        const int tone = tones[static_cast<std::size_t>(
                            pattern[static_cast<std::size_t>((step + b * 3) % 8)])];
                        const int note = s.arp == Arp::Sparse ? tone + 12 : tone;
                        Fm(plucks, t, Midi(note),
                           0.15 * s.arpLevel * accent * (0.95 + 0.1 * rng.Unit()), style.pluckDecay,
                           1.2, 1.0, 1.4);
                    }
                }
            }
        }

        // Percussion.
        if (s.drums != Drums::None) {
            for (int b = 0; b < s.bars; ++b) {
                for (int e = 0; e < 2 * style.beatsPerBar; ++e) {
                    const double t = start + b * bar + e * style.beat / 2;
                    Hat(drums, t, e % 2 == 1 ? 0.05 : 0.028, noise);
                }
                if (s.drums == Drums::HatsKick) {
                    Kick(drums, start + b * bar, 0.5);
                    Kick(drums, start + b * bar + 2.5 * style.beat, 0.32);
                }
            }
        }

        if (s.melodySeed != 0) Melody(lead, style, s, start, scale);
        start += s.bars * bar;
    }

    // Tremolo on the pads, four cycles per section on average and whole cycles per loop.
    const std::size_t n = pads.size();
    const double cycles = 4.0 * static_cast<double>(sections.size());
    for (std::size_t i = 0; i < n; ++i)
        pads.data[i] *= static_cast<float>(
            0.88 + 0.12 * std::cos(kTwoPi * cycles * static_cast<double>(i) / n));

    std::vector<float> echoIn(n);
    for (std::size_t i = 0; i < n; ++i) echoIn[i] = plucks.data[i] + lead.data[i];
    std::vector<float> echo = Circular(echoIn, [&](std::vector<float>& x) {
        FeedbackDelay(x, echoBeats * style.beat, 0.36, 0.45, 2400.0);
    });
    std::vector<float> mix(n);
    for (std::size_t i = 0; i < n; ++i) mix[i] = pads.data[i] + echo[i] + low.data[i];
    mix = Circular(mix, [&](std::vector<float>& x) { Reverb(x, reverbWet, reverbRoom, 0.25); });
    // Drums stay drier, beside the reverb.
    for (std::size_t i = 0; i < n; ++i) mix[i] += drums.data[i];

    float peak = 0.0f;
    for (float v : mix) peak = std::max(peak, std::fabs(v));
    const float gain = peak > 0.0f ? 0.70f / peak : 1.0f;
    for (float& v : mix) v *= gain;
    return mix;
}

// ---------------------------------------------------------------------------------------------

std::vector<float> Gameplay() {
    static const Table softPad = Wavetable([] {
        std::vector<double> h;
        for (int k = 1; k <= 12; ++k) h.push_back(1.0 / std::pow(k, 1.7));
        return h;
    }());
    const Style style{0.75, 4, &softPad, 1.6, 2.2, 2.0, 0.9, 0.11, 69, 86, 0.45};
    // D major: Dmaj9, Bm9, Gmaj9, A(add9); Gmaj7, A6, F#m7, Bm7; Em7, Gmaj7, D/F#, Asus4;
    // Bm7, G6, D, A.
    const std::vector<Chord> home = {{{54, 57, 61, 64}, 38},
                                     {{50, 54, 57, 61}, 47},
                                     {{59, 62, 66, 69}, 43},
                                     {{52, 57, 61, 64}, 45}};
    const std::vector<Chord> lift = {{{55, 59, 62, 66}, 43},
                                     {{57, 61, 64, 66}, 45},
                                     {{54, 57, 61, 64}, 42},
                                     {{54, 57, 62, 64}, 47}};
    const std::vector<Chord> still = {{{55, 59, 62, 64}, 40},
                                      {{55, 59, 62, 66}, 43},
                                      {{54, 57, 62, 66}, 42},
                                      {{55, 57, 62, 64}, 45}};
    const std::vector<Chord> drive = {{{54, 57, 62, 66}, 47},
                                      {{55, 59, 62, 64}, 43},
                                      {{54, 57, 62, 66}, 38},
                                      {{52, 57, 61, 64}, 45}};
    const std::vector<Section> sections = {
        {home, 8, 2, Arp::Eighths, 0, Bass::Halves, Drums::None, 0, 1.0, 1.0},
        {lift, 8, 2, Arp::Eighths, 1, Bass::Dotted, Drums::Hats, 101, 0.9, 0.85},
        {home, 8, 2, Arp::Triplets, 2, Bass::Halves, Drums::HatsKick, 202, 0.9, 0.8},
        {still, 8, 2, Arp::Sparse, 3, Bass::Whole, Drums::None, 303, 1.3, 0.9},
        {drive, 8, 2, Arp::Syncopated, 3, Bass::Pulse, Drums::HatsKick, 404, 0.85, 0.85},
        {lift, 8, 2, Arp::Eighths, 0, Bass::Dotted, Drums::Hats, 505, 0.9, 0.9},
    };
    return Render(style, sections, {2, 4, 6, 7, 9, 11, 1}, 0.9, 0.84, 0.75, 11);
}

std::vector<float> Intro() {
    static const Table hollowPad = Wavetable({1.0, 0.08, 0.30, 0.05, 0.12, 0.03, 0.05, 0.0, 0.02});
    const Style style{1.0, 4, &hollowPad, 1.8, 2.5, 2.0, 1.1, 0.16, 67, 81, 0.35};
    // F major: Fmaj9, Am7, Dm9, Bbmaj7; Bbmaj7, C6, Am7, Dm7; Gm9, Bbmaj9, F/A, Csus4.
    const std::vector<Chord> home = {{{57, 60, 64, 67}, 41},
                                     {{55, 60, 64, 69}, 45},
                                     {{53, 57, 60, 64}, 38},
                                     {{57, 62, 65, 69}, 46}};
    const std::vector<Chord> turn = {{{57, 62, 65, 69}, 46},
                                     {{57, 60, 64, 67}, 48},
                                     {{55, 60, 64, 67}, 45},
                                     {{57, 60, 62, 65}, 38}};
    const std::vector<Chord> far = {{{57, 58, 62, 65}, 43},
                                    {{57, 60, 62, 65}, 46},
                                    {{57, 60, 65, 69}, 45},
                                    {{55, 60, 65, 67}, 48}};
    const std::vector<Section> sections = {
        {home, 8, 1, Arp::Eighths, 0, Bass::Whole, Drums::None, 17, 1.0, 0.45},
        {turn, 8, 1, Arp::Eighths, 1, Bass::RootFifth, Drums::None, 29, 1.0, 0.4},
        {far, 8, 1, Arp::Sparse, 2, Bass::Whole, Drums::None, 0, 1.3, 0.6},
        {home, 8, 1, Arp::Triplets, 3, Bass::RootFifth, Drums::None, 41, 0.95, 0.35},
    };
    return Render(style, sections, {5, 7, 9, 10, 0, 2, 4}, 1.2, 0.86, 0.75, 23);
}

bool WriteWav(const std::string& path, const std::vector<float>& samples) {
    std::ofstream out(path, std::ios::binary);
    if (!out) return false;
    auto u32 = [&](std::uint32_t v) {
        const char b[4] = {char(v & 0xFF), char(v >> 8 & 0xFF), char(v >> 16 & 0xFF),
                           char(v >> 24 & 0xFF)};
        out.write(b, 4);
    };
    auto u16 = [&](std::uint16_t v) {
        const char b[2] = {char(v & 0xFF), char(v >> 8 & 0xFF)};
        out.write(b, 2);
    };
    const auto dataBytes = static_cast<std::uint32_t>(samples.size() * 2);
    out.write("RIFF", 4);
    u32(36 + dataBytes);
    out.write("WAVEfmt ", 8);
    u32(16);
    u16(1);  // PCM
    u16(1);  // mono
    u32(kRate);
    u32(kRate * 2);
    u16(2);
    u16(16);
    out.write("data", 4);
    u32(dataBytes);
    std::vector<char> pcm(samples.size() * 2);
    for (std::size_t i = 0; i < samples.size(); ++i) {
        const float v = std::clamp(samples[i], -1.0f, 1.0f);
        const auto s = static_cast<std::int16_t>(std::lround(v * 32767.0f));
        pcm[2 * i] = static_cast<char>(s & 0xFF);
        pcm[2 * i + 1] = static_cast<char>((s >> 8) & 0xFF);
    }
    out.write(pcm.data(), static_cast<std::streamsize>(pcm.size()));
    return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <output folder>\n", argv[0]);
        return 2;
    }
    const std::string folder = argv[1];
    struct Job {
        const char* name;
        std::vector<float> (*make)();
    };
    for (const Job& job : {Job{"Gameplay", &Gameplay}, Job{"Intro", &Intro}}) {
        const std::vector<float> samples = job.make();
        const std::string path = folder + "/" + job.name + ".wav";
        // Written under a temporary name first, so an interrupted build leaves no half file.
        const std::string partial = path + ".part";
        // std::filesystem::rename replaces an earlier run's file on every system; the C
        // library's rename refuses to on Windows.
        std::error_code renamed;
        if (!WriteWav(partial, samples) ||
            (std::filesystem::rename(partial, path, renamed), renamed)) {
            std::fprintf(stderr, "cannot write %s\n", path.c_str());
            return 1;
        }
        std::printf("%s: %.1f s\n", path.c_str(), static_cast<double>(samples.size()) / kRate);
    }
    return 0;
}
