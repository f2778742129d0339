// portug.exc: any bytes as the text-to-speech engine's exceptions, its other files as shipped.
// At most 15 000 entries (one message past them), and a sentence and the input's own first
// bytes, its words, are spoken through every stage.
#include "fuzz_support.h"
#include "tts_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes = fuzz::Text(data, size);
    const fuzz::TtsLoad load = fuzz::LoadTtsTables(tts::DataFile::Exceptions, bytes);
    const tts::VoiceTables& tables = *load.tables;
    fuzz::Check(load.loaded, "an exception file that exists loads");
    fuzz::Check(tables.exceptions.Count() <= tts::ExceptionDictionary::kCapacity,
                "at most 15 000 exceptions");
    fuzz::Check(load.messages <= 1, "at most one message");
    fuzz::SpeakText(tables, fuzz::kTtsSentence + std::string(bytes.substr(0, 256)), false);
    return 0;
}
