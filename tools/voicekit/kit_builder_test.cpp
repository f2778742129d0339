// The path from engine samples to a stored sound.
#include "voicekit/kit_builder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <numbers>

#include "platform/testing/scratch_folder.h"
#include "voicekit/file_io.h"
#include "voicekit/wave_file.h"

namespace voicekit {
namespace {

TEST(ShapeSound, QuietSpeechRateSoundBecomesATrimmedLoudKitSound) {
    // Half a second of silence, a faint 0.4 s tone at the engine's rate, half a second more.
    std::vector<float> engine(22050 / 2, 0.0f);
    for (int i = 0; i < 8820; ++i) {
        engine.push_back(0.01f *
                         static_cast<float>(std::sin(2 * std::numbers::pi * 440 * i / 22050)));
    }
    engine.resize(engine.size() + 22050 / 2, 0.0f);
    const std::vector<uint8_t> shaped = ShapeSound(engine, 22050);
    // 4410 samples of tone at 11 025 Hz, plus the margins the trim keeps.
    EXPECT_NEAR(static_cast<double>(shaped.size()), 4410 + 2 * 88, 20);
    int high = 0;
    for (uint8_t s : shaped)
        high = std::max(high, std::abs(s - 128));
    EXPECT_GT(high, 20);
    EXPECT_LE(high, 127);
}

TEST(WriteEffects, WritesBothNamedSounds) {
    const platform::testing::ScratchFolder scratch;
    const auto dir = std::filesystem::path(scratch.Path()) / "effects";
    ASSERT_TRUE(WriteEffects(dir.string()).ok);
    for (const char* name : {"ACERTO.wav", "GANHOU.wav"}) {
        std::string file;
        ASSERT_TRUE(ReadWholeFile((dir / name).string(), file)) << name;
        ASSERT_GT(file.size(), kWaveHeaderSize + 1000) << name;
        const auto header =
            MakeWaveHeader(static_cast<uint32_t>(file.size() - kWaveHeaderSize), kKitRate, 8, 1);
        EXPECT_EQ(file.substr(0, kWaveHeaderSize), std::string(header.begin(), header.end()));
    }
}

}  // namespace
}  // namespace voicekit
