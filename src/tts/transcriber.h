// Transcription: each token of the pattern list becomes phoneme lines. A word goes through the
// exception dictionary, gets its stress position and is rewritten by the letter rules; a
// punctuation mark becomes a pause. The phoneme list:
//
//   ;555|casa      a marker line: ";" and the token's pattern line, one per token
//   k              a phoneme symbol
//   >a             ">" marks the stressed phoneme (and a leading byte 168 ends the stress)
//   (empty)        the end of a word
//   __             an empty token (a sentence boundary), and the very last line
//   _,             a pause for one of , : ; . ( ) ! ?
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "tts/dictionaries.h"
#include "tts/letter_rules.h"
#include "tts/text_bytes.h"

namespace tts {

class Transcriber {
  public:
    // At most this many bytes of a rule's output are applied.
    static constexpr size_t kAppliedOutput = 11;

    Transcriber(const LetterRules& rules, const ExceptionDictionary& exceptions)
        : rules_(rules), exceptions_(exceptions) {}

    Lines Transcribe(const Lines& pattern_lines) const;
    // Appends the phoneme lines of the upper-case `word`, with ">" before the first phoneme
    // made at or after the 1-based `stress` (none when it is below 1).
    void TranscribeWord(std::string_view word, int stress, Lines& list) const;

    static bool IsUnstressedWord(std::string_view word);
    static void PauseMark(char c, Lines& list);
    // A final r2 or s2 before a word that begins with a vowel or a glide links to it: r, z.
    static void ApplySandhi(Lines& list);

  private:
    const LetterRules& rules_;
    const ExceptionDictionary& exceptions_;
};

}  // namespace tts
