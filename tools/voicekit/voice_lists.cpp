// Reading the character list and the word list.
//
// voice/caracteres.txt, one recording per printable Windows-1252 character:
//   line          meaning
//   # text        comment
//   (blank)       ignored
//   CODE=NAME     character CODE (decimal 32..255, an assigned byte, each once) is said as
//                 NAME (UTF-8, not empty) and stored as "_" + CODE + ".wav"
//   example:      231=cê cedilha        ->  _231.wav says "cê cedilha"
//
// voice/palavras.txt, the number words and the other named sounds of the letters folder:
//   line          meaning
//   # text        comment
//   (blank)       ignored
//   WORD          a word as the program writes it; stored under NumberWordFile(WORD), said as
//                 WORD
//   WORD=SPOKEN   the same, said as SPOKEN
//   _NAME         a named sound stored as "_NAME.wav" exactly, said as NAME
//   _NAME=SPOKEN  the same, said as SPOKEN
//   example:      tres=três            ->  _tres.wav says "três"
//                 trilhões             ->  _trilhoe.wav says "trilhões"
// Blanks around every field are ignored. Two lines that give the same file are refused, since
// one of the two recordings would be lost.
#include "voicekit/voice_lists.h"

#include <cstdint>
#include <set>

#include "voicekit/cp1252.h"

namespace voicekit {
namespace {

constexpr size_t kNameLength = 8;

std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) {
        s.remove_suffix(1);
    }
    return s;
}

bool IsAsciiLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// Text for the speech engine: well-formed UTF-8 of Windows-1252 characters, no control bytes.
bool IsSpeakable(std::string_view text) {
    const Cp1252Text converted = Utf8ToCp1252(text);
    if (!converted.ok) return false;
    for (char c : converted.bytes) {
        if (static_cast<uint8_t>(c) < 32) return false;
    }
    return true;
}

// Calls `take` with the line number and the two fields of every line that is not blank or a
// comment (the second field empty when the line has no "="); stops at the first error.
template <typename Take>
ListResult ParseLines(std::string_view text, Take take) {
    ListResult result;
    std::set<std::string> files;
    size_t number = 0;
    while (!text.empty() && result.ok()) {
        const size_t end = std::min(text.find('\n'), text.size());
        const std::string_view line = Trim(text.substr(0, end));
        text.remove_prefix(std::min(end + 1, text.size()));
        ++number;
        if (line.empty() || line.front() == '#') continue;
        const size_t equals = line.find('=');
        const std::string_view key = Trim(line.substr(0, equals));
        const std::string_view value =
            equals == std::string_view::npos ? std::string_view() : Trim(line.substr(equals + 1));
        Utterance utterance;
        std::string error = take(key, value, equals != std::string_view::npos, utterance);
        if (error.empty() && !files.insert(utterance.file).second) {
            error = "\"" + utterance.file + "\" is given twice";
        }
        if (!error.empty()) {
            result.error = "line " + std::to_string(number) + ": " + error;
        } else {
            result.utterances.push_back(std::move(utterance));
        }
    }
    return result;
}

std::string TakeCharacter(std::string_view key, std::string_view value, bool has_equals,
                          Utterance& out) {
    if (!has_equals) return "expected CODE=NAME";
    if (key.empty() || key.size() > 3) return "the code must be a number from 32 to 255";
    int code = 0;
    for (char c : key) {
        if (c < '0' || c > '9') return "the code must be a number from 32 to 255";
        code = code * 10 + (c - '0');
    }
    if (code < 32 || code > 255 || code == 127) return "the code must name a printable character";
    if (!IsAssignedCp1252(static_cast<uint8_t>(code))) return "no character has this code";
    if (value.empty()) return "the name is empty";
    if (!IsSpeakable(value)) return "the name must be Portuguese text in UTF-8";
    out.file = "_" + std::to_string(code);
    out.spoken = std::string(value);
    return {};
}

std::string TakeWord(std::string_view key, std::string_view value, bool has_equals,
                     Utterance& out) {
    if (key.empty()) return "the word is empty";
    if (has_equals && value.empty()) return "the spoken text is empty";
    if (has_equals && !IsSpeakable(value))
        return "the spoken text must be Portuguese text in UTF-8";
    if (key.front() == '_') {
        if (key.size() < 2 || key.size() > kNameLength) {
            return "a named sound has 1 to 7 letters after \"_\"";
        }
        for (char c : key.substr(1)) {
            if (!IsAsciiLetter(c)) return "a named sound has only ASCII letters after \"_\"";
        }
        out.file = std::string(key);
        out.spoken = std::string(has_equals ? value : key.substr(1));
        return {};
    }
    const std::optional<std::string> file = NumberWordFile(key);
    if (!file) return "the file name of this word would not be plain letters; give its name";
    out.file = *file;
    out.spoken = std::string(has_equals ? value : key);
    return {};
}

}  // namespace

std::optional<std::string> NumberWordFile(std::string_view word) {
    const Cp1252Text converted = Utf8ToCp1252(word);
    if (!converted.ok) return std::nullopt;
    std::string w = converted.bytes;
    for (char& c : w) {
        if (c == '\xE3') c = 'a';
        if (c == '\xF5') c = 'o';
    }
    if (w == "dezessete") w = "dezeset";
    std::string name = ("_" + w).substr(0, kNameLength);
    if (name.size() < 2) return std::nullopt;
    for (char c : name.substr(1)) {
        if (!IsAsciiLetter(c)) return std::nullopt;
    }
    return name;
}

ListResult ParseCharacterList(std::string_view text) {
    return ParseLines(text, TakeCharacter);
}

ListResult ParseWordList(std::string_view text) {
    return ParseLines(text, TakeWord);
}

}  // namespace voicekit
