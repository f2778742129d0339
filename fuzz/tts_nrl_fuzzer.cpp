// portug.nrl: any bytes as the text-to-speech engine's letter rules, its other files as shipped.
// Every rule keeps to its 5, 5, 5 and 20 bytes with a focus, and a sentence and the input's own
// first bytes are spoken through every stage.
#include "fuzz_support.h"
#include "tts_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes = fuzz::Text(data, size);
    const fuzz::TtsLoad load = fuzz::LoadTtsTables(tts::DataFile::Rules, bytes);
    const tts::VoiceTables& tables = *load.tables;
    fuzz::Check(load.loaded, "a rule file that exists loads");
    const std::vector<tts::Rule> rules = tables.rules.AllRules();
    fuzz::Check(rules.size() == tables.rules.Count(), "every rule is in a chain");
    for (const tts::Rule& rule : rules) {
        fuzz::Check(!rule.focus.empty(), "a rule rewrites at least one letter");
        fuzz::Check(rule.left.size() <= tts::LetterRules::kContextLength &&
                        rule.focus.size() <= tts::LetterRules::kContextLength &&
                        rule.right.size() <= tts::LetterRules::kContextLength,
                    "contexts and letters keep to 5 bytes");
        fuzz::Check(rule.output.size() <= tts::LetterRules::kOutputLength,
                    "an output keeps to 20 bytes");
    }
    fuzz::SpeakText(tables, fuzz::kTtsSentence + std::string(bytes.substr(0, 256)), false);
    return 0;
}
