// Reading the notation table.
//
//   line               meaning
//   # text             comment
//   (blank)            ignored
//   LETTERS PHONEMES   our letters, blanks, the espeak-ng mnemonics; the rest is an example
//
//   "e^w     eU      meu"  ->  letters "e^w", phonemes "eU"
#include "voicekit/notation.h"

#include <cctype>

namespace voicekit {
namespace {

std::string Lower(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r';
}

// The next blank-separated field of `line` from `at`, which moves past it.
std::string_view NextField(std::string_view line, size_t& at) {
    while (at < line.size() && IsBlank(line[at]))
        ++at;
    const size_t start = at;
    while (at < line.size() && !IsBlank(line[at]))
        ++at;
    return line.substr(start, at - start);
}

// Letters are what the rule file may write in a unit: ASCII letters and the two marks.
bool ValidLetters(std::string_view letters) {
    for (char c : letters) {
        if (!std::isalpha(static_cast<unsigned char>(c)) && c != '^' && c != '~') return false;
    }
    return !letters.empty();
}

// The phonemes go inside [[...]], so they must not close it or start a new one.
bool ValidPhonemes(std::string_view phonemes) {
    for (char c : phonemes) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 33 || byte > 126 || c == '[' || c == ']') return false;
    }
    return !phonemes.empty();
}

}  // namespace

const NotationEntry* Notation::Find(std::string_view letters) const {
    const std::string wanted = Lower(letters);
    for (const NotationEntry& e : entries) {
        if (e.letters == wanted) return &e;
    }
    return nullptr;
}

std::optional<std::string> Notation::PhonemesOf(std::string_view letters) const {
    const std::string text = Lower(letters);
    std::string phonemes;
    for (size_t at = 0; at < text.size();) {
        const NotationEntry* best = nullptr;
        for (const NotationEntry& e : entries) {
            if (text.compare(at, e.letters.size(), e.letters) != 0) continue;
            if (best == nullptr || e.letters.size() > best->letters.size()) best = &e;
        }
        if (best == nullptr) return std::nullopt;
        phonemes += best->phonemes;
        at += best->letters.size();
    }
    return phonemes;
}

NotationResult ParseNotation(std::string_view text) {
    NotationResult result;
    size_t line_number = 0;
    for (size_t start = 0; start <= text.size();) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        const std::string_view line = text.substr(start, end - start);
        start = end + 1;
        ++line_number;
        size_t at = 0;
        const std::string_view letters = NextField(line, at);
        if (letters.empty() || letters[0] == '#') continue;
        const std::string_view phonemes = NextField(line, at);
        const std::string where = "line " + std::to_string(line_number) + ": ";
        if (!ValidLetters(letters)) {
            result.error = where + "letters may only be a-z, \"^\" and \"~\"";
            return result;
        }
        if (!ValidPhonemes(phonemes)) {
            result.error = where + "no phonemes, or phonemes that cannot stand in [[...]]";
            return result;
        }
        if (result.notation.Find(letters) != nullptr) {
            result.error = where + "\"" + std::string(letters) + "\" is written twice";
            return result;
        }
        result.notation.entries.push_back({Lower(letters), std::string(phonemes)});
    }
    if (result.notation.entries.empty()) result.error = "the table has no entries";
    return result;
}

}  // namespace voicekit
