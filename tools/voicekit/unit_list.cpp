// Generating the unit list from the notation. The carriers put a neutral vowel before an onset,
// so that a stop keeps its closure and a tap sounds like one, and a pause after a unit that ends
// in a vowel, so that the vowel ends whole; a vowel alone starts after a pause. A consonant
// alone stands between two vowels, where espeak-ng speaks every consonant in full (a final l,
// for one, melts into the vowel before it). A reduced vowel (the final o, e and a of "dado",
// "rede", "casa") is recorded after a stressed syllable, where espeak-ng makes it short and
// weak, with its onset when it has one.
#include "voicekit/unit_list.h"

#include <algorithm>
#include <set>

namespace voicekit {
namespace {

constexpr char kPause[] = "_:";
constexpr char kNeutralVowel[] = "&";  // the unstressed a of "casa"
constexpr char kStressedVowel[] = "'a";
constexpr char kMurmurVowel[] = "'&~";
// "|" keeps espeak-ng from reading the stressed a and a reduced vowel after it as a diphthong.
constexpr char kBeforeReduced[] = "'a|";

bool IsVowelLetter(char c) {
    return c == 'a' || c == 'e' || c == 'i' || c == 'o' || c == 'u';
}
bool IsGlideLetter(char c) {
    return c == 'w' || c == 'y';
}
bool IsMark(char c) {
    return c == '^' || c == '~';
}

// a, a^, a~ ...
bool IsVowelForm(const std::string& l) {
    return (l.size() == 1 && IsVowelLetter(l[0])) ||
           (l.size() == 2 && IsVowelLetter(l[0]) && IsMark(l[1]));
}

// aw, ew^, aw~ ...: a diphthong written as a unit names it, its mark after the glide.
bool IsGlidedForm(const std::string& l) {
    return (l.size() == 2 || (l.size() == 3 && IsMark(l[2]))) && IsVowelLetter(l[0]) &&
           IsGlideLetter(l[1]);
}

// ah, ih, uh: the short, weak vowels after the stressed syllable.
bool IsReducedForm(const std::string& l) {
    return l.size() == 2 && (l[0] == 'a' || l[0] == 'i' || l[0] == 'u') && l[1] == 'h';
}

// The full vowel a reduced one stands for: uh u, ih i, ah a^.
std::string FullVowelOf(const std::string& reduced) {
    return reduced[0] == 'a' ? "a^" : reduced.substr(0, 1);
}

bool IsMurmur(const std::string& l) {
    return l == "nn";
}

// p, nh, tch, kw, w ...: no vowel and no mark.
bool IsConsonantForm(const std::string& l) {
    return !IsMurmur(l) && !IsReducedForm(l) &&
           std::none_of(l.begin(), l.end(), [](char c) { return IsVowelLetter(c) || IsMark(c); });
}

}  // namespace

std::string UnitName(const std::string& letters) {
    std::string name = "$";
    for (char c : letters) {
        if (c == '^') {
            name += "CIRC";
        } else if (c == '~') {
            name += "TIL";
        } else {
            name += static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c);
        }
    }
    return name;
}

UnitList MakeUnitList(const Notation& notation, FinalVowels finals) {
    std::vector<std::string> vowels;
    std::vector<std::string> consonants;
    std::vector<std::string> reduced;
    UnitList list;
    // `before` and `after` are carrier phonemes around the unit, each one sounding phoneme.
    const auto add = [&](const std::string& letters, UnitKind kind, const std::string& before,
                         const std::string& after, const std::string& stress,
                         const std::string& named = "") {
        const std::string name = named.empty() ? UnitName(letters) : named;
        if (name.size() > kMostUnitNameBytes) {
            list.too_long.push_back(name);
            return;
        }
        std::string phonemes;
        if (kind == UnitKind::kSyllable) {
            // The stress mark stands before the vowel, not before the onset.
            const size_t vowel = letters.find_first_of("aeiou");
            phonemes = *notation.PhonemesOf(letters.substr(0, vowel)) + "'" +
                       *notation.PhonemesOf(letters.substr(vowel));
        } else {
            phonemes = stress + *notation.PhonemesOf(letters);
        }
        list.units.push_back({name, letters, kind, kPause + before + phonemes + after + kPause,
                              before.empty() ? 0u : 1u, after.empty() ? 0u : 1u});
    };
    // A reduced vowel, alone or after `onset`; a whole database records the full syllable
    // under the reduced unit's name.
    const auto add_reduced = [&](const std::string& onset, const std::string& vowel) {
        const std::string name = UnitName(onset + vowel);
        if (finals == FinalVowels::kReduced) {
            add(onset + vowel, UnitKind::kReduced, kBeforeReduced, "", "", name);
        } else if (onset.empty()) {
            add(FullVowelOf(vowel), UnitKind::kVowel, "", "", "'", name);
        } else {
            add(onset + FullVowelOf(vowel), UnitKind::kSyllable, kNeutralVowel, "", "", name);
        }
    };
    for (const NotationEntry& e : notation.entries) {
        if (IsReducedForm(e.letters)) {
            reduced.push_back(e.letters);
            add_reduced("", e.letters);
        } else if (IsVowelForm(e.letters)) {
            vowels.push_back(e.letters);
            add(e.letters, UnitKind::kVowel, "", "", "'");
        } else if (IsGlidedForm(e.letters)) {
            add(e.letters, UnitKind::kGlided, "", "", "'");
        } else if (IsMurmur(e.letters)) {
            add(e.letters, UnitKind::kMurmur, kMurmurVowel, "", "");
        } else if (IsConsonantForm(e.letters)) {
            consonants.push_back(e.letters);
            add(e.letters, UnitKind::kLone, kStressedVowel, kNeutralVowel, "");
        }
    }
    for (const std::string& onset : consonants) {
        for (const std::string& vowel : vowels)
            add(onset + vowel, UnitKind::kSyllable, kNeutralVowel, "", "");
        for (const std::string& vowel : reduced)
            add_reduced(onset, vowel);
    }
    if (vowels.empty() || consonants.empty()) {
        list.error = "the notation names no vowel or no consonant";
    }
    std::sort(list.units.begin(), list.units.end(),
              [](const UnitSpec& a, const UnitSpec& b) { return a.name < b.name; });
    std::set<std::string> seen;
    for (const UnitSpec& unit : list.units) {
        if (!seen.insert(unit.name).second) list.error = "two units are named " + unit.name;
    }
    return list;
}

}  // namespace voicekit
