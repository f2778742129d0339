// Where a Portuguese word is stressed, from its spelling: an accented vowel carries the stress;
// otherwise words ending in a, e, o (with or without s), am, em are stressed on the next-to-last
// vowel, words ending in i, u, im, om, um or another consonant on the last, with the glides
// after g and q and the vowel pairs handled. A final "ns" counts as the "m" it is the plural
// of (homens like homem), and an i between a vowel and the final vowel is a glide (praia).
#pragma once

#include <string_view>

namespace tts {

// The 1-based position of the stressed letter of `word` (any case), or 0 when the word has no
// vowel at all.
int StressPosition(std::string_view word);

}  // namespace tts
