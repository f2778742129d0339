// Tokens and intonation patterns. The tokeniser cuts normalised text into words and
// punctuation marks, each "[" + two-byte class + "]" + text:
//
//   [--]           a sentence boundary: the first token, and after every ! . ? token
//   [PR]de         a word of the key table, with its class
//   [XX]casa       any other word
//   [,,],          a byte that is not a letter, written twice as its class
//   [.-].          two or more full stops in a row
//
// Each token then gets a pattern of three pitch digits from its own class and its
// neighbours': "555|casa".
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "tts/prosody_config.h"
#include "tts/text_bytes.h"

namespace tts {

// The next token of `text` from `p` (moved past it): a word, or the punctuation token's two
// bytes with `punctuation` set; empty at the end.
std::string NextToken(std::string_view text, size_t& p, bool& punctuation);

Lines Tokenise(std::string_view text, const ProsodyConfig& prosody);
Lines AssignPatterns(const Lines& tokens, const ProsodyConfig& prosody);

}  // namespace tts
