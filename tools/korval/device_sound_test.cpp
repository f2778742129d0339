/*
 * Checks ConvertPcm case by case on small sample tables. Then it checks JoinBlocks on blocks whose
 * end times follow from their sizes: the silence between blocks, the chosen format, cut blocks and
 * unconvertible ones. Last, it checks the header that WaveFileBytes writes. Expected bytes are
 * 8-bit unsigned or built little-endian by Le16.
 */
#include "korval/device_sound.h"

#include <gtest/gtest.h>

namespace korval {
namespace {

using platform::WaveFormat;
using platform::virt::PlayedBlock;

// 11 025 Hz, 8 bits, mono; this is also the format JoinBlocks gives when nothing played.
constexpr WaveFormat kSpeech{11025, 8, 1};

PlayedBlock Block(WaveFormat format, uint64_t start_us, std::vector<uint8_t> data) {
    PlayedBlock block;
    block.format = format;
    block.startUs = start_us;
    // The end follows from the data's length, so a block counts as uncut unless a test moves its
    // end and sets cut.
    block.endUs = start_us + platform::virt::BlockDurationUs(format, data.size());
    block.data = std::move(data);
    return block;
}

std::vector<uint8_t> Le16(std::initializer_list<int> samples) {
    std::vector<uint8_t> bytes;
    for (int s : samples) {
        // Low byte first. Masking turns a negative sample into its two's complement bytes, so
        // -32768 gives 0x00, 0x80.
        bytes.push_back(static_cast<uint8_t>(s & 0xff));
        bytes.push_back(static_cast<uint8_t>((s >> 8) & 0xff));
    }
    return bytes;
}

struct ConversionCase {
    const char* name;
    WaveFormat from;
    std::vector<uint8_t> in;
    WaveFormat to;
    std::vector<uint8_t> out;
};

class ConvertPcmTest : public ::testing::TestWithParam<ConversionCase> {};

TEST_P(ConvertPcmTest, Converts) {
    const ConversionCase& c = GetParam();
    EXPECT_EQ(ConvertPcm(c.in.data(), c.in.size(), c.from, c.to), c.out);
}

// Worked values: 16-bit 32767 encodes as 255.996, which rounds to 256 and clamps to 255, and 256
// is 1/128, giving 129. 8-bit 192 is 0.5, giving 16384. Stereo 0 and 255 average to -1/256, giving
// 128. Three bytes are less than one 4-byte frame, and 12 bits are not convertible, so both give
// nothing.
INSTANTIATE_TEST_SUITE_P(
    Cases, ConvertPcmTest,
    ::testing::Values(
        ConversionCase{"Same", kSpeech, {1, 2, 3}, kSpeech, {1, 2, 3}},
        ConversionCase{"SixteenToEight",
                       {11025, 16, 1},
                       Le16({0, 32767, -32768, 256}),
                       kSpeech,
                       {128, 255, 0, 129}},
        ConversionCase{
            "EightToSixteen", kSpeech, {128, 0, 192}, {11025, 16, 1}, Le16({0, -32768, 16384})},
        ConversionCase{"StereoToMono", {11025, 8, 2}, {100, 200, 0, 255}, kSpeech, {150, 128}},
        ConversionCase{"MonoToStereo", kSpeech, {10, 20}, {11025, 8, 2}, {10, 10, 20, 20}},
        ConversionCase{"HalfTheRate", {22050, 8, 1}, {10, 20, 30, 40}, kSpeech, {10, 30}},
        ConversionCase{"DoubleTheRate", kSpeech, {10, 30}, {22050, 8, 1}, {10, 20, 30, 30}},
        ConversionCase{"PartFrameDropped", {11025, 16, 2}, {1, 2, 3}, kSpeech, {}},
        ConversionCase{"UnknownFormat", {11025, 12, 1}, {1, 2}, kSpeech, {}}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

TEST(JoinBlocks, FillsTheTimeBetweenBlocksWithSilence) {
    // 110 samples last 9977 us; the second block starts 10 ms after the first ends.
    const PlayedBlock first = Block(kSpeech, 1000, std::vector<uint8_t>(110, 7));
    const PlayedBlock second = Block(kSpeech, first.endUs + 10000, {9, 9});
    // The gap of 10 000 us becomes round(110.25) = 110 frames of 128. The 1000 us before the first
    // block are not filled.
    const PcmSound sound = JoinBlocks({first, second});
    EXPECT_EQ(sound.format, kSpeech);
    std::vector<uint8_t> expected(110, 7);
    expected.insert(expected.end(), 110, 128);
    expected.insert(expected.end(), {9, 9});
    EXPECT_EQ(sound.data, expected);
}

TEST(JoinBlocks, TakesTheFormatThatSoundedLongest) {
    const WaveFormat stereo16{22050, 16, 2};
    const PlayedBlock tone = Block(stereo16, 0, Le16({0, 0, 32767, 32767}));
    const PlayedBlock speech = Block(kSpeech, tone.endUs, std::vector<uint8_t>(50, 200));
    // The speech block's 50 samples sound far longer than the tone's two frames, so the speech
    // format wins and the tone is converted.
    const PcmSound sound = JoinBlocks({tone, speech});
    EXPECT_EQ(sound.format, kSpeech);
    std::vector<uint8_t> expected = {128};  // two frames at twice the rate become one
    // The single frame sits on the tone's first, silent frame, which encodes as 128. The speech
    // follows with no gap because it starts where the tone ends.
    expected.insert(expected.end(), 50, 200);
    EXPECT_EQ(sound.data, expected);
}

TEST(JoinBlocks, CutBlocksCountUpToTheirCutAndOddFormatsAsSilence) {
    PlayedBlock cut = Block(kSpeech, 0, std::vector<uint8_t>(1000, 5));
    cut.endUs = 10000;  // 110 samples sounded
    cut.cut = true;
    PlayedBlock odd = Block(kSpeech, cut.endUs, {});
    // Its 100 bytes are ignored: 12 bits cannot be converted, so its 1000 us become round(11.025)
    // = 11 frames of silence.
    odd.format = WaveFormat{11025, 12, 1};
    odd.data.assign(100, 1);
    odd.endUs = odd.startUs + 1000;  // 11 samples
    const PcmSound sound = JoinBlocks({cut, odd});
    std::vector<uint8_t> expected(110, 5);
    expected.insert(expected.end(), 11, 128);
    EXPECT_EQ(sound.data, expected);
}

TEST(JoinBlocks, NothingPlayedIsAnEmptySound) {
    const PcmSound sound = JoinBlocks({});
    EXPECT_EQ(sound.format, kSpeech);
    EXPECT_TRUE(sound.data.empty());
}

TEST(WaveFileBytes, HeaderDescribesTheSound) {
    const std::string bytes = WaveFileBytes(PcmSound{{22050, 16, 2}, {1, 2, 3, 4, 5, 6, 7, 8}});
    // 44 header bytes plus 8 data bytes. The RIFF size is 36 + 8 = 44, and 4-byte stereo 16-bit
    // frames give 22 050 * 4 = 88 200 bytes a second.
    ASSERT_EQ(bytes.size(), 52u);
    EXPECT_EQ(bytes.substr(0, 4), "RIFF");
    EXPECT_EQ(bytes.substr(8, 8), "WAVEfmt ");
    EXPECT_EQ(bytes.substr(36, 4), "data");
    const auto at = [&](size_t i) { return static_cast<uint8_t>(bytes[i]); };
    EXPECT_EQ(at(4), 44);                                   // RIFF size
    EXPECT_EQ(at(22), 2);                                   // channels
    EXPECT_EQ(at(24) | at(25) << 8, 22050);                 // rate
    EXPECT_EQ(at(28) | at(29) << 8 | at(30) << 16, 88200);  // bytes a second
    EXPECT_EQ(at(32), 4);                                   // block align
    EXPECT_EQ(at(34), 16);                                  // bits
    EXPECT_EQ(at(40), 8);                                   // data size

    // An odd data chunk is padded; its size does not count the pad.
    const std::string odd = WaveFileBytes(PcmSound{kSpeech, {1, 2, 3}});
    // 44 header bytes, 3 data bytes and 1 pad byte.
    ASSERT_EQ(odd.size(), 48u);
    EXPECT_EQ(static_cast<uint8_t>(odd[40]), 3);
    // The RIFF size counts the pad: 36 + 3 + 1.
    EXPECT_EQ(static_cast<uint8_t>(odd[4]), 40);
}

}  // namespace
}  // namespace korval
