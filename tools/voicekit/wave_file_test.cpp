// The kit's WAVE files: the canonical header, byte for byte, and the file behind it.
#include "voicekit/wave_file.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/testing/scratch_folder.h"
#include "voicekit/file_io.h"

namespace voicekit {
namespace {

TEST(MakeWaveHeader, CanonicalLayout) {
    const std::array<uint8_t, 44> expected = {
        'R',  'I',  'F', 'F', 0x94, 0x11, 0x01, 0x00,               // 70 000 + 36
        'W',  'A',  'V', 'E', 'f',  'm',  't',  ' ',  16, 0, 0, 0,  // format chunk size
        1,    0,    1,   0,                                         // PCM, one channel
        0x11, 0x2B, 0,   0,                                         // 11 025 Hz
        0x11, 0x2B, 0,   0,                                         // bytes per second
        1,    0,    8,   0,                                         // block align, bits
        'd',  'a',  't', 'a', 0x70, 0x11, 0x01, 0x00,               // 70 000 bytes of samples
    };
    EXPECT_EQ(MakeWaveHeader(70000, 11025, 8, 1), expected);
}

TEST(MakeWaveHeader, ByteRateFollowsTheFormat) {
    const auto header = MakeWaveHeader(0, 16000, 16, 2);
    EXPECT_EQ(header[28] | header[29] << 8 | header[30] << 16, 64000);
    EXPECT_EQ(header[22], 2);
    EXPECT_EQ(header[34], 16);
}

TEST(WriteWaveFile, HeaderThenSamples) {
    const platform::testing::ScratchFolder scratch;
    const auto dir = std::filesystem::path(scratch.Path());
    const std::string path = (dir / "nested" / "_65.wav").string();
    const std::vector<uint8_t> samples = {128, 200, 50, 128};
    ASSERT_TRUE(WriteWaveFile(path, samples, kKitRate));
    std::string file;
    ASSERT_TRUE(ReadWholeFile(path, file));
    ASSERT_EQ(file.size(), 48u);
    const auto header = MakeWaveHeader(4, kKitRate, 8, 1);
    EXPECT_EQ(file.substr(0, 44), std::string(header.begin(), header.end()));
    EXPECT_EQ(file.substr(44), std::string("\x80\xC8\x32\x80"));
    EXPECT_FALSE(std::filesystem::exists(path + ".part"));
}

TEST(WriteWaveFile, UnwritablePathIsAFailure) {
    const platform::testing::ScratchFolder scratch;
    const auto dir = std::filesystem::path(scratch.Path());
    ASSERT_TRUE(WriteWholeFile((dir / "plain").string(), "x"));
    // A folder cannot be made where a file already stands.
    EXPECT_FALSE(WriteWaveFile((dir / "plain" / "a.wav").string(), {}, kKitRate));
}

}  // namespace
}  // namespace voicekit
