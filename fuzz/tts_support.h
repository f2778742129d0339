// What the harnesses of the text-to-speech engine share: its five data files on the harness's
// drive, loaded with one of them replaced by the fuzzer's bytes, and a text run through every
// stage to the lines MBROLA reads.
#pragma once

#include <string>
#include <string_view>

#include "tts/pipeline.h"

namespace fuzz {

// The engine's data files, in the order the engine loads them.
enum class TtsFile { kRules, kExceptions, kAbbreviations, kProsody, kDiphones };

struct TtsLoad {
    bool loaded = false;
    std::string error;    // the engine's text when a file does not load
    size_t messages = 0;  // message boxes shown while loading
};

// A sentence with a number, an abbreviation, punctuation and accented letters (Windows-1252).
inline const std::string kTtsSentence =
    "Ol\xE1, bom dia! O Sr. Silva tem 25 anos, 3,5 kg de a\xE7\xFA"
    "car e R$ 10,00? Sim: \xE9 \"p\xE3o\". ";

// Loads the shipped five files into `tables`, `bytes` standing for file `which`. The shipped
// files come from the repository's voice/irematts/ and are written once.
TtsLoad LoadTtsTables(tts::VoiceTables& tables, TtsFile which, std::string_view bytes);
// Loads the shipped five files unchanged (the harness stops if they do not load).
void LoadShippedTtsTables(tts::VoiceTables& tables);

// Runs `text` through every stage with `tables`, as the engine speaks it, and checks what
// holds for any data: the stages end, and the lines stay in proportion to the text. With
// `strict` (shipped data), every line is also one MBROLA reads: empty, a comment, or a phoneme
// line without error.
tts::Lines SpeakText(const tts::VoiceTables& tables, std::string_view text, bool strict);

}  // namespace fuzz
