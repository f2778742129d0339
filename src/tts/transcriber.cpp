/*
 * Turns the pattern lines into the phoneme list that MBROLA reads. For each token, Transcribe
 * writes a marker line and then a pause, a boundary, or the word's phonemes. For a word, it takes
 * a stress position from StressPosition unless IsUnstressedWord is true, and TranscribeWord
 * applies the letter rules found by rules_.FindRule. Once every token is done, ApplySandhi
 * rewrites the final r2 or s2 of each word when the next word starts with a vowel or a glide.
 */
#include "tts/transcriber.h"

#include "tts/stress.h"
#include "tts/text_bytes.h"

namespace tts {
namespace {

// ApplySandhi skips this byte at the start of a word's first phoneme before it tests for a vowel.
constexpr char kEndOfStress = '\xA8';  // ¨

}  // namespace

bool Transcriber::IsUnstressedWord(std::string_view word) {
    // Words are compared in upper case, since Transcribe upper-cases each word first. Any word
    // under three bytes counts as unstressed.
    if (word.size() < 3) return true;
    static const std::string kWords[] = {"POR", "DAS", "DOS", "COM", Cp1252("NÃO"), "SIM"};
    for (const std::string& w : kWords) {
        if (word == w) return true;
    }
    return false;
}

void Transcriber::PauseMark(char c, Lines& list) {
    // The blank is a pause mark too, but it adds no pause line; a byte that is not a pause mark
    // adds nothing either.
    if (c == ' ' || !IsPauseMark(c)) return;
    list.push_back(std::string("_") + c);
}

Lines Transcriber::Transcribe(const Lines& pattern_lines) const {
    Lines list;
    for (const std::string& line : pattern_lines) {
        list.push_back(";" + line);
        // The word starts after the three pattern digits and the '|'.
        std::string word = Upper(line.size() > 4 ? std::string_view(line).substr(4) : "");
        if (word.empty()) {
            // A boundary token gets the boundary line and also an empty word end.
            list.push_back("__");
            list.push_back("");
        } else if (IsPauseMark(word[0])) {
            PauseMark(word[0], list);
        } else {
            exceptions_.LookUpException(word);
            TranscribeWord(word, IsUnstressedWord(word) ? 0 : StressPosition(word), list);
        }
    }
    list.push_back("__");
    ApplySandhi(list);
    return list;
}

void Transcriber::TranscribeWord(std::string_view word, int stress, Lines& list) const {
    // When stress is below 1, the word starts out as already marked, so no ">" is added.
    bool marked = stress < 1;
    std::string symbol;
    size_t p = 0;  // 0-based; the stress position counts from 1
    while (p < word.size()) {
        const Rule* rule = rules_.FindRule(word, p);
        if (rule == nullptr) {
            ++p;  // a letter no rule knows is not spoken
            continue;
        }
        const std::string_view output = std::string_view(rule->output).substr(0, kAppliedOutput);
        for (char c : output) {
            // The mark goes before the first byte of output made at or after the 1-based stress
            // letter. For CASA with stress 2, C at p=0 gives "k" unmarked, and A at p=1 (1+1 >= 2)
            // gives ">a". A silent letter makes no output, so the mark passes on to the next
            // letter.
            if (!marked && static_cast<int>(p) + 1 >= stress) {
                symbol += '>';
                marked = true;
            }
            // '&' closes the current symbol and starts a new one, so "k&s" gives "k" and "s".
            if (c == '&') {
                list.push_back(symbol);
                symbol.clear();
            } else {
                symbol += c;
            }
        }
        // A rule with empty output, as for a silent letter, adds no line.
        if (!output.empty()) {
            list.push_back(symbol);
            symbol.clear();
        }
        p += rule->focus.size();
    }
    // By this point symbol is always empty, so this appends the empty line that ends the word.
    list.push_back(symbol);
}

void Transcriber::ApplySandhi(Lines& list) {
    // Starting at 3 keeps i - 2 inside the list. A marker line at position 0 to 2 has no earlier
    // word to link to.
    size_t i = 3;
    while (i + 1 < list.size()) {
        if (list[i].empty() || list[i][0] != ';') {
            ++i;
            continue;
        }
        std::string_view next = list[i + 1];
        if (!next.empty() && next[0] == kEndOfStress) next.remove_prefix(1);
        // Only lower-case vowels and w, y count. A stressed first phoneme such as ">i" starts with
        // '>', and a pause line starts with '_', so neither of them links.
        if (!next.empty() && std::string_view("aeiouwy").find(next[0]) != std::string_view::npos) {
            std::string& last = list[i - 2];
            if (last == "r2") {
                last = "r";
            } else if (last == "s2") {
                last = "z";
            }
        }
        // The line after the marker has already been examined, so it is skipped.
        i += 2;
    }
}

}  // namespace tts
