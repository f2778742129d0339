// tts say over the drive folder the build lays out (the engine's data files and its own diphone
// voice) with the program's own MBROLA library, which this test program finds beside itself as
// korval does.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <sstream>
#include <string>

#include "korval/command_line.h"
#include "korval/korval.h"
#include "platform/testing/scratch_folder.h"

namespace korval {
namespace {

namespace fs = std::filesystem;

struct Said {
    int code = 0;
    std::string err;
};

Said RunOn(const std::string& drive, const std::vector<std::string>& args) {
    std::istringstream in;
    std::ostringstream out, err;
    Context context{{{'C', drive}}, in, out, err};
    Said said;
    said.code = RunKorval(args, context);
    said.err = err.str();
    return said;
}

uint32_t Le(const std::string& bytes, size_t at, int size) {
    uint32_t value = 0;
    for (int i = size - 1; i >= 0; --i)
        value = value << 8 | static_cast<uint8_t>(bytes[at + static_cast<size_t>(i)]);
    return value;
}

#define SKIP_WITHOUT_VOICE()                                                       \
    if (!fs::exists(fs::path(KORVAL_BUILT_DRIVE) / "tarvel" / "irematts" / "br4")) \
    GTEST_SKIP() << "the build's drive folder has no diphone voice: build the drive target"

// A sentence comes out as a wave file of the engine's format, as long as the sentence and
// sounding, in the engine's own voice.
TEST(TtsSayCommand, WritesTheEnginesSpeechToAWaveFile) {
    SKIP_WITHOUT_VOICE();
    platform::testing::ScratchFolder folder;
    const std::string wav = folder.Path() + "/fala.wav";
    const Said said =
        RunOn(KORVAL_BUILT_DRIVE, {"tts", "say", "--wav", wav, "Você fez 12 tentativas."});
    ASSERT_EQ(said.code, kExitOk) << said.err;
    std::string bytes;
    ASSERT_TRUE(ReadFileBytes(wav, bytes));
    ASSERT_GE(bytes.size(), 44u);
    EXPECT_EQ(bytes.compare(0, 4, "RIFF"), 0);
    EXPECT_EQ(Le(bytes, 4, 4), bytes.size() - 8);
    EXPECT_EQ(Le(bytes, 22, 2), 1u);      // mono
    EXPECT_EQ(Le(bytes, 24, 4), 16000u);  // Hz
    EXPECT_EQ(Le(bytes, 34, 2), 16u);     // bits
    EXPECT_EQ(Le(bytes, 40, 4), bytes.size() - 44);
    const double seconds = (bytes.size() - 44) / 32000.0;
    EXPECT_GT(seconds, 1.0);
    EXPECT_LT(seconds, 5.0);
    double sum = 0;
    for (size_t at = 44; at + 1 < bytes.size(); at += 2) {
        const double v = static_cast<int16_t>(Le(bytes, at, 2));
        sum += v * v;
    }
    EXPECT_GT(std::sqrt(sum / ((bytes.size() - 44) / 2.0)), 300.0);
}

TEST(TtsSayCommand, TellsWhyTheEngineDoesNotStart) {
    platform::testing::ScratchFolder empty;
    const std::string wav = empty.Path() + "/fala.wav";
    const Said said = RunOn(empty.Path(), {"tts", "say", "--wav", wav, "casa"});
    EXPECT_EQ(said.code, kExitNoFile);
    EXPECT_NE(said.err.find("did not start"), std::string::npos) << said.err;
    EXPECT_EQ(RunOn(empty.Path(), {"tts", "say"}).code, kExitUsage);
}

}  // namespace
}  // namespace korval
