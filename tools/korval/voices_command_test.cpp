// korval voices: espeak-ng's voices numbered from Brazilian Portuguese, the text-to-speech
// engine without numbered voices, and a type that is no number.
#include <gtest/gtest.h>

#include <sstream>

#include "commands.h"

namespace korval {
namespace {

struct Listing {
    int code = 0;
    std::string out;
    std::string err;
};

// Runs VoicesCommand with no drives and empty input, keeping its exit code and both output
// streams.
Listing Voices(const Arguments& args) {
    std::istringstream in;
    std::ostringstream out;
    std::ostringstream err;
    Context context{{}, in, out, err};
    Listing run;
    run.code = VoicesCommand(args, context);
    run.out = out.str();
    run.err = err.str();
    return run;
}

TEST(VoicesCommand, NumbersEspeakVoicesFromBrazilianPortuguese) {
    const Listing run = Voices({"5"});
    EXPECT_EQ(run.code, kExitOk);
    // rfind from position 0 only checks that the output begins with these lines, so the rest of
    // the voice list can be anything.
    EXPECT_EQ(run.out.rfind("TIPOSAPI=5\n  VOZ=1  Portuguese (Brazil)\n  VOZ=2  Afrikaans\n", 0),
              0u);
}

TEST(VoicesCommand, TheTextToSpeechEngineHasNoNumberedVoices) {
    const Listing run = Voices({"3"});
    EXPECT_EQ(run.code, kExitOk);
    // Type 3 is answered without reaching any server, so the whole output can be compared exactly.
    EXPECT_EQ(run.out, "TIPOSAPI=3\n  the text-to-speech engine has no numbered voices\n");
}

TEST(VoicesCommand, ATypeThatIsNoNumberIsAUsageError) {
    // An argument that does not parse as a number fails with a usage error.
    const Listing run = Voices({"cinco"});
    EXPECT_EQ(run.code, kExitUsage);
    EXPECT_NE(run.err.find("TYPE is a number"), std::string::npos);
}

}  // namespace
}  // namespace korval
