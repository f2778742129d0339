// The nonsense word a diphone is recorded in: the diphone's two phonemes with a neutral
// neighbour on each side that is not a pause, so that each of them is spoken whole, and stress
// on every vowel of the diphone, so that a vowel sounds the same in the diphones into it and
// out of it (espeak-ng reduces unstressed vowels) and is long and clear.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "diphonekit/phoneme_table.h"

namespace diphonekit {

struct Carrier {
    std::vector<std::string> phonemes;  // espeak-ng mnemonics, in order
    std::vector<PhonemeKind> kinds;     // the kind of each
    std::optional<size_t> left;         // index of the diphone's first phoneme (none: pause)
    std::optional<size_t> right;        // index of its second phoneme (none: pause)
    std::vector<size_t> stressed;       // indexes of the stressed phonemes

    // The [[...]] input for espeak-ng: phonemes kept apart with "|", the stress mark before
    // each stressed one.
    std::string Text() const;
};

Carrier MakeCarrier(const PhonemeEntry& left, const PhonemeEntry& right);

}  // namespace diphonekit
