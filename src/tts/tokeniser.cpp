/*
 * Cuts normalised text into bracketed tokens and gives each token a three-digit pitch pattern.
 * Tokenise calls NextToken until it returns an empty token, looks up each word's class in the
 * prosody key table and adds "[--]" boundaries. AssignPatterns then matches each token's class,
 * together with the classes of the token before and after it, against the prosody records in their
 * file order. A leading "?" in a pattern takes the last digit of the previous token's pattern.
 */
#include "tts/tokeniser.h"

#include "tts/text_bytes.h"

namespace tts {
namespace {

// The class of a token: its bytes 2 and 3 ("[XX]casa" -> "XX"); "" for an absent token.
std::string_view ClassOf(std::string_view token) {
    // A token shorter than three bytes yields whatever follows its first byte, and an absent
    // neighbour yields "". For example, "[--]" gives "--".
    return token.size() >= 3 ? token.substr(1, 2) : token.substr(token.empty() ? 0 : 1);
}

bool Accepts(const std::string& key, std::string_view cls) {
    // An empty class in a record matches any class, including the absent neighbour of the first or
    // last token.
    return key.empty() || key == cls;
}

}  // namespace

std::string NextToken(std::string_view text, size_t& p, bool& punctuation) {
    punctuation = false;
    // Only blanks are skipped here; any other byte of 32 or less becomes a punctuation token.
    while (p < text.size() && text[p] == ' ')
        ++p;
    // Two or more full stops collapse into a single ".-" token, while a single '.' falls through
    // to the next branch and gives "..".
    if (p + 1 < text.size() && text[p] == '.' && text[p + 1] == '.') {
        punctuation = true;
        while (p < text.size() && text[p] == '.')
            ++p;
        return ".-";
    }
    // Any byte that is not a letter, digits included, becomes a one-byte token whose class is the
    // byte written twice. A '-' therefore gets the class "--", the same as a sentence boundary.
    if (p < text.size() && !IsLetter(text[p])) {
        punctuation = true;
        const char c = text[p++];
        return std::string(2, c);
    }
    const size_t start = p;
    while (p < text.size() && IsLetter(text[p]))
        ++p;
    return std::string(text.substr(start, p - start));
}

Lines Tokenise(std::string_view text, const ProsodyConfig& prosody) {
    Lines tokens = {"[--]"};
    size_t p = 0;
    for (;;) {
        bool punctuation = false;
        const std::string token = NextToken(text, p, punctuation);
        // NextToken advances p whenever it returns a token, so an empty token is only returned at
        // the end of the text and the loop always stops.
        if (token.empty()) break;
        std::string cls;
        std::string word;
        if (punctuation) {
            cls = token;
            word = token.substr(0, 1);
        } else {
            cls = prosody.LookUpKeyClass(token);
            if (cls.empty()) cls = "XX";
            word = token;
        }
        // The token's text starts at its fifth byte whatever the class's length in the file.
        cls.resize(2, ' ');
        tokens.push_back("[" + cls + "]" + word);
        // A ".-" token also starts with '.', so a run of full stops is followed by a boundary as
        // well.
        if (word[0] == '!' || word[0] == '.' || word[0] == '?') tokens.push_back("[--]");
    }
    return tokens;
}

Lines AssignPatterns(const Lines& tokens, const ProsodyConfig& prosody) {
    Lines patterns;
    // The first token has no previous pattern, so a '?' in its pattern becomes '5'.
    char previousLast = '5';
    for (size_t i = 0; i < tokens.size(); ++i) {
        const std::string_view prev = i > 0 ? ClassOf(tokens[i - 1]) : std::string_view();
        const std::string_view cur = ClassOf(tokens[i]);
        const std::string_view next =
            i + 1 < tokens.size() ? ClassOf(tokens[i + 1]) : std::string_view();
        std::string pattern = "555";
        for (const TProsodia& record : prosody.Patterns()) {
            if (Accepts(record.prevClass, prev) && Accepts(record.curClass, cur) &&
                Accepts(record.nextClass, next)) {
                pattern = record.pattern;
                break;
            }
        }
        // In "casa pedra rua?", casa gets 677, so pedra's ?65 becomes 765, and rua's ?35 becomes
        // 535.
        if (pattern[0] == '?') pattern[0] = previousLast;
        // This is taken from every pattern, including the "555" default, and it reads the pattern
        // as at least three bytes.
        previousLast = pattern[2];
        // The text is everything after the token's fourth byte, so the "[--]" boundary gives
        // "555|".
        patterns.push_back(pattern + "|" +
                           (tokens[i].size() > 4 ? tokens[i].substr(4) : std::string()));
    }
    return patterns;
}

}  // namespace tts
