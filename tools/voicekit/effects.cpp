// Additive synthesis of the game's effects: every note is a few harmonics of its fundamental
// under one envelope, and the effects are short note lists in equal temperament.
#include "voicekit/effects.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace voicekit {
namespace {

// Hz of a note given in semitones from A4 (440 Hz).
double Pitch(int semitones_from_a4) {
    // Semitones count from A4, so kC5 = 3 gives 440 · 2^(3/12) ≈ 523.25 Hz and each 12 steps
    // doubles the frequency.
    return 440.0 * std::pow(2.0, semitones_from_a4 / 12.0);
}

// Offsets in semitones from A4 that are passed to Pitch; kC6 is kC5 plus one octave (15 = 3 + 12).
constexpr int kC5 = 3, kE5 = 7, kG5 = 10, kC6 = 15, kG4 = -2, kE6 = 19, kB6 = 26;

// A linear attack times an exponential decay while the note holds; after note.length the decay
// value reached there falls linearly to zero over the release. With the bell (decay 9, length
// 0.07) that value is exp(-0.63) ≈ 0.53, and 30 ms into its 60 ms release it is ≈ 0.27.
double Envelope(double t, const Note& note, const Timbre& timbre) {
    if (t < 0.0) return 0.0;
    const double attack = t < timbre.attack ? t / timbre.attack : 1.0;
    const double held = std::exp(-timbre.decay * std::min(t, note.length));
    if (t <= note.length) return attack * held;
    const double after = t - note.length;
    if (after >= timbre.release) return 0.0;
    // When the release begins (after = 0) this equals the held branch's value once the attack has
    // finished, so there is no step.
    return held * (1.0 - after / timbre.release);
}

}  // namespace

std::vector<float> RenderNotes(std::span<const Note> notes, const Timbre& timbre, uint32_t rate) {
    if (rate == 0) return {};
    double end = 0.0;
    for (const Note& n : notes)
        end = std::max(end, n.start + n.length + timbre.release);
    // Room for the latest note plus its release: the fanfare's chord ends at 0.85 + 1.00 + 0.15 =
    // 2.0 s, which is 44101 samples at 22050 Hz.
    std::vector<float> out(static_cast<size_t>(end * rate) + 1, 0.0f);
    for (const Note& note : notes) {
        // Each note is added into the shared buffer, so overlapping notes such as the final chord
        // sum their samples.
        const auto first = static_cast<size_t>(note.start * rate);
        const auto count = static_cast<size_t>((note.length + timbre.release) * rate) + 1;
        for (size_t i = 0; i < count && first + i < out.size(); ++i) {
            // t counts from the note's own start, so every note begins at phase zero and its
            // envelope is evaluated in its own time.
            const double t = static_cast<double>(i) / rate;
            double value = 0.0;
            for (size_t h = 0; h < timbre.partials.size(); ++h) {
                const double f = note.frequency * static_cast<double>(h + 1);
                // Partials rise with h, so the first one that is too high ends the loop. For 2000
                // Hz at 11025 the limit is 4961.25 Hz: 4000 Hz is kept and 6000 Hz is dropped.
                if (f >= 0.45 * rate) break;
                value += timbre.partials[h] * std::sin(2.0 * std::numbers::pi * f * t);
            }
            out[first + i] += static_cast<float>(note.level * Envelope(t, note, timbre) * value);
        }
    }
    return out;
}

std::vector<float> SynthesizeSuccess(uint32_t rate) {
    const Note notes[] = {{0.00, 0.07, Pitch(kE6), 0.8}, {0.07, 0.22, Pitch(kB6), 1.0}};
    // Fields in order are partials, attack, decay and release: a 3 ms attack and fast decay,
    // ending about 0.35 s after the start.
    const Timbre bell{{1.0, 0.35, 0.2, 0.1}, 0.003, 9.0, 0.06};
    return RenderNotes(notes, bell, rate);
}

std::vector<float> SynthesizeFanfare(uint32_t rate) {
    const Note notes[] = {
        {0.00, 0.11, Pitch(kG4), 0.8}, {0.13, 0.11, Pitch(kC5), 0.8}, {0.26, 0.11, Pitch(kE5), 0.8},
        {0.39, 0.30, Pitch(kG5), 0.9}, {0.72, 0.11, Pitch(kE5), 0.8}, {0.85, 1.00, Pitch(kG5), 0.9},
        {0.85, 1.00, Pitch(kE5), 0.5}, {0.85, 1.00, Pitch(kC5), 0.5}, {0.85, 1.00, Pitch(kC6), 0.4},
    };
    // A slower 20 ms attack and a decay of 0.6 per second let the held chord sustain.
    const Timbre brass{{1.0, 0.6, 0.45, 0.3, 0.2, 0.12}, 0.02, 0.6, 0.15};
    return RenderNotes(notes, brass, rate);
}

}  // namespace voicekit
