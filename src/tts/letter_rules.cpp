// The rule file, Windows-1252, one rule a line:
//
//   ; a remark                      a line whose first byte is ";"
//   #(S)#=z|s between vowels        left context ( letters ) right context = output | comment
//   (CH)=x                          contexts may be empty
//   (A)N[=@|a before n...           every byte counts: no blanks around the parts
//
// The left and right contexts and the letters keep their first 5 bytes, the output its first 20;
// a missing ")" or "=" leaves what follows empty, and a line without "(" or with nothing
// between the brackets is no rule. The output is phoneme symbols separated by "&".
//
// Context symbols (the right context is read forwards from the letter after the focus, the
// left context backwards from the letter before it; "consumes" moves on by one letter):
//
//   symbol  right context                          left context
//   #       a vowel (consumes)                     a vowel (consumes)
//   %       the end of the word                    the beginning of the word
//   &       one of L M N R Z (consumes)            the letter &
//   *       a consonant but L or R (not consumed)  the letter *
//   +       E I É Í (consumes)                     the letter +
//   [       the end, or a consonant but H          the letter [
//   \       an optional S (consumed if there)      a backslash
//   ]       the letter ]                           A O Á Â Ó Ô (consumes)
//   _       the letter _                           the beginning, or a vowel (consumes)
//   |       the letter |                           one of N R S (consumes)
//   other   that letter (consumes)                 that letter (consumes)
#include "tts/letter_rules.h"

#include <cstdint>

#include "tts/text_bytes.h"

namespace tts {
namespace {

bool IsVowel(char c) {
    switch (static_cast<uint8_t>(c)) {
        case 'A':
        case 'E':
        case 'I':
        case 'O':
        case 'U':
        case 'a':
        case 'e':
        case 'i':
        case 'o':
        case 'u':
        case 0xC0:
        case 0xC1:
        case 0xC2:
        case 0xC3:
        case 0xC9:
        case 0xCA:
        case 0xCC:
        case 0xCD:
        case 0xD3:
        case 0xD4:
        case 0xD5:
        case 0xD9:
        case 0xDA:
        case 0xDC:
        case 0xE0:
        case 0xE1:
        case 0xE2:
        case 0xE3:
        case 0xE9:
        case 0xEA:
        case 0xEC:
        case 0xED:
        case 0xF3:
        case 0xF4:
        case 0xF5:
        case 0xF9:
        case 0xFA:
        case 0xFC:
            return true;
        default:
            return false;
    }
}

bool IsFrontVowel(char c) {
    switch (static_cast<uint8_t>(c)) {
        case 'E':
        case 'I':
        case 'e':
        case 'i':
        case 0xC9:
        case 0xCD:
        case 0xE9:
        case 0xED:
            return true;
        default:
            return false;
    }
}

bool IsBackVowel(char c) {
    switch (static_cast<uint8_t>(c)) {
        case 'A':
        case 'O':
        case 'a':
        case 'o':
        case 0xC1:
        case 0xC2:
        case 0xD3:
        case 0xD4:
        case 0xE1:
        case 0xE2:
        case 0xF3:
        case 0xF4:
            return true;
        default:
            return false;
    }
}

char UpperAscii(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c;
}

bool IsOneOf(char c, std::string_view set) {
    return set.find(UpperAscii(c)) != std::string_view::npos;
}

// The right context from position `p` (the letter after the focus).
bool RightMatches(std::string_view pattern, std::string_view word, size_t p) {
    for (char symbol : pattern) {
        const bool there = p < word.size();
        const char c = there ? word[p] : '\0';
        switch (symbol) {
            case '#':
                if (!there || !IsVowel(c)) return false;
                ++p;
                break;
            case '%':
                if (there) return false;
                break;
            case '&':
                if (!there || !IsOneOf(c, "LMNRZ")) return false;
                ++p;
                break;
            case '*':
                if (!there || !IsConsonant(c) || IsOneOf(c, "LR")) return false;
                break;
            case '+':
                if (!there || !IsFrontVowel(c)) return false;
                ++p;
                break;
            case '[':
                if (there && (!IsConsonant(c) || IsOneOf(c, "H"))) return false;
                break;
            case '\\':
                if (there && UpperAscii(c) == 'S') ++p;
                break;
            default:
                if (!there || UpperAscii(c) != symbol) return false;
                ++p;
                break;
        }
    }
    return true;
}

// The left context, read backwards from the letter before the focus at `p` (0-based; the
// examined letter is word[p - 1]).
bool LeftMatches(std::string_view pattern, std::string_view word, size_t p) {
    for (size_t k = pattern.size(); k-- > 0;) {
        const char symbol = pattern[k];
        const bool there = p > 0;
        const char c = there ? word[p - 1] : '\0';
        switch (symbol) {
            case '#':
                if (!there || !IsVowel(c)) return false;
                --p;
                break;
            case '%':
                if (there) return false;
                break;
            case ']':
                if (!there || !IsBackVowel(c)) return false;
                --p;
                break;
            case '_':
                if (!there) break;
                if (!IsVowel(c)) return false;
                --p;
                break;
            case '|':
                if (!there || !IsOneOf(c, "NRS")) return false;
                --p;
                break;
            default:
                if (!there || UpperAscii(c) != symbol) return false;
                --p;
                break;
        }
    }
    return true;
}

// The bytes of `line` from `start` up to `delimiter` (or the end); `start` moves past it.
// npos when `start` is already past the end.
std::string_view Part(std::string_view line, size_t& start, char delimiter, bool& found) {
    if (start > line.size()) {
        found = false;
        return {};
    }
    const size_t end = line.find(delimiter, start);
    found = end != std::string_view::npos;
    const std::string_view part = line.substr(start, (found ? end : line.size()) - start);
    start = found ? end + 1 : line.size() + 1;
    return part;
}

}  // namespace

bool RuleMatches(const Rule& rule, std::string_view word, size_t p) {
    if (p + rule.focus.size() > word.size()) return false;
    for (size_t k = 0; k < rule.focus.size(); ++k) {
        if (UpperAscii(word[p + k]) != rule.focus[k]) return false;
    }
    return LeftMatches(rule.left, word, p) && RightMatches(rule.right, word, p + rule.focus.size());
}

bool LetterRules::ParseRule(std::string_view line, Rule& rule) {
    rule = {};
    if (line.empty() || line.front() == ';') return false;
    size_t at = 0;
    bool open = false;
    bool close = false;
    bool equals = false;
    const std::string_view left = Part(line, at, '(', open);
    if (!open) return false;
    const std::string_view focus = Part(line, at, ')', close);
    std::string_view right;
    std::string_view output;
    if (close) {
        right = Part(line, at, '=', equals);
        if (equals) {
            bool bar = false;
            output = Part(line, at, '|', bar);
        }
    }
    rule.left = std::string(left.substr(0, kContextLength));
    rule.focus = std::string(focus.substr(0, kContextLength));
    rule.right = std::string(right.substr(0, kContextLength));
    rule.output = std::string(output.substr(0, kOutputLength));
    return !rule.focus.empty();
}

bool LetterRules::LoadRules(const std::string& native) {
    ReleaseRules();
    std::vector<std::string> lines;
    if (!ReadTextLines(native, lines)) return false;
    for (const std::string& line : lines) {
        Rule rule;
        if (ParseRule(line, rule)) chains_[static_cast<uint8_t>(rule.focus[0])].push_back(rule);
    }
    return true;
}

void LetterRules::ReleaseRules() {
    for (auto& chain : chains_)
        chain.clear();
}

const Rule* LetterRules::FindRule(std::string_view word, size_t p) const {
    const auto key = static_cast<uint8_t>(word[p]);
    if (key < 32) return nullptr;
    for (const Rule& rule : chains_[key]) {
        if (RuleMatches(rule, word, p)) return &rule;
    }
    return nullptr;
}

std::vector<Rule> LetterRules::AllRules() const {
    std::vector<Rule> all;
    for (const auto& chain : chains_)
        all.insert(all.end(), chain.begin(), chain.end());
    return all;
}

size_t LetterRules::Count() const {
    size_t count = 0;
    for (const auto& chain : chains_)
        count += chain.size();
    return count;
}

}  // namespace tts
