/*
 * Tests the say command through its --wav output. Each file is read back as a WAV header plus data
 * and compared with the samples the voice fixture made for the unit, including the pause a comma
 * adds. Further tests check that a missing voice, an unwritable path, a broken unit database and a
 * text starting with dashes give the expected exit codes and messages, and that a broken database
 * leaves no file behind.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "korval/command_line.h"
#include "korval/test_drive.h"

namespace korval {
namespace {

using diphone::testing::MakeUnit;
using testing::TestDrive;

struct WaveFile {
    uint32_t rate = 0;
    uint16_t channels = 0;
    uint16_t bits = 0;
    std::vector<uint8_t> data;
};

// Reads size bytes starting at at as a little-endian number, shifting the last byte in first. For
// example, bytes 0x11 0x2B at 24 give 0x2B11, which is 11025.
uint32_t Le(const std::string& bytes, size_t at, int size) {
    uint32_t value = 0;
    for (int i = size - 1; i >= 0; --i)
        value = value << 8 | static_cast<uint8_t>(bytes[at + static_cast<size_t>(i)]);
    return value;
}

WaveFile ReadWave(const std::string& path) {
    std::string bytes;
    EXPECT_TRUE(ReadFileBytes(path, bytes));
    WaveFile wave;
    // A file shorter than the 44-byte header, or one not starting with RIFF, fails the test and
    // yields an empty WaveFile.
    if (bytes.size() < 44 || bytes.compare(0, 4, "RIFF") != 0) {
        ADD_FAILURE() << "not a WAV file";
        return wave;
    }
    // Fixed offsets of a 44-byte header: channels at 22, rate at 24, bits per sample at 34 and
    // data length at 40. The fmt and data chunks are expected to sit exactly there.
    wave.channels = static_cast<uint16_t>(Le(bytes, 22, 2));
    wave.rate = Le(bytes, 24, 4);
    wave.bits = static_cast<uint16_t>(Le(bytes, 34, 2));
    const uint32_t length = Le(bytes, 40, 4);
    // The data chunk is padded to an even length, so 801 data bytes give a file of 44 + 801 + 1 =
    // 846 bytes.
    EXPECT_EQ(bytes.size(), 44 + length + length % 2);
    wave.data.assign(bytes.begin() + 44, bytes.begin() + 44 + length);
    return wave;
}

// The unit as the wave player hands it over: ending on the centre line, so it does not click.
std::vector<uint8_t> Heard(std::vector<uint8_t> samples) {
    // Only the last sample is replaced, so samples must not be empty.
    samples.back() = 128;
    return samples;
}

TEST(SayCommand, WritesWhatTheDeviceWouldPlay) {
    TestDrive drive;
    drive.WriteVoice({MakeUnit("$KAZA", 800)});
    const std::string wav = drive.Path() + "/fala.wav";
    EXPECT_EQ(drive.Run({"say", "--wav", wav, "casa"}), kExitOk) << drive.Err();
    const WaveFile wave = ReadWave(wav);
    // What the virtual device plays: 8-bit mono at 11 025 Hz.
    EXPECT_EQ(wave.rate, 11025u);
    EXPECT_EQ(wave.bits, 8);
    EXPECT_EQ(wave.channels, 1);
    EXPECT_EQ(wave.data, Heard(drive.voice.Start("$KAZA", 800)));
}

// The comma's pause is a wait between two sounds: it is heard as silence, 150 ms by default.
TEST(SayCommand, KeepsThePausesBetweenSounds) {
    TestDrive drive;
    drive.WriteVoice({MakeUnit("$KAZA", 800)});
    drive.voice.WriteLetter(',', std::vector<uint8_t>(400, 60));
    const std::string wav = drive.Path() + "/fala.wav";
    EXPECT_EQ(drive.Run({"say", "--wav", wav, "casa, casa"}), kExitOk) << drive.Err();
    const std::vector<uint8_t> unit = Heard(drive.voice.Start("$KAZA", 800));
    std::vector<uint8_t> expected = unit;
    expected.insert(expected.end(), 399, 60);
    // The comma's 400 samples lose their last one to the centre line, just as a unit does. Then
    // come 150 ms of silence: 11 025 × 0.15 = 1653.75, which gives 1654 samples.
    expected.insert(expected.end(), 1 + 1654, 128);  // 150 ms at 11 025 Hz
    expected.insert(expected.end(), unit.begin(), unit.end());
    EXPECT_EQ(ReadWave(wav).data, expected);
}

TEST(SayCommand, ReportsFailures) {
    TestDrive drive;
    drive.WriteIni(testing::kIni);
    // With only the configuration written and no database, the voice fails to load, and its own
    // message is passed on.
    EXPECT_EQ(drive.Run({"say", "--wav", drive.Path() + "/x.wav", "casa"}), kExitNoFile);
    EXPECT_NE(drive.Err().find("Banco de dados de voz: TESTE"), std::string::npos) << drive.Err();

    drive.WriteVoice({MakeUnit("$KAZA", 800)});
    // The folder sem/pasta does not exist, so writing fails after the voice has loaded, which
    // makes it a sound error rather than a file error.
    EXPECT_EQ(drive.Run({"say", "--wav", drive.Path() + "/sem/pasta/x.wav", "casa"}), kExitNoSound);
    EXPECT_NE(drive.Err().find("cannot write"), std::string::npos);
    // --wav with its file but no text is a usage error.
    EXPECT_EQ(drive.Run({"say", "--wav", drive.Path() + "/x.wav"}), kExitUsage);
}

// A database the game would only play as noise is refused with what is wrong, and nothing is
// written.
TEST(SayCommand, RefusesABrokenUnitDatabase) {
    struct Case {
        const char* name;
        std::string index, data, fault;
    };
    // Each case overwrites one file of the database that WriteVoice has just written, so only that
    // file is broken.
    const Case cases[] = {
        {"empty index", "", std::string(800, 'x'), "TESTE.IND holds no units"},
        {"random index",
         std::string("\x93\x17\xfe\x00\x41\x8c\x02\x5a\x11\x99\x07\x30\xee\x01\x64", 15),
         std::string(800, 'x'), "a name of 147 characters"},
        {"empty data", diphone::testing::IndexRecord("$KAZA", 800, 0), "",
         "reaches past the end of the data file (0 bytes)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestDrive drive;
        drive.WriteVoice({MakeUnit("$KAZA", 800)});
        drive.voice.WriteUnitsFile("TESTE.IND", c.index);
        drive.voice.WriteUnitsFile("TESTE.DIF", c.data);
        const std::string wav = drive.Path() + "/fala.wav";
        EXPECT_EQ(drive.Run({"say", "--wav", wav, "casa"}), kExitNoFile);
        EXPECT_NE(drive.Err().find(c.fault), std::string::npos) << drive.Err();
        // The voice fails at start-up, before anything is written, so no WAV file appears.
        EXPECT_FALSE(std::filesystem::exists(wav));
        // The units command loads the same database and must refuse it with the same fault
        // message.
        EXPECT_EQ(drive.Run({"units", "casa"}), kExitNoFile);
        EXPECT_NE(drive.Err().find(c.fault), std::string::npos) << drive.Err();
    }
}

TEST(SayCommand, TakesATextBeginningWithDashesAfterTheEndOfOptions) {
    TestDrive drive;
    drive.WriteVoice({MakeUnit("$KAZA", 800)});
    const std::string wav = drive.Path() + "/fala.wav";
    // After "--", "--casa" is text even though it looks like an option. Without the "--", the
    // parser refuses it as an unknown option.
    EXPECT_EQ(drive.Run({"say", "--wav", wav, "--", "--casa"}), kExitOk) << drive.Err();
    EXPECT_EQ(drive.Run({"say", "--wav", wav, "--casa"}), kExitUsage);
    EXPECT_NE(drive.Err().find("unknown option --casa"), std::string::npos) << drive.Err();
}

}  // namespace
}  // namespace korval
