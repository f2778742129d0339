// Speech start-up from KORVAL.INI: the speed and its synthesizer keys, the letters and program
// sound folders, the optional speech server, the failure lines when the voice does not load,
// and the order of the shut-down.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "speech/speech_layer.h"
#include "speech/testing/speech_rig.h"

namespace speech {
namespace {

using testing::SpeechRig;
using Labels = std::vector<std::string>;

// ---- Speed and synthesizer keys ----

struct SynthCase {
    // Each case's name becomes its test name through the lambda at the end of the instantiation
    // below.
    const char* name;
    std::string ini;
    // Zero means no speed is passed and the key VELOCIDADE is read instead; a passed speed in
    // range overrides the file, as 2 beats a file's 5.
    int speed;  // passed by the program
    // Any speed outside the accepted range, whether from the file (7, 0, a non-number) or passed
    // (9), ends at 3.
    int chosenSpeed;
    // The fake database's record, in order: "base <name>", "cut <CORTEFON> <SOBRAFON> <INTERPAL>",
    // then "load".
    Labels calls;  // what the voice database was given
    bool rateBoost;
    bool periodDrop;
    // With no keys the pauses are 250, 150 and 200.
    int pauses[3];  // full stop, comma, colon
};

class SynthParameters : public ::testing::TestWithParam<SynthCase> {};

TEST_P(SynthParameters, AreReadForTheChosenSpeed) {
    const SynthCase& c = GetParam();
    SpeechRig rig;
    // An empty ini string writes no file at all, so each value takes its default.
    if (!c.ini.empty()) rig.WriteIni(c.ini);
    // The opposite of what is expected, so that each flag must be set.
    rig.player.rateBoost = !c.rateBoost;
    rig.player.periodDrop = !c.periodDrop;
    // The empty string is the program sound folder, which these cases do not check.
    rig.layer.StartSpeech(c.speed, "");
    const SpeechState& state = rig.layer.State();
    EXPECT_EQ(state.speed, c.chosenSpeed);
    // The whole call list is compared, so an extra or reordered database call fails the case as
    // well.
    EXPECT_EQ(rig.calls, c.calls);
    EXPECT_EQ(rig.player.rateBoost, c.rateBoost);
    EXPECT_EQ(rig.player.periodDrop, c.periodDrop);
    EXPECT_EQ(state.pauseFullStop, c.pauses[0]);
    EXPECT_EQ(state.pauseComma, c.pauses[1]);
    EXPECT_EQ(state.pauseColon, c.pauses[2]);
}

// Only keys whose suffix matches the chosen speed are read, so the speed-1 keys here must leave no
// trace. DIFONES3=VOZDETESTE reaches the database as "VOZDETES", cut to 8 characters. CORTAFALA3=S
// and RAPIDINHO3=sim turn both flags on.
const char kSpeed3Keys[] =
    "[SINTETIZADOR]\n"
    "DIFONES1=OUTRA\nCORTEFON1=1\nPAUSAPONTO1=1\n"
    "DIFONES3=VOZDETESTE\nCORTEFON3=400\nSOBRAFON3=20\nINTERPAL3=100\n"
    "CORTAFALA3=S\nRAPIDINHO3=sim\nPAUSAPONTO3=300\nPAUSAVIRG3=100\nPAUSADOISPONTOS3=50\n";

// Worked values from these cases: VELOCIDADE=0x2 gives speed 2. CORTEFON=12x gives 12 while
// SOBRAFON=7y falls back to 0, and INTERPAL=$1F gives 31. Out-of-range values are clamped: the cut
// fields to 0..65535, INTERPAL to 0..55125 and the pauses to 0..5000, so -60 gives a pause of 0.
// The switches are off only for "Nao" and "n"; "1" and even "0" turn them on.
INSTANTIATE_TEST_SUITE_P(
    Cases, SynthParameters,
    ::testing::Values(
        // Without the file every key takes its default, the base name included.
        SynthCase{
            "NoFile", "", 0, 3, {"base ", "cut 0 0 0", "load"}, false, false, {250, 150, 200}},
        SynthCase{"SpeedOutsideTheRangeGivesThree",
                  std::string("[TRADUTOR]\nVELOCIDADE=7\n") + kSpeed3Keys,
                  0,
                  3,
                  {"base VOZDETES", "cut 400 20 100", "load"},
                  true,
                  true,
                  {300, 100, 50}},
        SynthCase{"SpeedFromTheFile",
                  "[TRADUTOR]\nVELOCIDADE=5\n[SINTETIZADOR]\nDIFONES5=CINCO\nINTERPAL5=9\n",
                  0,
                  5,
                  {"base CINCO", "cut 0 0 9", "load"},
                  false,
                  false,
                  {250, 150, 200}},
        SynthCase{"SpeedPassedWins",
                  "[TRADUTOR]\nVELOCIDADE=5\n[SINTETIZADOR]\nDIFONES2=DOIS\nDIFONES5=CINCO\n",
                  2,
                  2,
                  {"base DOIS", "cut 0 0 0", "load"},
                  false,
                  false,
                  {250, 150, 200}},
        SynthCase{"SpeedPassedOutsideTheRange",
                  "[SINTETIZADOR]\nDIFONES3=TRES\n",
                  9,
                  3,
                  {"base TRES", "cut 0 0 0", "load"},
                  false,
                  false,
                  {250, 150, 200}},
        SynthCase{"SpeedZeroInTheFile",
                  "[TRADUTOR]\nVELOCIDADE=0\n",
                  0,
                  3,
                  {"base ", "cut 0 0 0", "load"},
                  false,
                  false,
                  {250, 150, 200}},
        SynthCase{"SpeedNotANumber",
                  "[TRADUTOR]\nVELOCIDADE=r\xE1pida\n",
                  0,
                  3,
                  {"base ", "cut 0 0 0", "load"},
                  false,
                  false,
                  {250, 150, 200}},
        SynthCase{"SpeedInHexadecimal",
                  "[TRADUTOR]\nVELOCIDADE=0x2\n",
                  0,
                  2,
                  {"base ", "cut 0 0 0", "load"},
                  false,
                  false,
                  {250, 150, 200}},
        // CORTEFON takes the number before the first bad character; the others their
        // defaults when invalid; a negative number is taken as 0.
        SynthCase{"InvalidNumbers",
                  "[SINTETIZADOR]\nCORTEFON3=12x\nSOBRAFON3=7y\nINTERPAL3=$1F\n"
                  "PAUSAPONTO3=abc\nPAUSAVIRG3=\nPAUSADOISPONTOS3=-60\n",
                  3,
                  3,
                  {"base ", "cut 12 0 31", "load"},
                  false,
                  false,
                  {250, 150, 0}},
        SynthCase{"NegativeCut",
                  "[SINTETIZADOR]\nCORTEFON3=-30\nINTERPAL3=-5z\n",
                  3,
                  3,
                  {"base ", "cut 0 0 0", "load"},
                  false,
                  false,
                  {250, 150, 200}},
        // No value makes a pause of hours or a cut that plays a unit on into the next ones.
        SynthCase{"ValuesOutsideTheirRangeTakeTheNearestBound",
                  "[SINTETIZADOR]\nCORTEFON3=-2147483648\nSOBRAFON3=2147483647\n"
                  "INTERPAL3=2147483647\nPAUSAPONTO3=2147483647\nPAUSAVIRG3=5001\n"
                  "PAUSADOISPONTOS3=-2147483648\n",
                  3,
                  3,
                  {"base ", "cut 0 65535 55125", "load"},
                  false,
                  false,
                  {5000, 5000, 0}},
        SynthCase{"ValuesAtTheirBoundsAreKept",
                  "[SINTETIZADOR]\nCORTEFON3=65535\nSOBRAFON3=0\nINTERPAL3=55125\n"
                  "PAUSAPONTO3=5000\nPAUSAVIRG3=0\nPAUSADOISPONTOS3=5000\n",
                  3,
                  3,
                  {"base ", "cut 65535 0 55125", "load"},
                  false,
                  false,
                  {5000, 0, 5000}},
        SynthCase{"SwitchesOff",
                  "[SINTETIZADOR]\nCORTAFALA3=Nao\nRAPIDINHO3=n\n",
                  3,
                  3,
                  {"base ", "cut 0 0 0", "load"},
                  false,
                  false,
                  {250, 150, 200}},
        SynthCase{"SwitchesOnByAnyOtherValue",
                  "[SINTETIZADOR]\nCORTAFALA3=1\nRAPIDINHO3=0\n",
                  3,
                  3,
                  {"base ", "cut 0 0 0", "load"},
                  true,
                  true,
                  {250, 150, 200}}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

// ---- Folders ----

struct FolderCase {
    const char* name;
    // This text goes to the rig's ini through WriteIni; an empty string writes nothing.
    std::string windowsIni;
    // This text is a copy placed in the start folder's KORVAL.INI, which the letters folder must
    // ignore.
    std::string startIni;
    // This is the expected folder, trailing backslash included.
    std::string lettersFolder;
};

class LettersFolder : public ::testing::TestWithParam<FolderCase> {};

TEST_P(LettersFolder, IsReadFromTheWindowsFoldersFileOnly) {
    const FolderCase& c = GetParam();
    SpeechRig rig;
    // Each file is written only when its text is non-empty, so the "Default" case runs with
    // neither file present.
    if (!c.windowsIni.empty()) rig.WriteIni(c.windowsIni);
    if (!c.startIni.empty()) rig.WriteFile("inicio/KORVAL.INI", c.startIni);
    rig.layer.StartSpeech(3, "");
    EXPECT_EQ(rig.layer.State().lettersFolder, c.lettersFolder);
}

// "@" stays literal even when PGMKORVAL is set, and an empty DIRLETRAS gets no backslash added.
INSTANTIATE_TEST_SUITE_P(
    Cases, LettersFolder,
    ::testing::Values(
        FolderCase{"Default", "", "", "c:\\tarvel\\som\\letras\\"},
        FolderCase{"BackslashAppended", "[TRADUTOR]\nDIRLETRAS=D:\\sons\n", "", "D:\\sons\\"},
        FolderCase{"BackslashKept", "[TRADUTOR]\nDIRLETRAS=D:\\sons\\\n", "", "D:\\sons\\"},
        FolderCase{"EmptyStaysEmpty", "[TRADUTOR]\nDIRLETRAS=\n", "", ""},
        FolderCase{"NoAtExpansion", "[KORVAL]\nPGMKORVAL=C:\\prog\n[TRADUTOR]\nDIRLETRAS=@\\l\n",
                   "", "@\\l\\"},
        FolderCase{"StartFolderCopyIgnored", "", "[TRADUTOR]\nDIRLETRAS=C:\\outra\n",
                   "c:\\tarvel\\som\\letras\\"}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

// Unlike DIRLETRAS, the synthesizer keys are read from inicio/KORVAL.INI when the Windows folder
// has no file.
TEST(SpeechStart, OtherKeysFallBackToTheStartFoldersFile) {
    SpeechRig rig;
    rig.WriteFile("inicio/KORVAL.INI", "[SINTETIZADOR]\nDIFONES3=INICIO\n");
    rig.layer.StartSpeech(3, "");
    // The first recorded call is always the base name, so it shows which file supplied DIFONES3.
    EXPECT_EQ(rig.calls.front(), "base INICIO");
}

TEST(SpeechStart, ProgramSoundFolderEndsInABackslashUnlessEmpty) {
    // A non-empty folder gains one backslash only when it lacks one; "som" becomes "som\" with no
    // drive added.
    const std::pair<const char*, const char*> cases[] = {
        {"", ""}, {"C:\\x", "C:\\x\\"}, {"C:\\x\\", "C:\\x\\"}, {"som", "som\\"}};
    for (const auto& [given, expected] : cases) {
        SCOPED_TRACE(given);
        SpeechRig rig;
        rig.layer.StartSpeech(3, given);
        EXPECT_EQ(rig.layer.State().programSoundFolder, expected);
    }
}

// ---- Speech server ----

struct ServerCase {
    const char* name;
    std::string ini;
    bool startResult;
    // The first three calls are always base, cut and load, so only what follows is compared.
    Labels serverCalls;  // the calls after the voice database was loaded
    // This is the expected serverActive after StartSpeech, true only when the server's start
    // succeeded.
    bool active;
    // This is the type left in the state, 4 when the server switch is off, whatever TIPOSAPI says.
    int type;
};

class ServerStart : public ::testing::TestWithParam<ServerCase> {};

TEST_P(ServerStart, FollowsTheSwitchAndTheServerKeys) {
    const ServerCase& c = GetParam();
    SpeechRig rig;
    rig.WriteIni(c.ini);
    // The fake server's ServerStart returns this value.
    rig.server.startResult = c.startResult;
    rig.layer.StartSpeech(3, "");
    // This guards the begin() + 3 below, which needs the three database calls to be there.
    ASSERT_GE(rig.calls.size(), 3u);
    EXPECT_EQ(Labels(rig.calls.begin() + 3, rig.calls.end()), c.serverCalls);
    EXPECT_EQ(rig.layer.State().serverActive, c.active);
    EXPECT_EQ(rig.layer.State().serverType, c.type);
}

// SAPI values "Nao", "n", an empty value and a missing key all skip the server call. A speed of 15
// is sent as 0 unless the type is 4, while 10 passes for type 54. Missing SERVFALA keys send all
// zeros and type 0. "2x", "-4" and "3a" give 2, -4 and 3. A failed start leaves the server
// inactive but still records type 3.
INSTANTIATE_TEST_SUITE_P(
    Cases, ServerStart,
    ::testing::Values(
        ServerCase{"Nao", "[TRADUTOR]\nSAPI=Nao\n[SERVFALA]\nTIPOSAPI=5\n", true, {}, false, 4},
        ServerCase{"LowerN", "[TRADUTOR]\nSAPI=n\n[SERVFALA]\nTIPOSAPI=5\n", true, {}, false, 4},
        ServerCase{"Empty", "[TRADUTOR]\nSAPI=\n[SERVFALA]\nTIPOSAPI=5\n", true, {}, false, 4},
        ServerCase{"Missing", "[SERVFALA]\nTIPOSAPI=5\n", true, {}, false, 4},
        ServerCase{"FastSpeedDroppedUnlessType4",
                   "[TRADUTOR]\nSAPI=S\n[SERVFALA]\nVOZ=2\nVELOCIDADE=15\nTOM=3\nTIPOSAPI=5\n",
                   true,
                   {"server start 2 0 3 '' 5"},
                   true,
                   5},
        ServerCase{"FastSpeedKeptForType4",
                   "[TRADUTOR]\nSAPI=1\n[SERVFALA]\nVELOCIDADE=15\nTIPOSAPI=4\n",
                   true,
                   {"server start 0 15 0 '' 4"},
                   true,
                   4},
        ServerCase{"SpeedTenKept",
                   "[TRADUTOR]\nSAPI=S\n[SERVFALA]\nVELOCIDADE=10\nTIPOSAPI=54\n",
                   true,
                   {"server start 0 10 0 '' 54"},
                   true,
                   54},
        ServerCase{"ServerKeysMissing",
                   "[TRADUTOR]\nSAPI=sim\n",
                   true,
                   {"server start 0 0 0 '' 0"},
                   true,
                   0},
        ServerCase{"LeadingNumbersOfBadValues",
                   "[TRADUTOR]\nSAPI=S\n[SERVFALA]\nVOZ=2x\nTOM=-4\nTIPOSAPI=3a\n",
                   true,
                   {"server start 2 0 -4 '' 3"},
                   true,
                   3},
        ServerCase{"FailedStartKeepsTheType",
                   "[TRADUTOR]\nSAPI=S\n[SERVFALA]\nTIPOSAPI=3\n",
                   false,
                   {"server start 0 0 0 '' 3"},
                   false,
                   3}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

TEST(SpeechStart, FailedServerLeavesTheBuiltInPathSpeaking) {
    SpeechRig rig;
    rig.WriteIni("[TRADUTOR]\nSAPI=S\n[SERVFALA]\nTIPOSAPI=5\n");
    rig.server.startResult = false;
    // Start clears the recorded calls, so anything that reaches the server afterwards would show
    // up in rig.calls.
    rig.Start();
    rig.Run([&] { rig.layer.Speak("ol\xE1"); });
    // The text reaches the built-in voice's TranslateText with one space appended.
    EXPECT_EQ(rig.voice.translated, Labels{"ol\xE1 "});
    EXPECT_TRUE(rig.calls.empty());
}

// ---- Voice database that does not load ----

class StartFailure : public ::testing::TestWithParam<int> {};

TEST_P(StartFailure, ShowsTheCodeAndTheBaseNameAndEndsAfterEnter) {
    SpeechRig rig;
    // SAPI=S shows that the server is still not started when the database fails.
    rig.WriteIni("[SINTETIZADOR]\nDIFONES3=FALTANDO\n[TRADUTOR]\nSAPI=S\n");
    rig.database.loadResult = GetParam();
    rig.database.missingPath = "C:\\tarvel\\som\\difones\\FALTANDO.IND";
    // Enter is typed 3000 ms after the second failure line appears.
    rig.vb.Script().WhenScreenShows("Banco de dados").AfterMs(3000).Type("\n");
    bool returned = false;
    // StartSpeech ends the program instead of returning, so returned stays false and the run ends
    // with exit code 0.
    const auto result = rig.Run([&] {
        rig.layer.StartSpeech(3, "");
        returned = true;
    });
    EXPECT_FALSE(returned);
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_GE(rig.NowMs(), 3000u);  // it waited for Enter
    EXPECT_EQ(rig.ScreenRow(0), "Erro de inicializa\xE7\xE3o: " + std::to_string(GetParam()));
    EXPECT_EQ(rig.ScreenRow(1), "Banco de dados de voz: FALTANDO");
    EXPECT_EQ(rig.ScreenRow(2),
              "N\xE3o foi poss\xEDvel abrir: C:\\tarvel\\som\\difones\\FALTANDO.IND");
    // Row 3 would name a missing configuration file, as in NamesAMissingConfiguration.
    EXPECT_EQ(rig.ScreenRow(3), "");  // KORVAL.INI is there
    // The synthesizer is closed; no server is started and nothing is spoken.
    EXPECT_EQ(rig.calls, (Labels{"base FALTANDO", "cut 0 0 0", "load", "synth close"}));
    EXPECT_TRUE(rig.vb.WaveOut().Blocks().empty());
}

// Load codes 1 and 2 both take the failure path, and each must appear in row 0.
INSTANTIATE_TEST_SUITE_P(Codes, StartFailure, ::testing::Values(1, 2));

// A control byte in the name would move the write position over the line's own text.
TEST(SpeechStartFailure, ShowsControlBytesOfTheMissingNameAsQuestionMarks) {
    SpeechRig rig;
    // The \r sits inside the base name, and the missing path below adds a \t as well.
    rig.WriteIni("[SINTETIZADOR]\nDIFONES3=NAD\rA\n");
    rig.database.loadResult = 1;
    rig.database.missingPath = "C:\\tarvel\\som\\difones\\NAD\rA\t.IND";
    rig.vb.Script().WhenScreenShows("Erro de inicializa").Type("\n");
    rig.Run([&] { rig.layer.StartSpeech(3, ""); });
    // Both \r and \t appear as "?", so the row keeps its full text.
    EXPECT_EQ(rig.ScreenRow(2),
              "N\xE3o foi poss\xEDvel abrir: C:\\tarvel\\som\\difones\\NAD?A?.IND");
}

// Without KORVAL.INI the base name is empty: the lines say which file was not there.
TEST(SpeechStartFailure, NamesAMissingConfiguration) {
    SpeechRig rig;
    // No ini is written here, so DIFONES3 is empty and the path holds only ".IND".
    rig.database.loadResult = 1;
    rig.database.missingPath = "C:\\tarvel\\som\\difones\\.IND";
    rig.vb.Script().WhenScreenShows("Banco de dados").Type("\n");
    rig.Run([&] { rig.layer.StartSpeech(3, ""); });
    EXPECT_EQ(rig.ScreenRow(1), "Banco de dados de voz:");  // rows lose trailing blanks
    EXPECT_EQ(rig.ScreenRow(2), "N\xE3o foi poss\xEDvel abrir: C:\\tarvel\\som\\difones\\.IND");
    // The Windows folder is the system's own on Windows ("C:\\windows" under Wine).
    EXPECT_EQ(rig.ScreenRow(3), "Configura\xE7\xE3o n\xE3o encontrada: " +
                                    rig.paths.WindowsDirectory() + "\\KORVAL.INI");
}

// ---- Shut-down ----

TEST(SpeechShutdown, WaitsForTheServerThenClosesTheServerAndTheSynthesizer) {
    // Type 5 and type 3 run the same speech and must end at the same time.
    for (int type : {5, 3}) {
        SCOPED_TRACE(type);
        SpeechRig rig;
        rig.WriteIni("[TRADUTOR]\nSAPI=S\n[SERVFALA]\nTIPOSAPI=" + std::to_string(type) + "\n");
        // Start clears the start-up calls, so the list holds only what speaking and shut-down
        // send.
        rig.Start();
        uint64_t closed_at = 0;
        rig.Run([&] {
            rig.layer.Speak("adeus");
            rig.layer.ShutdownSpeech();
            // The time is read right after ShutdownSpeech returns, so it shows how long the
            // shut-down waited.
            closed_at = rig.NowMs();
        });
        EXPECT_EQ(closed_at, 200u);  // the server's speech was heard to its end
        // A server of type 3 is told to stop even when it is silent.
        Labels expected{"server speak adeus"};
        if (type == 3) expected.push_back("server stop");
        expected.insert(expected.end(), {"server close", "synth close"});
        EXPECT_EQ(rig.calls, expected);
        EXPECT_FALSE(rig.layer.State().serverActive);
        // Shut-down sets stopRequested as well as clearing serverActive.
        EXPECT_TRUE(rig.layer.State().stopRequested);
    }
}

TEST(SpeechShutdown, WithoutAServerClosesTheSynthesizerOnly) {
    // With no ini the server switch is off, so no server is started.
    SpeechRig rig;
    rig.Start();
    rig.Run([&] { rig.layer.ShutdownSpeech(); });
    // Start cleared the earlier calls, so "synth close" must be the only call left.
    EXPECT_EQ(rig.calls, Labels{"synth close"});
}

}  // namespace
}  // namespace speech
