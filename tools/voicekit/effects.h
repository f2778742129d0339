// The game's two sound effects, made by additive synthesis rather than recorded: a short bright
// chime for a found pair ("ACERTO") and a longer fanfare for the win ("GANHOU").
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace voicekit {

struct Note {
    double start = 0.0;      // seconds from the beginning of the sound
    double length = 0.0;     // seconds until the release begins
    double frequency = 0.0;  // Hz of the fundamental
    double level = 1.0;      // relative loudness
};

struct Timbre {
    std::vector<double> partials;  // amplitude of harmonic 1, 2, 3 ...
    double attack = 0.005;         // seconds to full level
    double decay = 4.0;            // exponential fall per second while the note holds
    double release = 0.08;         // seconds of fade after the note's length
};

// Sums the notes, each a set of harmonics under an attack / decay / release envelope, at
// `rate`. Harmonics at or above 45 % of the rate are left out so that nothing aliases.
std::vector<float> RenderNotes(std::span<const Note> notes, const Timbre& timbre, uint32_t rate);

// Two rising notes with a bell-like ring, about a third of a second.
std::vector<float> SynthesizeSuccess(uint32_t rate);
// A rising brass-like arpeggio ending on a held major chord, about two seconds.
std::vector<float> SynthesizeFanfare(uint32_t rate);

}  // namespace voicekit
