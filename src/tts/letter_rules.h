// The letter-to-phoneme rules (".nrl"): context-sensitive rewrites of upper-case letters into
// MBROLA phoneme symbols, grouped by the first byte of the letters they rewrite and tried in
// file order, the first full match winning.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace tts {

struct Rule {
    std::string left;    // left context, at most 5 bytes
    std::string focus;   // the letters rewritten, at most 5 bytes, never empty
    std::string right;   // right context, at most 5 bytes
    std::string output;  // phoneme symbols separated by "&", at most 20 bytes
};

class LetterRules {
  public:
    static constexpr size_t kContextLength = 5;
    static constexpr size_t kOutputLength = 20;

    // Replaces the rules by the file's; false when it cannot be opened (no rule is left).
    bool LoadRules(const std::string& native);
    void ReleaseRules();
    // Reads one rule line; false for a comment or a line whose focus is empty.
    static bool ParseRule(std::string_view line, Rule& rule);

    // The first rule of the chain of word[p] (0-based) that matches there, or null.
    const Rule* FindRule(std::string_view word, size_t p) const;
    size_t Count() const;
    // Every rule, chain by chain.
    std::vector<Rule> AllRules() const;

  private:
    std::array<std::vector<Rule>, 256> chains_;
};

// Whether `rule` matches at 0-based position `p` of the upper-case `word`.
bool RuleMatches(const Rule& rule, std::string_view word, size_t p);

}  // namespace tts
