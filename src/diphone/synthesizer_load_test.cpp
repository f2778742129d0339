// Loading the voice: folders from KORVAL.INI, the results 0, 1 and 2, the current folders put
// back, and data that cannot be trusted (index records, letter files).
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "diphone/synthesizer.h"
#include "diphone/testing/voice_fixture.h"
#include "platform/testing/case_name.h"

namespace diphone {
namespace {

using platform::testing::CaseName;
using testing::IndexRecord;
using testing::MakeUnit;
using testing::MakeWaveFile;
using testing::VoiceFixture;

std::vector<testing::Unit> SomeUnits() {
    return {MakeUnit("$A", 100), MakeUnit("$KA", 100)};
}

struct LoadCase {
    const char* name;
    std::function<void(VoiceFixture&)> setup;
    int result;
    std::string missing;  // what the load names as not found
};

class Loading : public ::testing::TestWithParam<LoadCase>, public VoiceFixture {};

// Whatever the result, the current folder of the current drive and that of the letters
// folder's drive are what they were.
TEST_P(Loading, GivesItsResultAndPutsTheFoldersBack) {
    WriteDatabase(SomeUnits());
    drive.MakeFolder("drive-d/letras");
    drive.MakeFolder("drive-d/sub");
    drive.MakeFolder("tarvel/voz");
    drive.Write("WINDOWS/KORVAL.INI",
                "[TRADUTOR]\r\ndirLetras=D:\\letras\r\nDIRDIFONES=C:\\tarvel\\som\\difones\r\n");
    // Each drive gets a current folder the load has no use for. LoadSynthesizer makes the letters
    // and units folders current to prove they exist, so the last two checks can only pass if it
    // sets these two back.
    ASSERT_TRUE(paths.SetCurrentDirectory("D:\\sub"));
    ASSERT_TRUE(paths.SetCurrentDirectory("C:\\tarvel"));
    // The setup runs after the shared folders and KORVAL.INI are written, so a case can remove or
    // overwrite one of them.
    GetParam().setup(*this);

    EXPECT_EQ(Load(), GetParam().result);
    // loaded_ is set only after the index, data, rule and exception files have all opened, so any
    // nonzero result leaves the voice unloaded.
    EXPECT_EQ(synth.Loaded(), GetParam().result == 0);
    // A load clears MissingPath first, so it is empty on success; a failure names the absolute
    // path that Missing built.
    EXPECT_EQ(synth.MissingPath(), GetParam().missing);
    EXPECT_EQ(paths.CurrentDirectory(), "C:\\tarvel");
    EXPECT_EQ(paths.CurrentDirectoryOf('D'), "D:\\sub");
}

// Removes a file from the host folder the test expects C:\tarvel\som\difones to map to.
void RemoveUnitsFile(VoiceFixture& f, const std::string& name) {
    std::filesystem::remove(f.drive.Path() + "/tarvel/som/difones/" + name);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Loading,
    ::testing::Values(
        LoadCase{"Loaded", [](VoiceFixture&) {}, 0, ""},
        LoadCase{
            "LettersFolderMissing",
            [](VoiceFixture& f) { std::filesystem::remove(f.drive.Path() + "/drive-d/letras"); }, 1,
            "D:\\letras"},
        LoadCase{"UnitsFolderMissing",
                 [](VoiceFixture& f) {
                     // The rewritten file uses plain "\n" line ends and points DIRDIFONES at a
                     // folder that does not exist. D:\letras must still exist, because the letters
                     // folder is checked first.
                     f.drive.Write("WINDOWS/KORVAL.INI",
                                   "[TRADUTOR]\ndirLetras=D:\\letras\nDIRDIFONES=C:\\nada\n");
                 },
                 1, "C:\\nada"},
        LoadCase{"IndexMissing", [](VoiceFixture& f) { RemoveUnitsFile(f, "DIFONES2.IND"); }, 1,
                 "C:\\tarvel\\som\\difones\\DIFONES2.IND"},
        LoadCase{"DataMissing", [](VoiceFixture& f) { RemoveUnitsFile(f, "DIFONES2.DIF"); }, 1,
                 "C:\\tarvel\\som\\difones\\DIFONES2.DIF"},
        LoadCase{"BaseNameWithoutFiles", [](VoiceFixture& f) { f.synth.baseName = "VOZ"; }, 1,
                 "C:\\tarvel\\som\\difones\\VOZ.IND"},
        // Without KORVAL.INI the base name is empty and the index is named by its extension.
        LoadCase{"EmptyBaseName", [](VoiceFixture& f) { f.synth.baseName = ""; }, 1,
                 "C:\\tarvel\\som\\difones\\.IND"},
        LoadCase{"OtherBaseName",
                 [](VoiceFixture& f) {
                     // The base name picks both the index and the data file: DIFONES4.IND and
                     // DIFONES4.DIF.
                     f.synth.baseName = "DIFONES4";
                     f.WriteDatabase(SomeUnits(), "DIFONES4");
                     // With DIFONES2.IND gone, a result of 0 shows that the default name was not
                     // opened.
                     RemoveUnitsFile(f, "DIFONES2.IND");
                 },
                 0, ""},
        LoadCase{"RulesMissing", [](VoiceFixture& f) { RemoveUnitsFile(f, "regras.rgr"); }, 2,
                 "C:\\tarvel\\som\\difones\\regras.rgr"},
        LoadCase{"ExceptionsMissing", [](VoiceFixture& f) { RemoveUnitsFile(f, "portug.exc"); }, 2,
                 "C:\\tarvel\\som\\difones\\portug.exc"}),
    CaseName<LoadCase>);

class VoiceLoad : public ::testing::Test, public VoiceFixture {};

// No KORVAL.INI is written, so the default letters folder is used and WithBackslash adds its
// trailing "\".
TEST_F(VoiceLoad, DefaultFoldersWithoutAConfigurationFile) {
    WriteDatabase(SomeUnits());
    ASSERT_EQ(Load(), 0);
    EXPECT_EQ(synth.LettersFolder(), "c:\\tarvel\\som\\letras\\");
}

TEST_F(VoiceLoad, ConfiguredFoldersGetABackslash) {
    drive.MakeFolder("letras");
    drive.MakeFolder("voz");
    drive.Write("voz/DIFONES2.IND", IndexRecord("$A", 10, 0));
    drive.Write("voz/DIFONES2.DIF", std::string(10, 'a'));
    drive.Write("voz/regras.rgr", "(A)=a\n");
    drive.Write("voz/portug.exc", "casa=kAza\n");
    // The test expects lower-case file, section and key names, spaces around "=" and a quoted
    // value to be read like the upper-case ones.
    drive.Write("WINDOWS/korval.ini",
                "[tradutor]\ndirletras = \"C:\\letras\"\ndirdifones=C:\\voz\n");
    ASSERT_EQ(Load(), 0);
    // The quotes are gone and a backslash is added: "C:\letras" becomes "C:\letras\".
    EXPECT_EQ(synth.LettersFolder(), "C:\\letras\\");
    ASSERT_NE(synth.Tables().List('A'), nullptr);
    EXPECT_NE(synth.Tables().FindException("casa"), nullptr);
}

// CloseSynthesizer calls FreeTranslatorRules and nothing that drops the exceptions, so only List
// lookups go empty.
TEST_F(VoiceLoad, CloseReleasesTheRulesAndKeepsTheExceptions) {
    WriteUnitsFile("regras.rgr", "(A)=a\n");
    WriteUnitsFile("portug.exc", "casa=kAza\n");
    WriteDatabase(SomeUnits());
    ASSERT_EQ(Load(), 0);
    synth.CloseSynthesizer();
    EXPECT_EQ(synth.Tables().List('A'), nullptr);
    EXPECT_NE(synth.Tables().FindException("casa"), nullptr);
    ASSERT_EQ(Load(), 0);  // loads again after closing
    EXPECT_NE(synth.Tables().List('A'), nullptr);
}

// The index ------------------------------------------------------------------------------

TEST_F(VoiceLoad, RecordPointingPastTheDataIsMissing) {
    const std::string data(1000, 'x');
    // The data is 1000 bytes long. $KA starts at 5000 and $KE's 200 samples from 900 reach 1100,
    // so both count as missing. $KI's 100 samples from 900 end exactly at 1000 and are found.
    WriteUnitsFile("DIFONES2.IND", IndexRecord("$A", 100, 0) + IndexRecord("$KA", 10, 5000) +
                                       IndexRecord("$KE", 200, 900) + IndexRecord("$KI", 100, 900));
    WriteUnitsFile("DIFONES2.DIF", data);
    ASSERT_EQ(Load(), 0);
    synth.SpeakPhonetic("[ka][ke][ki]", false);
    // Missing $KA falls back to $K and $A. $K has two characters, so it becomes noise and is not
    // split further.
    EXPECT_EQ(Events(), "$KA=missing $K=missing $A=100 $KE=missing $K=missing $E=missing $KI=100");
}

TEST_F(VoiceLoad, IndexWithATrailingPartOrOddNameLengths) {
    WriteUnitsFile("DIFONES2.IND", IndexRecord("$A", 10, 0) + IndexRecord("$E", 10, 10, 200) +
                                       IndexRecord("$I", 10, 20, 0) + IndexRecord("$O", 10, 30) +
                                       "$U-partial");
    WriteUnitsFile("DIFONES2.DIF", std::string(40, 'x'));
    ASSERT_EQ(Load(), 0);
    // The binary search for $O goes as follows. Middle record 1 ($E read as 8 bytes) is below it,
    // so low becomes 2. Record 2 (the empty name) is shorter and below, so low becomes 3. Record 3
    // matches.
    synth.SpeakPhonetic("[a e o]", false);
    // "$E" is read with 8 name bytes and no longer matches; "$O" is still found after it.
    EXPECT_EQ(Events(), "$A=10 $E=missing $O=10");
}

TEST_F(VoiceLoad, EmptyIndexLoadsAndEveryUnitIsMissing) {
    WriteUnitsFile("DIFONES2.IND", "");
    WriteUnitsFile("DIFONES2.DIF", "");
    ASSERT_EQ(Load(), 0);
    synth.SpeakPhonetic("[ka]", false);
    EXPECT_EQ(Events(), "$KA=missing $K=missing $A=missing");
    // $K and $A each have two characters, so each missing one adds kMissingNoise, 300 samples: 600
    // in all.
    EXPECT_EQ(Played().size(), 600u);  // two short units of noise
}

// A broken database loads and is heard as noise; the voice authors' tools ask what is wrong.
struct FaultCase {
    const char* name;
    std::string index;
    size_t dataSize;
    std::string fault;  // empty: nothing wrong
};

class DatabaseFaults : public ::testing::TestWithParam<FaultCase>, public VoiceFixture {};

// Loading checks no records, so a broken index still loads with 0; only DatabaseFault reports the
// fault.
TEST_P(DatabaseFaults, AreNamedWithTheRecord) {
    WriteUnitsFile("DIFONES2.IND", GetParam().index);
    WriteUnitsFile("DIFONES2.DIF", std::string(GetParam().dataSize, 'x'));
    ASSERT_EQ(Load(), 0);
    EXPECT_EQ(synth.DatabaseFault(), GetParam().fault);
}

// This is the absolute index path that DatabaseFault puts at the head of each message.
const std::string kIndex = "C:\\tarvel\\som\\difones\\DIFONES2.IND";

// The order check is strict, so a repeated name is also reported as unsorted. A name byte 0x7F is
// shown as \x7F, and $A's 10 samples against 0 data bytes reach past the end.
INSTANTIATE_TEST_SUITE_P(
    Cases, DatabaseFaults,
    ::testing::Values(
        FaultCase{"Sound", IndexRecord("$A", 10, 0) + IndexRecord("$KA", 10, 10), 20, ""},
        FaultCase{"Empty", "", 20, kIndex + " holds no units"},
        FaultCase{"TrailingPart", IndexRecord("$A", 10, 0) + "$E", 20,
                  kIndex + " ends in a part of 2 bytes, not a whole record"},
        FaultCase{"NameTooLong", IndexRecord("$A", 10, 0) + IndexRecord("$E", 10, 0, 9), 20,
                  kIndex + ", record 2: a name of 9 characters (1 to 8)"},
        FaultCase{"NotSorted", IndexRecord("$KA", 10, 0) + IndexRecord("$A", 10, 0), 20,
                  kIndex + ", record 2 ($A) does not come after $KA: the index is not sorted "
                           "by name"},
        FaultCase{"Twice", IndexRecord("$A", 10, 0) + IndexRecord("$A", 10, 0), 20,
                  kIndex + ", record 2 ($A) does not come after $A: the index is not sorted "
                           "by name"},
        FaultCase{"PastTheData", IndexRecord("$A", 10, 0) + IndexRecord("$\x7f", 10, 15), 20,
                  kIndex + ", record 2 ($\\x7F) reaches past the end of the data file (20 bytes)"},
        FaultCase{"NoSamples", IndexRecord("$A", 10, 0) + IndexRecord("$E", 0, 0), 20,
                  kIndex + ", record 2 ($E) holds no samples"},
        FaultCase{"EmptyData", IndexRecord("$A", 10, 0), 0,
                  kIndex + ", record 1 ($A) reaches past the end of the data file (0 bytes)"}),
    CaseName<FaultCase>);

// Letter files ---------------------------------------------------------------------------

std::string Le32(uint32_t v) {
    // Writes the value low byte first, for example 70000 = 0x11170 gives bytes 70 11 01 00.
    std::string bytes;
    for (int i = 0; i < 4; ++i)
        bytes += static_cast<char>((v >> (8 * i)) & 0xff);
    return bytes;
}

struct LetterCase {
    const char* name;
    std::string file;
    std::string events;
};

class LetterFiles : public ::testing::TestWithParam<LetterCase>, public VoiceFixture {};

TEST_P(LetterFiles, AreWalkedByTheirChunks) {
    WriteDatabase(SomeUnits());
    // "[ /_b]" gives an empty token before the space, then "_b", whose letter code 98 makes
    // PlaySegment ask for "_98". So this file is the only unit played.
    drive.Write("tarvel/som/letras/_98.wav", GetParam().file);
    ASSERT_EQ(Load(), 0);
    synth.SpeakPhonetic("[ /_b]", false);
    EXPECT_EQ(Events(), GetParam().events);
}

// This gives 50 samples, so a whole data chunk shows as "_98=50".
const std::vector<uint8_t> kFifty = MakeUnit("b", 50).samples;

// The header puts RIFF at 0, the fmt chunk at 12 with a 16-byte body, and data at 36. A short file
// stops AppendFromFile at the bytes it read, giving 20. A chunk size past the end lets fseek pass,
// but the next 8-byte read fails, so the file counts as missing.
INSTANTIATE_TEST_SUITE_P(
    Cases, LetterFiles,
    ::testing::Values(
        LetterCase{"Plain", MakeWaveFile(kFifty), "_98=50"},
        LetterCase{"LargeFormatChunk", MakeWaveFile(kFifty, 70000), "_98=50"},
        LetterCase{"ChunkBeforeData",
                   MakeWaveFile(kFifty, 16, "LIST" + Le32(70000) + std::string(70000, 'l')),
                   "_98=50"},
        LetterCase{"DataShorterThanItSays", MakeWaveFile(kFifty).substr(0, 44 + 20), "_98=20"},
        LetterCase{"EmptyData", MakeWaveFile({}), "_98=missing"},
        LetterCase{"NotRiff", "RIFX" + MakeWaveFile(kFifty).substr(4), "_98=missing"},
        LetterCase{"NoFormat", MakeWaveFile(kFifty).replace(12, 4, "junk"), "_98=missing"},
        LetterCase{"NoDataChunk", MakeWaveFile(kFifty).replace(36, 4, "dat_"), "_98=missing"},
        LetterCase{"ShortHeader", MakeWaveFile(kFifty).substr(0, 10), "_98=missing"},
        LetterCase{"ChunkSizePastTheEnd", MakeWaveFile(kFifty, 16, "LIST" + Le32(0xfffffff0u)),
                   "_98=missing"},
        LetterCase{"Empty", "", "_98=missing"}),
    CaseName<LetterCase>);

}  // namespace
}  // namespace diphone
