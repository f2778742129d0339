/*
 * Tests the diphone voice file format end to end: the writer's exact bytes for a small voice, a
 * write-then-read round trip with lookups, the writer's refusals, the reader's refusals with their
 * reasons, a sweep of truncations and overwritten bytes, and loading from disk. Most tests start
 * from ExampleVoice and encode it through EncodeOrDie. Because of that, any change to that voice
 * moves the byte offsets that the damage cases patch and changes the expected byte table.
 */
#include "mbrola/diphone_voice.h"

#include <gtest/gtest.h>

#include <functional>

#include "platform/testing/case_name.h"
#include "platform/testing/scratch_folder.h"

namespace mbrola {
namespace {

// One diphone from "_" to "a" at 112 Hz and the default rate of 16000: four samples, a border of 2
// so "a" starts at sample 2, and one voiced mark at sample 3, the last position inside the
// samples.
DiphoneVoice ExampleVoice() {
    DiphoneVoice voice;
    voice.pitch_hz = 112;
    voice.info = "x";
    voice.diphones.push_back({"_", "a", 2, {0, 0, 1000, -1000}, {{3, true}}});
    return voice;
}

std::vector<uint8_t> ToBytes(const std::string& text) {
    return std::vector<uint8_t>(text.begin(), text.end());
}

// A refused voice is recorded as a failure with its error. The test still goes on with whatever
// bytes came back, since EXPECT does not stop it.
std::vector<uint8_t> EncodeOrDie(const DiphoneVoice& voice) {
    const DiphoneVoiceBytes encoded = EncodeDiphoneVoice(voice);
    EXPECT_TRUE(encoded.ok()) << encoded.error;
    return ToBytes(encoded.bytes);
}

TEST(DiphoneVoiceFile, WorkedExampleOfTheFormatIsWhatTheWriterMakes) {
    const std::vector<uint8_t> expected = {
        'D',  'P',  'L',  'R',  'D',  'I',  'F',  '1',  0x80, 0x3E, 0x00, 0x00, 0x70, 0x00,
        0x02, 0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x04, 0x00, 0x00, 0x00,
        0x01, 0x00, 'x',  '_',  0,    0,    0,    0,    0,    0,    0,    'a',  0,    0,
        0,    0,    0,    0,    0,    0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x04,
        0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00,
        0x00, 0x03, 0x00, 0x00, 0x80, 0x00, 0x00, 0x00, 0x00, 0xE8, 0x03, 0x18, 0xFC};
    // The writer must match byte for byte, so any change to the format's layout has to be made in
    // this table too.
    EXPECT_EQ(EncodeOrDie(ExampleVoice()), expected);
}

TEST(DiphoneVoiceFile, ReadsBackWhatWasWritten) {
    DiphoneVoice voice = ExampleVoice();
    // "a" to "lh" has a two-byte name and an unvoiced mark at 0. "lh" to "_" has no samples and no
    // marks, so an empty diphone must also survive the round trip.
    voice.diphones.push_back({"a", "lh", 1, {5, -5, 7}, {{0, false}, {2, true}}});
    voice.diphones.push_back({"lh", "_", 0, {}, {}});
    const DiphoneVoiceResult read = DecodeDiphoneVoice(EncodeOrDie(voice));
    ASSERT_TRUE(read.ok()) << read.error;
    EXPECT_EQ(read.voice.pitch_hz, 112);
    EXPECT_EQ(read.voice.info, "x");
    ASSERT_EQ(read.voice.diphones.size(), 3u);
    const DiphoneRecord* a_lh = read.voice.Find("a", "lh");
    ASSERT_NE(a_lh, nullptr);
    EXPECT_EQ(a_lh->border, 1u);
    EXPECT_EQ(a_lh->samples, (std::vector<int16_t>{5, -5, 7}));
    ASSERT_EQ(a_lh->marks.size(), 2u);
    EXPECT_FALSE(a_lh->marks[0].voiced);
    EXPECT_EQ(a_lh->marks[1].position, 2u);
    EXPECT_TRUE(a_lh->marks[1].voiced);
    // Find looks up an ordered pair, so the reverse of a stored pair is absent.
    EXPECT_EQ(read.voice.Find("lh", "a"), nullptr);
    EXPECT_TRUE(read.voice.HasPhoneme("lh"));
    // HasPhoneme matches whole names: "l" is only a prefix of "lh".
    EXPECT_FALSE(read.voice.HasPhoneme("l"));
}

TEST(DiphoneVoiceFile, WriterRefusesWhatTheFormatCannotHold) {
    struct Case {
        const char* what;
        std::function<void(DiphoneVoice&)> damage;
    };
    // Each case breaks one rule on a fresh copy of ExampleVoice, so a refusal can only come from
    // that change. The rules: names of 1 to 7 bytes, no pair twice, marks inside the samples and
    // increasing, a border within the samples, a pitch above 0, and a rate of 16000 rather than
    // 22050.
    const Case cases[] = {
        {"name of 8 bytes", [](DiphoneVoice& v) { v.diphones[0].right = "abcdefgh"; }},
        {"empty name", [](DiphoneVoice& v) { v.diphones[0].left = ""; }},
        {"same diphone twice", [](DiphoneVoice& v) { v.diphones.push_back(v.diphones[0]); }},
        {"mark past the samples", [](DiphoneVoice& v) { v.diphones[0].marks[0].position = 4; }},
        {"marks out of order",
         [](DiphoneVoice& v) {
             v.diphones[0].marks = {{2, true}, {1, true}};
         }},
        {"border past the samples", [](DiphoneVoice& v) { v.diphones[0].border = 5; }},
        {"pitch of 0", [](DiphoneVoice& v) { v.pitch_hz = 0; }},
        {"other rate", [](DiphoneVoice& v) { v.sample_rate = 22050; }},
    };
    for (const Case& c : cases) {
        DiphoneVoice voice = ExampleVoice();
        c.damage(voice);
        EXPECT_FALSE(EncodeDiphoneVoice(voice).ok()) << c.what;
    }
}

struct DamageCase {
    std::string name;
    std::function<void(std::vector<uint8_t>&)> damage;
    std::string reason;  // part of the error text
};

class DamagedVoiceFile : public ::testing::TestWithParam<DamageCase> {};

// Every damage is applied to the same encoded ExampleVoice. The reason only has to appear
// somewhere in the error, so the error text may say more.
TEST_P(DamagedVoiceFile, IsRefusedWithItsReason) {
    std::vector<uint8_t> bytes = EncodeOrDie(ExampleVoice());
    GetParam().damage(bytes);
    const DiphoneVoiceResult read = DecodeDiphoneVoice(bytes);
    EXPECT_FALSE(read.ok());
    EXPECT_NE(read.error.find(GetParam().reason), std::string::npos) << read.error;
}

void Put32At(std::vector<uint8_t>& bytes, size_t at, uint32_t value) {
    // Writes `value` lowest byte first into the four bytes from `at`. The offsets below hold only
    // for the encoded ExampleVoice.
    for (size_t i = 0; i < 4; ++i)
        bytes[at + i] = static_cast<uint8_t>(value >> (8 * i));
}

// Dropping the last byte must be reported as truncated, while one extra byte must be reported as
// bytes after the last sample; both checks look at the file's length against its counts.
INSTANTIATE_TEST_SUITE_P(
    Cases, DamagedVoiceFile,
    ::testing::Values(
        DamageCase{"Empty", [](auto& b) { b.clear(); }, "shorter than its header"},
        DamageCase{"HeaderCut", [](auto& b) { b.resize(20); }, "shorter than its header"},
        DamageCase{"LastSampleCut", [](auto& b) { b.pop_back(); }, "truncated"},
        DamageCase{"WrongMagic", [](auto& b) { b[7] = '2'; }, "wrong magic"},
        DamageCase{"OtherRate", [](auto& b) { Put32At(b, 8, 8000); }, "16000"},
        DamageCase{"NoPhonemes", [](auto& b) { b[14] = 0; }, "phoneme count"},
        DamageCase{"CountsPastTheEnd", [](auto& b) { Put32At(b, 24, 0xFFFFFFFF); }, "truncated"},
        DamageCase{"TrailingBytes", [](auto& b) { b.push_back(0); }, "after the last sample"},
        DamageCase{"NameWithoutZero", [](auto& b) { std::fill_n(b.begin() + 31, 8, 'n'); },
                   "no terminating zero"},
        DamageCase{"NameTwice", [](auto& b) { b[39] = '_'; }, "twice"},
        DamageCase{"PhonemeIndexOutside", [](auto& b) { b[49] = 2; }, "name table"},
        DamageCase{"SamplesPastTheEnd", [](auto& b) { Put32At(b, 51, 1); },
                   "past the end of the sample table"},
        DamageCase{"MarksPastTheEnd", [](auto& b) { Put32At(b, 63, 1); },
                   "past the end of the mark table"},
        DamageCase{"BorderPastSamples", [](auto& b) { Put32At(b, 59, 5); }, "border"},
        DamageCase{"MarkPastSamples", [](auto& b) { Put32At(b, 71, 4); }, "mark outside"}),
    platform::testing::CaseName<DamageCase>);

// Whatever a damaged file holds, reading it ends in a voice or a reason, never in a crash (the
// sanitizer build watches the reads).
TEST(DiphoneVoiceFile, EveryCutAndEveryFlippedByteEndsCleanly) {
    DiphoneVoice voice = ExampleVoice();
    // A second diphone adds an unvoiced mark and more fields, so the sweep covers more of the
    // format.
    voice.diphones.push_back({"a", "_", 1, {1, 2, 3}, {{0, true}, {1, false}}});
    const std::vector<uint8_t> good = EncodeOrDie(voice);
    // Every proper prefix, from the empty file to one byte short, must be refused.
    for (size_t cut = 0; cut < good.size(); ++cut) {
        const std::vector<uint8_t> bytes(good.begin(), good.begin() + static_cast<long>(cut));
        EXPECT_FALSE(DecodeDiphoneVoice(bytes).ok()) << "cut at " << cut;
    }
    for (size_t at = 0; at < good.size(); ++at) {
        // Zero, the signed edges and all ones are written over every byte. Some results are still
        // valid files, such as a changed sample value; those must still hold a diphone.
        for (const uint8_t value : {0x00, 0x7F, 0x80, 0xFF}) {
            std::vector<uint8_t> bytes = good;
            bytes[at] = value;
            const DiphoneVoiceResult read = DecodeDiphoneVoice(bytes);
            if (read.ok()) {
                EXPECT_FALSE(read.voice.diphones.empty());
            }
        }
    }
}

TEST(DiphoneVoiceFile, LoadsFromDiskAndNamesTheFileWhenItCannot) {
    platform::testing::ScratchFolder folder;
    const DiphoneVoiceBytes encoded = EncodeDiphoneVoice(ExampleVoice());
    // LoadDiphoneVoice reads the file by the native path the scratch folder returns.
    const std::string path = folder.Write("br4", encoded.bytes);
    const DiphoneVoiceResult read = LoadDiphoneVoice(path);
    ASSERT_TRUE(read.ok()) << read.error;
    EXPECT_NE(read.voice.Find("_", "a"), nullptr);

    // The error for a missing file must name the file, and a folder passed as the file must be
    // refused too.
    const DiphoneVoiceResult missing = LoadDiphoneVoice(folder.Path() + "/none");
    EXPECT_FALSE(missing.ok());
    EXPECT_NE(missing.error.find("none"), std::string::npos);
    const DiphoneVoiceResult folder_itself = LoadDiphoneVoice(folder.Path());
    EXPECT_FALSE(folder_itself.ok());
}

}  // namespace
}  // namespace mbrola
