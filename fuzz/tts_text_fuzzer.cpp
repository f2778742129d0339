// Any text handed to the text-to-speech engine, in Windows-1252 as the engine takes it, through
// every stage with the shipped data files: numbers, symbols, abbreviations, spelled words,
// tokens, patterns, phonemes and the MBROLA lines, each of which MBROLA must read.
#include "fuzz_support.h"
#include "tts_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::SpeakText(fuzz::ShippedTtsTables(), fuzz::Text(data, size), true);
    return 0;
}
