// Text normalisation, the first stage: digit runs become number words (cardinals, ordinals,
// decimals, negative numbers, codes read digit by digit), words without a vowel are spelled,
// abbreviations followed by a full stop and a blank are expanded, and every other symbol is
// replaced by its name. What remains is words, blanks and the marks ! ( ) , . : ; ?.
#pragma once

#include <string>
#include <string_view>

#include "tts/dictionaries.h"

namespace tts {

class Normaliser {
  public:
    explicit Normaliser(const AbbreviationTable& abbreviations) : abbreviations_(abbreviations) {}

    std::string NormaliseText(std::string_view text) const;
    // Called with `p` on a digit; leaves it on the first byte not read.
    std::string ReadNumber(std::string_view text, size_t& p) const;
    // Called with `p` on a letter; leaves it after the word.
    std::string ReadWord(std::string_view text, size_t& p) const;

  private:
    const AbbreviationTable& abbreviations_;
};

}  // namespace tts
