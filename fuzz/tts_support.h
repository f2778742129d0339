// What the harnesses of the text-to-speech engine share: its five data files' tables, one of
// them loaded from the fuzzer's bytes, and a text run through every stage to the lines MBROLA
// reads.
#pragma once

#include <string>
#include <string_view>

#include "tts/pipeline.h"

namespace fuzz {

struct TtsLoad {
    const tts::VoiceTables* tables = nullptr;  // good until the next load
    bool loaded = false;
    std::string error;    // the engine's text when the file does not load
    size_t messages = 0;  // message boxes shown while loading
};

// A sentence with a number, an abbreviation, punctuation and accented letters (Windows-1252).
inline const std::string kTtsSentence =
    "Ol\xE1, bom dia! O Sr. Silva tem 25 anos, 3,5 kg de a\xE7\xFA"
    "car e R$ 10,00? Sim: \xE9 \"p\xE3o\". ";

// The shipped five files' tables, with `bytes` loaded as file `which` in place of the shipped
// one. The shipped files come from the repository's voice/irematts/ and are read once; each
// call starts again from them, so that no input leaves anything behind for the next.
TtsLoad LoadTtsTables(tts::DataFile which, std::string_view bytes);
// The shipped five files' tables, loaded once (the harness stops if they do not load).
const tts::VoiceTables& ShippedTtsTables();

// Runs `text` through every stage with `tables`, as the engine speaks it, and checks what
// holds for any data: the stages end, and the lines stay in proportion to the text. With
// `strict` (shipped data), every line is also one MBROLA reads: empty, a comment, or a phoneme
// line without error.
tts::Lines SpeakText(const tts::VoiceTables& tables, std::string_view text, bool strict);

}  // namespace fuzz
