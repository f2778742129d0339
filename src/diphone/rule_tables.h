// The rule translator's knowledge: letter-to-sound rules ("regras.rgr") in 64 lists keyed by
// their first match character, and whole-word exceptions ("portug.exc") sorted for bisection.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace diphone {

// One rule: left context (5), match (5), right context (5), output (11 characters).
struct Rule {
    std::string left;
    std::string match;
    std::string right;
    std::string output;
    Rule* next = nullptr;  // the following rule of the same list
};

struct Exception {
    std::string word;
    std::string replacement;
};

constexpr int kListCount = 64;  // keys 32 (space) to 95 ("_")
constexpr int kMaxExceptions = 15000;

class RuleTables {
  public:
    RuleTables() = default;
    ~RuleTables() { FreeTranslatorRules(); }
    RuleTables(const RuleTables&) = delete;
    RuleTables& operator=(const RuleTables&) = delete;

    // `path` is a native path. Empties the lists and the exception count first.
    bool LoadTranslatorRules(const std::string& path);
    bool LoadTranslatorExceptions(const std::string& path);
    void FreeTranslatorRules();

    // The first rule of the list of key `key` (32..95), or none.
    const Rule* List(unsigned char key) const;
    // The replacement of `word` by bisection, or nullptr.
    const std::string* FindException(std::string_view word) const;
    const std::vector<Exception>& Exceptions() const { return exceptions_; }

  private:
    std::array<Rule*, kListCount> heads_{};
    std::vector<std::unique_ptr<Rule>> rules_;
    std::vector<Exception> exceptions_;
};

}  // namespace diphone
