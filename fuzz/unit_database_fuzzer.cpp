// The unit database: the input is the index file (after a 2-byte length) and the data file
// (the rest). The synthesizer loads them beside the voice's letters and rules, speaks phonetic
// strings that ask for many units at two cut settings, and says what is wrong with them.
#include "diphone/synthesizer.h"
#include "fuzz_support.h"

namespace {

constexpr const char* kPhonetic[] = {
    "[k/A/za][ /_,][ /_b][ /_r]", "[ka~w tchi dja^ nhu lhe rra]", "[pA/pe/ls kA/rrus]",
    "[ /_.][kaw][ka~w][ka^y][kE^w][mA~Y][tRA][sTrA/da]", "[a e i o u A E I O U w y]"};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::WriteSmallVoice(fuzz::Drive(), fuzz::Rules::kFew);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const fuzz::TwoParts files = fuzz::SplitTwo(fuzz::Text(data, size));
    fuzz::Drive().Write("tarvel/som/difones/FUZZ.IND", files.first);
    fuzz::Drive().Write("tarvel/som/difones/FUZZ.DIF", files.second);
    platform::Paths paths({{'C', fuzz::Drive().Path()}});
    const platform::Profile profile(paths);
    fuzz::CheckingSink sink;
    diphone::Synthesizer synthesizer(paths, profile, sink);
    synthesizer.baseName = "FUZZ";
    fuzz::Check(synthesizer.LoadSynthesizer() == 0, "a database whose files exist loads");
    const std::string fault = synthesizer.DatabaseFault();
    fuzz::Check(files.first.size() >= 15 || !fault.empty(), "an index without units is broken");
    fuzz::Check(!files.second.empty() || files.first.size() < 15 || !fault.empty(),
                "units without data are broken");
    synthesizer.SetCutParameters(20, 40, 100);
    for (const char* phonetic : kPhonetic)
        synthesizer.SpeakPhonetic(phonetic, false);
    synthesizer.SetCutParameters(65535, 65535, 55125);
    synthesizer.SpeakPhonetic(kPhonetic[0], true);
    return 0;
}
