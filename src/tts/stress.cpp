// The scan runs from the last letter towards the first through the states below; each row of
// Next() is one state's table: what each letter does and where it leads.
#include "tts/stress.h"

#include <string>

#include "tts/text_bytes.h"

namespace tts {
namespace {

enum class State {
    End,
    FinalVowel,
    SeekPenult,
    PenultIorU,
    GlideBeforeFinal,
    GlideBeforePenult,
    FinalU,
    FinalI,
    GlideBeforeFinalI,
    FinalConsonant,
    FinalM,
    Stop,
};

bool IsAccentedVowel(char c) {
    switch (static_cast<unsigned char>(c)) {
        case 0xE0:
        case 0xE1:
        case 0xE2:
        case 0xE3:  // à á â ã
        case 0xE9:
        case 0xEA:
        case 0xED:  // é ê í
        case 0xF3:
        case 0xF4:
        case 0xF5:
        case 0xFA:  // ó ô õ ú
            return true;
        default:
            return false;
    }
}

bool IsStressVowel(char c) {
    switch (c) {
        case 'a':
        case 'e':
        case 'i':
        case 'o':
        case 'u':
        case 'w':
        case 'y':
        case '\xFC':  // ü
            return true;
        default:
            return false;
    }
}

bool IsOneOf(char c, std::string_view set) {
    return set.find(c) != std::string_view::npos;
}

// One step of the scan at the letter `c` in position `i` of `word` (lower case); may set `r`.
State Next(State state, std::string_view word, int i, int& r) {
    const char c = word[static_cast<size_t>(i - 1)];
    const char before = i >= 2 ? word[static_cast<size_t>(i - 2)] : '\0';
    switch (state) {
        case State::End:
            if (IsOneOf(c, "aeo")) return r = i, State::FinalVowel;
            if (c == 'u') return r = i, State::FinalU;
            if (c == 'i') return r = i, State::FinalI;
            if (c == 's') return State::End;
            if (c == 'm') return State::FinalM;
            // A final "ns" is the plural of a final "m" (homem, homens) and is stressed alike.
            if (c == 'n' && i + 1 == static_cast<int>(word.size()) && word.back() == 's') {
                return State::FinalM;
            }
            return State::FinalConsonant;
        case State::FinalVowel:
            if (c == 'u') return State::GlideBeforeFinal;
            // An i between a vowel and the final one is a glide: praia, meio, passeio.
            if (c == 'i' && IsOneOf(before, "aeo")) return r = i - 1, State::Stop;
            if (IsOneOf(c, "aeiowy\xFC")) return r = i, State::Stop;
            return State::SeekPenult;
        case State::SeekPenult:
            if (IsOneOf(c, "aeo")) return r = i, State::Stop;
            if (IsOneOf(c, "iu")) return r = i, State::PenultIorU;
            return State::SeekPenult;
        case State::PenultIorU:
            if (IsOneOf(c, "aeo")) return r = i, State::Stop;
            if (c == 'u') return State::GlideBeforePenult;
            return State::Stop;
        case State::GlideBeforeFinal:
            if (IsOneOf(c, "gq")) return r = i + 2, State::SeekPenult;
            return r = i + 1, State::Stop;
        case State::GlideBeforePenult:
            if (IsOneOf(c, "gq")) return r = i + 2, State::Stop;
            return r = i + 1, State::Stop;
        case State::FinalU:
            if (IsOneOf(c, "aeio")) return r = i, State::Stop;
            return State::Stop;
        case State::FinalI:
            if (IsOneOf(c, "aeo")) return r = i, State::FinalI;
            if (c == 'u') return State::GlideBeforeFinalI;
            return State::Stop;
        case State::GlideBeforeFinalI:
            if (IsOneOf(c, "gq")) return r = i + 2, State::Stop;
            return r = i + 1, State::Stop;
        case State::FinalConsonant:
            if (IsStressVowel(c)) return r = i, State::Stop;
            return State::FinalConsonant;
        case State::FinalM:
            if (IsOneOf(c, "iou")) return r = i, State::Stop;
            if (IsOneOf(c, "ae")) return r = i, State::FinalVowel;
            return State::End;
        case State::Stop:
            break;
    }
    return State::Stop;
}

}  // namespace

int StressPosition(std::string_view word) {
    const std::string lower = Lower(word);
    const int length = static_cast<int>(lower.size());
    bool anyVowel = false;
    for (int i = length; i >= 1; --i) {
        const char c = lower[static_cast<size_t>(i - 1)];
        if (IsAccentedVowel(c)) return i;
        anyVowel |= IsStressVowel(c);
    }
    if (!anyVowel) return 0;
    int r = 0;
    State state = State::End;
    for (int i = length; i >= 1 && state != State::Stop; --i)
        state = Next(state, lower, i, r);
    return r;
}

}  // namespace tts
