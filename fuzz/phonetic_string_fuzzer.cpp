// The phonetic string: any bytes handed to the synthesizer as the translator's output, spoken
// from a small unit database with punctuation paused and with punctuation spelled.
#include "diphone/synthesizer.h"
#include "fuzz_support.h"

namespace {

struct Voice {
    Voice()
        : paths({{'C', fuzz::Drive().Path()}}), profile(paths), synthesizer(paths, profile, sink) {
        fuzz::WriteSmallVoice(fuzz::Drive());
        synthesizer.baseName = "PEQUENA";
        if (synthesizer.LoadSynthesizer() != 0) fuzz::Fail("the small voice does not load");
    }
    platform::Paths paths;
    platform::Profile profile;
    fuzz::CheckingSink sink;
    diphone::Synthesizer synthesizer;
};

Voice& TheVoice() {
    static Voice voice;
    return voice;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    TheVoice();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    diphone::Synthesizer& synthesizer = TheVoice().synthesizer;
    synthesizer.SpeakPhonetic(fuzz::Text(data, size), false);
    synthesizer.SpeakPhonetic(fuzz::Text(data, size), true);
    return 0;
}
