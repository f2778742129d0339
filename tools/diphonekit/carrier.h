// The nonsense word a diphone is recorded in: the diphone's two phonemes with a neutral
// neighbour on each side that is not a pause, so that each of them is spoken whole, and the
// stress on the diphone's own vowel where it has one, so that the vowel is long and clear.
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
    size_t stressed = 0;                // index of the stressed phoneme

    // The [[...]] input for espeak-ng: phonemes kept apart with "|", the stress mark before
    // the stressed one.
    std::string Text() const;
};

Carrier MakeCarrier(const PhonemeEntry& left, const PhonemeEntry& right);

}  // namespace diphonekit
