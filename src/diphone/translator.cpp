// The rule translator: normalises a text, cuts it into words, replaces whole words from the
// exception table, marks the stressed vowel from the word's ending and turns each word into a
// phonetic group, spelled or by the letter-to-sound rules.
#include "diphone/translator.h"

#include <array>

namespace diphone {
namespace {

constexpr size_t kWordCapacity = 256;
constexpr char kControlMark = 1;  // stands for a control or unknown character; always spelled

bool IsUpperVowel(char c) {
    return c == 'A' || c == 'E' || c == 'I' || c == 'O' || c == 'U';
}
bool IsVowel(char c) {
    return IsUpperVowel(c) || c == 'a' || c == 'e' || c == 'i' || c == 'o' || c == 'u';
}
bool IsLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
bool IsConsonant(char c) {
    return IsLetter(c) && !IsVowel(c);
}
bool IsAccentMark(char c) {
    return c == '"' || c == '\'' || c == '^' || c == '`' || c == '~';
}
bool IsSeparator(char c) {
    return c == ' ' || c == '!' || c == ',' || c == '.' || c == ':' || c == ';' || c == '?';
}
bool IsAO(char c) {
    return c == 'a' || c == 'o' || c == 'A' || c == 'O';
}
bool IsEI(char c) {
    return c == 'e' || c == 'i' || c == 'E' || c == 'I';
}
bool IsOneOf(char c, std::string_view set) {
    return c != 0 && set.find(c) != set.npos;
}
char ToUpper(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c;
}
char ToLower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c;
}

// Bytes 128..255: the letter with its accent mark after it, a plain replacement, or nullptr
// for the characters that become a control mark. Unused code slots are 0.
struct HighRow {
    const char* text;
    std::array<int, 6> codes;
};

const std::array<const char*, 128>& HighTable() {
    static const std::array<const char*, 128> table = [] {
        std::array<const char*, 128> t{};
        const HighRow rows[] = {
            {"a'", {134, 143, 160, 193, 225}},
            {"a`", {133, 192, 224}},
            {"a^", {131, 194, 226}},
            {"a~", {132, 142, 195, 196, 227, 228}},
            {"a", {197, 229}},
            {"ae", {145, 198, 230}},
            {"e'", {130, 144, 201, 233}},
            {"e`", {138, 200, 232}},
            {"e^", {136, 202, 234}},
            {"e\"", {137, 203, 235}},
            {"i'", {161, 205, 237}},
            {"i`", {141, 204, 236}},
            {"i^", {140, 206, 238}},
            {"i\"", {139, 207, 239}},
            {"o'", {162, 211, 243}},
            {"o`", {149, 210, 214, 242, 246}},
            {"o^", {147, 212, 244}},
            {"o~", {148, 153, 213, 245}},
            {"u'", {163, 218, 250}},
            {"u`", {151, 217, 249}},
            {"u^", {150, 219, 251}},
            {"u\"", {129, 154}},
            {"u", {220, 252}},
            {"ss", {128, 135, 199, 231}},
            {"nh", {164, 165, 209, 241}},
            {"y-", {152}},
            {"-", {146}},
            {"x", {215, 247}},
            {"0", {216, 248}},
            {"?", {168, 191}},
            {"!", {173}},
            {"\"", {174, 175}},
            {"\xa7", {167}},
            {"\xaa", {171}},
            {"\xba", {187}},
        };
        for (const HighRow& row : rows) {
            for (int code : row.codes) {
                if (code >= 128) t[static_cast<size_t>(code - 128)] = row.text;
            }
        }
        return t;
    }();
    return table;
}

void AppendControlMark(std::string& out) {
    out += ' ';
    out += kControlMark;
    out += ' ';
}

// The word being translated; positions are 1-based, 0 and size() + 1 are its boundaries.
struct Word {
    std::string text;
    int vowels = 0;
    bool accented = false;

    int Length() const { return static_cast<int>(text.size()); }
    bool Inside(int p) const { return p >= 1 && p <= Length(); }
    char At(int p) const { return Inside(p) ? text[static_cast<size_t>(p - 1)] : '\0'; }
};

// Cuts the normalised text into words. A run of letters longer than a word can hold goes on
// as the next word, whatever its first character.
class WordReader {
  public:
    explicit WordReader(const std::string& text) : text_(text) {}

    bool Next(Word& word) {
        if (!continuing_) {
            while (pos_ < text_.size() && text_[pos_] == ' ')
                ++pos_;
        }
        if (pos_ >= text_.size()) return false;
        word = Word{};
        const char first = ToLower(text_[pos_]);
        if (!continuing_ && !IsLetter(first)) {
            word.text = first;
            ++pos_;
            return true;
        }
        continuing_ = false;
        while (pos_ < text_.size() && (IsLetter(text_[pos_]) || IsAccentMark(text_[pos_]))) {
            if (word.text.size() == kWordCapacity) {
                continuing_ = true;
                break;
            }
            const char c = ToLower(text_[pos_++]);
            if (IsVowel(c)) ++word.vowels;
            if (IsAccentMark(c) && c != '"') word.accented = true;
            word.text += c;
        }
        return true;
    }

  private:
    const std::string& text_;
    size_t pos_ = 0;
    bool continuing_ = false;
};

// Whole-word exceptions; a trailing s or m is peeled off and put back after the replacement,
// so "casas" finds "casa".
void ApplyExceptions(const RuleTables& tables, Word& word) {
    std::string stem = word.text;
    std::string suffix;
    while (!stem.empty()) {
        if (const std::string* replacement = tables.FindException(stem)) {
            word.text = *replacement + suffix;
            if (word.text.size() > kWordCapacity) word.text.resize(kWordCapacity);
            return;
        }
        const char last = stem.back();
        if (last != 's' && last != 'm') return;
        suffix.insert(suffix.begin(), last);
        stem.pop_back();
    }
}

// States of the walk from the end of the word towards its first character.
enum class StressState {
    kStart = 0,      // nothing decisive seen yet
    kConsonant = 1,  // after a final l, n, r, x or z: the vowel before it is stressed
    kFinalM = 2,
    kHighVowel = 3,  // after an i or u
    kFinalS = 4,
    kVowel = 5,   // after an a, e or o: the vowel before it is stressed
    kHiatus = 8,  // after an i or u that stands before an a, e or o
};

bool IsUAfterGQ(const Word& w, int j) {
    return w.At(j) == 'u' && (w.At(j - 1) == 'g' || w.At(j - 1) == 'q');
}

// In a hiatus the i or u takes the stress when a closing consonant group follows it:
// "rainha", "saindo"; otherwise the vowel before it does: "saia".
int HiatusTarget(const Word& w, int j) {
    const char c2 = w.At(j + 2);
    const char c3 = w.At(j + 3);
    const bool closes =
        (c2 == 'n' && c3 == 'h') || (c2 == 'r' && c3 == 'r') || (IsConsonant(c3) && c3 != 'h');
    return IsOneOf(c2, "lmnrz") && closes ? j + 1 : j;
}

// One step of the walk at position j: 0 and a new state, or the position to stress.
int StepStress(const Word& w, int j, StressState& state) {
    const char c = w.At(j);
    const bool high = c == 'i' || c == 'u';
    switch (state) {
        case StressState::kStart:
            if (IsOneOf(c, "aeo")) state = StressState::kVowel;
            if (high) state = StressState::kHighVowel;
            if (IsOneOf(c, "lnrxz")) state = StressState::kConsonant;
            if (c == 'm') state = StressState::kFinalM;
            if (c == 's') state = StressState::kFinalS;
            return 0;
        case StressState::kConsonant:
            return IsVowel(c) ? j : 0;
        case StressState::kFinalM:
            if (c == 'o') return j;
            if (IsOneOf(c, "ae")) state = StressState::kVowel;
            if (high) state = StressState::kHighVowel;
            return 0;
        case StressState::kHighVowel:
            return IsConsonant(c) || IsUAfterGQ(w, j) ? j + 1 : j;
        case StressState::kFinalS:
            if (IsOneOf(c, "aeo")) state = StressState::kVowel;
            if (high) state = StressState::kHighVowel;
            return 0;
        case StressState::kVowel:
            if (IsOneOf(c, "aeo")) return j;
            if (high) state = StressState::kHiatus;
            return 0;
        case StressState::kHiatus:
            if (IsConsonant(c) || IsUAfterGQ(w, j)) return j + 1;
            return HiatusTarget(w, j);
    }
    return 0;
}

// Marks the stressed vowel in upper case. Words with an explicit accent, without vowels, or
// with one vowel and no final l keep no mark; the first character is never reached.
void MarkStress(Word& w) {
    if (w.accented || w.vowels == 0) return;
    if (w.vowels == 1 && (w.text.empty() || w.text.back() != 'l')) return;
    StressState state = StressState::kStart;
    for (int j = w.Length(); j >= 2; --j) {
        const int target = StepStress(w, j, state);
        if (target > 0) {
            if (w.Inside(target)) {
                char& c = w.text[static_cast<size_t>(target - 1)];
                c = ToUpper(c);
            }
            return;
        }
    }
}

bool IsSpelledWord(const Word& w) {
    if (w.text.empty()) return false;
    if (w.text[0] == kControlMark) return true;
    for (char c : w.text) {
        if (!IsConsonant(c) && !IsSeparator(c)) return false;
    }
    return true;
}

void SpellWord(const Word& w, std::string& out) {
    for (char c : w.text) {
        out += "[ /_";
        out += c;
        out += ']';
    }
}

// Left context, read from its last character leftwards from the character before `pos`.
bool LeftContextHolds(const Word& w, std::string_view context, int pos) {
    int k = pos - 1;
    for (size_t i = context.size(); i-- > 0;) {
        const char c = context[i];
        const bool boundary = !w.Inside(k);
        const char here = w.At(k);
        switch (c) {
            case '#':
                if (boundary || !(IsVowel(here) || IsAccentMark(here))) return false;
                while (w.Inside(k) && (IsVowel(w.At(k)) || IsAccentMark(w.At(k))))
                    --k;
                break;
            case '%':
                if (!boundary) return false;
                break;
            case ']':
            case '_': {
                if (boundary) {
                    if (c == ']') return false;
                    break;
                }
                const auto is_class = c == ']' ? IsAO : IsVowel;
                if (is_class(here)) {
                    k -= 1;
                } else if (IsAccentMark(here) && is_class(w.At(k - 1))) {
                    k -= 2;
                } else {
                    return false;
                }
                break;
            }
            case '|':
                if (boundary || !IsOneOf(here, "nrs")) return false;
                k -= 1;
                break;
            default:
                if (boundary || ToUpper(here) != c) return false;
                k -= 1;
        }
    }
    return true;
}

// Right context, read from its first character rightwards from after the matched letters.
bool RightContextHolds(const Word& w, std::string_view context, int after) {
    int k = after;
    for (const char c : context) {
        const bool boundary = !w.Inside(k);
        const char here = w.At(k);
        switch (c) {
            case '#':
                if (boundary || !(IsVowel(here) || IsAccentMark(here))) return false;
                while (w.Inside(k) && (IsVowel(w.At(k)) || IsAccentMark(w.At(k))))
                    ++k;
                break;
            case '%':
                if (!boundary) return false;
                break;
            case '&':
                if (boundary || !IsOneOf(here, "lmnrz")) return false;
                k += 1;
                break;
            case '*':
                if (boundary || !IsConsonant(here) || here == 'r' || here == 'l') return false;
                break;
            case '+':
                if (boundary || !IsEI(here)) return false;
                k += IsAccentMark(w.At(k + 1)) ? 2 : 1;
                break;
            case '[':
                if (!boundary && !(IsConsonant(here) && here != 'h')) return false;
                break;
            case '\\':
                if (here == 's') k += 1;
                break;
            default:
                if (boundary || ToUpper(here) != c) return false;
                k += 1;
        }
    }
    return true;
}

bool RuleHolds(const Word& w, const Rule& rule, int pos) {
    const int length = static_cast<int>(rule.match.size());
    for (int i = 0; i < length; ++i) {
        if (!w.Inside(pos + i) || ToUpper(w.At(pos + i)) != rule.match[static_cast<size_t>(i)]) {
            return false;
        }
    }
    return LeftContextHolds(w, rule.left, pos) && RightContextHolds(w, rule.right, pos + length);
}

void ApplyRules(const RuleTables& tables, const Word& w, std::string& out) {
    out += '[';
    int pos = 1;
    while (w.Inside(pos)) {
        const char c = ToUpper(w.At(pos));
        std::string output = " /_";
        output += c;
        int advance = 1;
        for (const Rule* r = tables.List(static_cast<unsigned char>(c)); r; r = r->next) {
            if (RuleHolds(w, *r, pos)) {
                output = r->output;
                advance = static_cast<int>(r->match.size());
                break;
            }
        }
        if (IsUpperVowel(w.At(pos))) {
            for (char& o : output) {
                if (IsVowel(o)) {
                    o = ToUpper(o);
                    break;
                }
            }
        }
        out += output;
        pos += advance;
        if (w.Inside(pos)) out += '/';
    }
    out += ']';
}

}  // namespace

std::string NormalizeText(std::string_view text) {
    std::string in(text);
    std::string out;
    out.reserve(in.size() + in.size() / 2);
    for (size_t i = 0; i < in.size(); ++i) {
        char& c = in[i];
        const bool letter_beside =
            (i > 0 && IsLetter(in[i - 1])) || (i + 1 < in.size() && IsLetter(in[i + 1]));
        if ((c == 'w' || c == 'W') && letter_beside) c = 'u';
        if ((c == 'y' || c == 'Y') && letter_beside) c = 'i';
        if (c == '\'' && i > 0 && (in[i - 1] == 'd' || in[i - 1] == 'D')) continue;
        const auto code = static_cast<unsigned char>(c);
        if (code < 32) {
            AppendControlMark(out);
        } else if (code < 128) {
            out += c;
        } else if (const char* replacement = HighTable()[code - 128]) {
            out += replacement;
        } else {
            AppendControlMark(out);
        }
    }
    return out;
}

std::string TranslateText(const RuleTables& tables, std::string_view text) {
    const std::string normalized = NormalizeText(text);
    WordReader reader(normalized);
    std::string phonetic;
    Word word;
    while (reader.Next(word)) {
        ApplyExceptions(tables, word);
        MarkStress(word);
        if (IsSpelledWord(word)) {
            SpellWord(word, phonetic);
        } else {
            ApplyRules(tables, word, phonetic);
        }
    }
    return phonetic;
}

}  // namespace diphone
