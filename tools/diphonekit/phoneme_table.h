// The phonemes of the diphone voice and the espeak-ng phonemes that record them
// (voice/br4/fonemas.txt, whose grammar is written at its top and in phoneme_table.cpp).
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace diphonekit {

enum class PhonemeKind {
    kPause,      // "_"
    kVowel,      // may carry the carrier word's stress
    kGlide,      // vowel-like, never stressed
    kStop,       // voiceless plosive: silent closure, then a burst
    kVoiceless,  // other voiceless consonants
    kVoiced,     // voiced consonants
};

struct PhonemeEntry {
    std::string symbol;                // br4's name: "a", "ee", "lh", "r2", "_"
    std::string espeak;                // the mnemonic that records it: "E", "l^", "*"
    std::string espeak_before_voiced;  // instead of `espeak` before a voiced consonant, or empty
    PhonemeKind kind = PhonemeKind::kVoiced;
    std::string espeak_coda;  // instead of `espeak` before a consonant or a pause, or empty

    bool IsVowelLike() const { return kind == PhonemeKind::kVowel || kind == PhonemeKind::kGlide; }
};

struct PhonemeTable {
    std::vector<PhonemeEntry> entries;  // in file order
    const PhonemeEntry* Find(std::string_view symbol) const;
};

struct PhonemeTableResult {
    PhonemeTable table;
    std::string error;  // "line N: ..." when the table is refused
    bool ok() const { return error.empty(); }
};

PhonemeTableResult ParsePhonemeTable(std::string_view text);

using DiphoneName = std::pair<std::string, std::string>;

// Every ordered pair of the table's phonemes but pause to pause, in table order.
std::vector<DiphoneName> AllDiphones(const PhonemeTable& table);

// The diphones an engine's diphone list names: one a line, "!", "*" and ";" lines and empty
// lines skipped; the first name is the run of name bytes ("2", "@", "_", letters) that opens
// the line, the second the next run after other bytes; the rest of the line is ignored. Each
// pair is taken once, in file order.
std::vector<DiphoneName> ParseDiphoneList(std::string_view text);

}  // namespace diphonekit
