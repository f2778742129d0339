// portug.pro: any bytes as the text-to-speech engine's prosody, its other files as shipped. A
// file that does not load says why in a message and in the engine's error; one that loads keeps
// to 300 patterns of three bytes with classes of 3, and a sentence and the input's own first
// bytes are spoken through every stage.
#include "fuzz_support.h"
#include "tts_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes = fuzz::Text(data, size);
    const fuzz::TtsLoad load = fuzz::LoadTtsTables(tts::DataFile::Prosody, bytes);
    const tts::VoiceTables& tables = *load.tables;
    if (!load.loaded) {
        fuzz::Check(load.messages >= 1 && !load.error.empty(),
                    "a prosody file that does not load says why");
        return 0;
    }
    const std::vector<tts::TProsodia>& patterns = tables.prosody.Patterns();
    fuzz::Check(patterns.size() <= tts::ProsodyConfig::kPatternCapacity, "at most 300 patterns");
    for (const tts::TProsodia& p : patterns) {
        fuzz::Check(p.pattern.size() == 3, "a pattern is three bytes");
        fuzz::Check(p.prevClass.size() <= 3 && p.curClass.size() <= 3 && p.nextClass.size() <= 3,
                    "a class keeps to 3 bytes");
    }
    fuzz::SpeakText(tables, fuzz::kTtsSentence + std::string(bytes.substr(0, 256)), false);
    return 0;
}
