/*
 * Turns Windows-1252 text into words the later stages can pronounce, in one left-to-right pass.
 * NormaliseText looks at the byte under a shared position and hands digit runs to ReadNumber and
 * letter runs to ReadWord. Both take that position by reference and leave it after what they
 * consumed, so the main loop resumes there. Number words come from SpellCardinal, SpellOrdinal and
 * UnitWord, and symbol names come from CharName. The abbreviation table is asked twice: by
 * ReadWord, to keep a vowelless word unspelled, and by NormaliseText, to expand it.
 */
#include "tts/normaliser.h"

#include "tts/char_names.h"
#include "tts/number_words.h"
#include "tts/text_bytes.h"

namespace tts {
namespace {

// ReadNumber stops before the value would reach this limit, and NormaliseText reads the leftover
// digits as a further number, so "12345678901234567890" is spoken as 123456789012345 and then
// 67890.
constexpr int64_t kNumberLimit = 1000000000000000;  // 10^15: one number has at most 15 digits
constexpr char kOrdinalMasculine = '\xBA';          // º
constexpr char kOrdinalFeminine = '\xAA';           // ª

bool At(std::string_view text, size_t p, std::string_view what) {
    return p <= text.size() && text.substr(p, what.size()) == what;
}

bool DigitAt(std::string_view text, size_t p) {
    return p < text.size() && IsDigit(text[p]);
}

// A "." between digits separates thousands when exactly three digits follow it.
bool IsThousandsSeparator(std::string_view text, size_t p) {
    // Callers keep p inside the text. "1.000" qualifies, but "1.5" and "1.0000" do not, so their
    // dot is read as a decimal point instead.
    return text[p] == '.' && DigitAt(text, p + 1) && DigitAt(text, p + 2) && DigitAt(text, p + 3) &&
           !DigitAt(text, p + 4);
}

}  // namespace

std::string Normaliser::NormaliseText(std::string_view text) const {
    if (text.size() == 1) return CharName(text[0]);
    std::string out;
    size_t p = 0;
    while (p < text.size()) {
        const char c = text[p];
        if (p > 0 && c == '-' && text[p - 1] == ' ' && p + 1 < text.size() && text[p + 1] == ' ') {
            out += ',';
            ++p;
        } else if (c == '-' && DigitAt(text, p + 1)) {
            out += "menos ";
            ++p;
        } else if (IsDigit(c)) {
            out += ReadNumber(text, p) + " ";
            // Thousands dots never reach this loop because ReadNumber has consumed them, so "1.5"
            // gives "um ponto cinco" and "3,5" gives "três vírgula cinco".
            while (p < text.size() && (text[p] == ',' || text[p] == '.') && DigitAt(text, p + 1)) {
                out += text[p] == ',' ? Cp1252("vírgula ") : std::string("ponto ");
                ++p;
                out += ReadNumber(text, p) + " ";
            }
        } else if (IsLetter(c)) {
            const std::string word = ReadWord(text, p);
            std::string expansion;
            // The word looked up is ReadWord's result, which is spelled out when vowelless unless
            // ReadWord found it in the table. Expansion needs both the stop and a blank, so "o
            // Sr." at the end stays as written.
            if (At(text, p, ". ")) expansion = abbreviations_.LookUpAbbreviation(word);
            if (!expansion.empty()) {
                out += expansion;
                ++p;  // the full stop; the blank stays
            } else {
                out += word;
            }
        } else if (At(text, p, "...")) {
            out += "... ";
            p += 3;
        } else if (c == '.' && p + 1 < text.size() && text[p + 1] != ' ') {
            out += " " + CharName('.') + " ";
            ++p;
        } else {
            if (IsPauseMark(c)) {
                out += c;
            } else if (c != '\t' && c != '\n' && c != '\r') {
                out += " " + CharName(c) + " ";
            }
            ++p;
        }
    }
    return out;
}

std::string Normaliser::ReadWord(std::string_view text, size_t& p) const {
    const size_t start = p;
    bool hasVowel = false;
    while (p < text.size() && IsLetter(text[p])) {
        if (!IsConsonant(text[p])) hasVowel = true;
        ++p;
        if (p < text.size() && text[p] == '-') ++p;
    }
    const std::string_view word = text.substr(start, p - start);
    if (hasVowel) return std::string(word);
    // A vowelless word keeps its letters only before a dot and when it is a known abbreviation, so
    // "Sr" before a blank is spelled instead.
    if (At(text, p, ".") && !abbreviations_.LookUpAbbreviation(word).empty()) {
        return std::string(word);
    }
    std::string spelled;
    for (char c : word)
        spelled += CharName(c);
    return spelled;
}

std::string Normaliser::ReadNumber(std::string_view text, size_t& p) const {
    size_t end = p;
    bool hyphen = false;
    while (end < text.size() && (IsDigit(text[end]) || text[end] == '-')) {
        hyphen |= text[end] == '-';
        ++end;
    }
    if (hyphen) {
        // A code such as a date or a telephone number is read one character at a time.
        std::string out;
        for (; p < end; ++p)
            out +=
                text[p] == '-' ? std::string(" ") + Cp1252("traço") : " " + UnitWord(text[p] - '0');
        return out;
    }
    std::string prefix;
    // Each zero followed by another digit is said on its own. The last digit always enters the
    // value, so "000" gives "zero zero zero".
    while (p < text.size() && text[p] == '0' && DigitAt(text, p + 1)) {
        prefix += "zero ";
        ++p;
    }
    int64_t value = 0;
    while (p < text.size()) {
        if (IsDigit(text[p])) {
            const int64_t next = value * 10 + (text[p] - '0');
            if (next >= kNumberLimit) break;
            value = next;
            ++p;
        } else if (IsThousandsSeparator(text, p)) {
            ++p;
        } else {
            break;
        }
    }
    if (p >= text.size() || text[p] == ' ') return prefix + SpellCardinal(value);
    if (text[p] == kOrdinalMasculine || text[p] == kOrdinalFeminine) {
        const bool feminine = text[p] == kOrdinalFeminine;
        ++p;
        return SpellOrdinal(feminine ? "f" : "m", value);
    }
    struct Suffix {
        std::string_view text, gender, plural;
    };
    // These endings include their stop, which is consumed. "3o." gives "terceiro", and "2os."
    // gives "segundos" by appending "s".
    static constexpr Suffix kSuffixes[] = {
        {"o.", "m", ""}, {"a.", "f", ""}, {"os.", "m", "s"}, {"as.", "f", "s"}};
    for (const Suffix& suffix : kSuffixes) {
        if (At(text, p, suffix.text)) {
            p += suffix.text.size();
            return SpellOrdinal(suffix.gender, value) + std::string(suffix.plural);
        }
    }
    return prefix + SpellCardinal(value);
}

}  // namespace tts
