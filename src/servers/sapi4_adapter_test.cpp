// The SAPI 4 adapter against a fake engine on the virtual clock: mode selection by number, the
// failed starts that release everything and keep the current directory, the text as sent, the
// two kinds of busy, stop and close.
#include "servers/sapi4_adapter.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "platform/testing/case_name.h"
#include "platform/testing/scratch_folder.h"
#include "platform/virtual/virtual_backend.h"
#include "servers/testing/fake_engines.h"

namespace servers {
namespace {

using Log = std::vector<std::string>;

// Members are built in declaration order: the drive before the paths that map C: onto it, the
// console before the player, and the log before the fake engine that writes to it. Each test
// starts with C:\jogo current and C:\motor available for an engine that moves elsewhere.
class Sapi4Test : public ::testing::Test {
  protected:
    Sapi4Test() {
        drive.MakeFolder("jogo");
        drive.MakeFolder("motor");
        paths.SetCurrentDirectory("C:\\jogo");
        engine.paths = &paths;
    }

    platform::testing::ScratchFolder drive;
    platform::virt::VirtualBackend vb;
    platform::Paths paths{{{'C', drive.Path()}}};
    console::Console console{vb.Host(), vb.Window(), vb.Tones()};
    wave::WavePlayer player{console, vb.WaveOut(), paths};
    Log log;
    testing::FakeSapi4Engine engine{vb, console, log};
    Sapi4Adapter adapter{console, paths, player, engine};

    // Runs the start inside the virtual backend, so its console delays advance the virtual clock;
    // by default there is no speed, no pitch and no file.
    bool Start(int voice, int speed = 0, int pitch = 0, std::string_view file = "") {
        bool started = false;
        vb.Run([&] { started = adapter.Start(voice, speed, pitch, file); });
        return started;
    }
};

struct ModeCase {
    const char* name;
    int voice;
    // How many modes the fake engine offers.
    int modes;
    bool started;
    const char* selected;  // the select call, or "" when none is made
};

void PrintTo(const ModeCase& c, std::ostream* out) {
    *out << c.name;
}

class ModeSelection : public Sapi4Test, public ::testing::WithParamInterface<ModeCase> {};

// Only the select calls are compared; "@n" is the virtual time in milliseconds. For voice 9 with
// three modes, CountModes(9) answers 3 and min(9, 3) − 1 selects mode 2. Voice 0 is turned into 1
// by Start.
TEST_P(ModeSelection, CountsModesFromOneAndStaysOnTheLast) {
    const ModeCase& c = GetParam();
    engine.modes.resize(static_cast<size_t>(c.modes), "Modo");
    EXPECT_EQ(Start(c.voice), c.started);
    Log selects;
    for (const std::string& call : log) {
        if (call.rfind("select", 0) == 0) selects.push_back(call);
    }
    EXPECT_EQ(selects, c.selected[0] != 0 ? Log{c.selected} : Log{});
}

INSTANTIATE_TEST_SUITE_P(Voices, ModeSelection,
                         ::testing::Values(ModeCase{"ZeroIsTheFirst", 0, 3, true, "select 0 @0"},
                                           ModeCase{"OneIsTheFirst", 1, 3, true, "select 0 @0"},
                                           ModeCase{"InRange", 2, 3, true, "select 1 @0"},
                                           ModeCase{"TheLast", 3, 3, true, "select 2 @0"},
                                           ModeCase{"BeyondIsTheLast", 9, 3, true, "select 2 @0"},
                                           ModeCase{"NegativeSelectsNone", -1, 3, false, ""},
                                           ModeCase{"NoModes", 1, 0, false, ""}),
                         platform::testing::CaseName<ModeCase>);

// The pitch 65536 + 110 reaches the engine as 110 after the cast to uint16_t. Zero speed and pitch
// send no call. The destination is empty in speaker mode, hence the double blank.
TEST_F(Sapi4Test, AStartSetsOnlyTheSpeedAndPitchGivenAndPitchAsSixteenBits) {
    EXPECT_TRUE(Start(1, 180, 65536 + 110));
    EXPECT_EQ(log, (Log{"destination  @0", "select 0 @0", "register @0", "attributes @0",
                        "speed 180 @0", "pitch 110 @0"}));
    log.clear();
    EXPECT_TRUE(Start(1, 0, 0));
    EXPECT_EQ(log, (Log{"destination  @0", "select 0 @0", "register @0", "attributes @0"}));
}

TEST_F(Sapi4Test, AFileDestinationIsTheNativeFile) {
    // C:\saida.wav reaches the engine as the native path inside the scratch drive.
    EXPECT_TRUE(Start(1, 0, 0, "C:\\saida.wav"));
    EXPECT_EQ(
        log.front(),
        "destination " + (std::filesystem::path(drive.Path()) / "saida.wav").string() + " @0");
}

// Each way a start can fail after the destination exists releases the engine and leaves the
// current directory as it was, even when the engine moved it.
struct StartFailure {
    const char* name;
    void (*arrange)(testing::FakeSapi4Engine&);
    Log calls;
};

void PrintTo(const StartFailure& c, std::ostream* out) {
    *out << c.name;
}

class StartFailures : public Sapi4Test, public ::testing::WithParamInterface<StartFailure> {};

// The directory move is arranged for every case, even NoDestination, which fails before any
// select. The keeper restores C:\jogo in each case. Because central_ stays false, the later Speak
// logs nothing.
TEST_P(StartFailures, ReleaseEverythingAndKeepTheDirectory) {
    const StartFailure& c = GetParam();
    c.arrange(engine);
    engine.selectChangesDirectoryTo = "C:\\motor";
    EXPECT_FALSE(Start(1, 200, 100));
    EXPECT_EQ(log, c.calls);
    EXPECT_EQ(paths.CurrentDirectory(), "C:\\jogo");
    // Nothing is spoken after a failed start.
    log.clear();
    vb.Run([&] { adapter.Speak("casa"); });
    EXPECT_EQ(log, Log{});
}

// Each case gets one call further than the last before failing, and every failure after the
// destination ends with a release.
INSTANTIATE_TEST_SUITE_P(
    Failures, StartFailures,
    ::testing::Values(
        StartFailure{"NoDestination",
                     [](testing::FakeSapi4Engine& e) { e.destinationFails = true; },
                     Log{"destination  @0"}},
        StartFailure{"NoSelection", [](testing::FakeSapi4Engine& e) { e.selectFails = true; },
                     Log{"destination  @0", "select 0 @0", "release @0"}},
        StartFailure{"NoRegistration", [](testing::FakeSapi4Engine& e) { e.registerFails = true; },
                     Log{"destination  @0", "select 0 @0", "register @0", "release @0"}},
        StartFailure{
            "NoAttributes", [](testing::FakeSapi4Engine& e) { e.attributesFail = true; },
            Log{"destination  @0", "select 0 @0", "register @0", "attributes @0", "release @0"}}),
    platform::testing::CaseName<StartFailure>);

TEST_F(Sapi4Test, ASuccessfulStartAlsoPutsTheDirectoryBack) {
    engine.selectChangesDirectoryTo = "C:\\motor";
    EXPECT_TRUE(Start(1));
    // The keeper restores the directory on success too, so the engine's move to C:\motor does not
    // last.
    EXPECT_EQ(paths.CurrentDirectory(), "C:\\jogo");
}

struct TextCase {
    const char* name;
    std::string text;
    std::vector<std::string> sent;
};

void PrintTo(const TextCase& c, std::ostream* out) {
    *out << c.name;
}

class TextsSent : public Sapi4Test, public ::testing::WithParamInterface<TextCase> {};

// The fake records the text after conversion to UTF-8. \x01 and \t, \r, \n count as blanks because
// they are at or below ' '. Empty and blank-only texts are never sent.
TEST_P(TextsSent, AreTrimmedAndALoneDigitGetsAFullStop) {
    ASSERT_TRUE(Start(1));
    vb.Run([&] { adapter.Speak(GetParam().text); });
    EXPECT_EQ(engine.texts, GetParam().sent);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, TextsSent,
    ::testing::Values(TextCase{"LoneDigit", "7", {"7."}},
                      TextCase{"DigitWithBlanks", " \t0\r\n", {"0."}},
                      TextCase{"TwoDigits", "42", {"42"}},
                      TextCase{"WordWithBlanks", "  casa \x01", {"casa"}},
                      TextCase{"InnerBlanksKept", " bom  dia ", {"bom  dia"}},
                      TextCase{"Windows1252AsUtf8", "a\xE7\xE3o", {"a\xC3\xA7\xC3\xA3o"}},
                      TextCase{"Empty", "", {}}, TextCase{"BlanksOnly", " \t ", {}}),
    platform::testing::CaseName<TextCase>);

// The key is queued at 0 ms and the 1 ms delay lets it arrive. "primeiro" is dropped while
// stopOnKey is on. The key is still waiting for "segundo", yet it goes through once stopOnKey is
// off.
TEST_F(Sapi4Test, AWaitingKeyDropsTheTextOnlyWhileStopOnKeyIsOn) {
    ASSERT_TRUE(Start(1));
    vb.Script().AtMs(0).Key(platform::vk::kSpace);
    vb.Run([&] {
        console.DelayMs(1);
        adapter.Speak("primeiro");
        player.stopOnKey = false;
        adapter.Speak("segundo");
    });
    EXPECT_EQ(engine.texts, (std::vector<std::string>{"segundo"}));
}

TEST_F(Sapi4Test, TextIsWorkedOnUntilDoneAndSoundsUntilAudioStops) {
    ASSERT_TRUE(Start(1));
    engine.textMs = 300;
    engine.audioTailMs = 100;
    std::vector<std::string> states;
    vb.Run([&] {
        adapter.Speak("casa");
        // Each entry is Busy(1) then Busy(0): Busy(1) looks at pending texts only, while Busy(0)
        // also looks at audio.
        for (int ms : {10, 300, 100}) {
            console.DelayMs(static_cast<uint16_t>(ms));
            states.push_back(std::to_string(adapter.Busy(1)) + std::to_string(adapter.Busy(0)));
        }
    });
    // At 10 ms both; at 310 ms the text is done but still sounds; at 410 ms all is quiet.
    EXPECT_EQ(states, (std::vector<std::string>{"11", "01", "00"}));
}

TEST_F(Sapi4Test, AFurtherTextWaitsTwentyMillisecondsWhileTextsArePending) {
    ASSERT_TRUE(Start(1));
    log.clear();
    vb.Run([&] {
        adapter.Speak("um");
        console.DelayMs(1);
        // "um" is still pending at 1 ms, so "dois" waits 20 ms and goes at 21.
        adapter.Speak("dois");
    });
    EXPECT_EQ(log, (Log{"text um @0", "text dois @21"}));
}

TEST_F(Sapi4Test, ALongTextGoesInPiecesCutAtBlanks) {
    ASSERT_TRUE(Start(1));
    // "palavra " is 8 bytes and is repeated 16002 times (128016 bytes) before "fim" is added,
    // 128019 bytes in all. A blank falls at byte 63999, so the pieces are 64000, 64000 and 19
    // bytes long.
    std::string text;
    while (text.size() < 2 * kSapi4TextLimit + 10)
        text += "palavra ";
    text += "fim";
    vb.Run([&] { adapter.Speak(text); });
    ASSERT_EQ(engine.texts.size(), 3u);
    std::string joined;
    for (const std::string& piece : engine.texts) {
        EXPECT_LE(piece.size(), kSapi4TextLimit);
        joined += piece;
    }
    EXPECT_EQ(joined, text);
    EXPECT_EQ(engine.texts[0].back(), ' ');
    EXPECT_EQ(engine.texts[1].back(), ' ');
}

TEST(SplitAtBlanks, CutsAfterTheLastBlankThatFitsOrAtTheLimit) {
    using Pieces = std::vector<std::string_view>;
    // Here the last blank within the first 5 bytes is at 2, giving "ab "; in "abcd " no blank fits
    // in 4, so the cut is at 4. A text no longer than the limit stays whole, and an empty one
    // gives nothing.
    EXPECT_EQ(SplitAtBlanks("ab cd ef", 5), (Pieces{"ab ", "cd ef"}));
    EXPECT_EQ(SplitAtBlanks("abcdefgh", 3), (Pieces{"abc", "def", "gh"}));
    EXPECT_EQ(SplitAtBlanks("abcd ", 4), (Pieces{"abcd", " "}));
    EXPECT_EQ(SplitAtBlanks("abc", 3), (Pieces{"abc"}));
    EXPECT_EQ(SplitAtBlanks("", 3), Pieces{});
}

TEST_F(Sapi4Test, AFailedTextStopsTheEngine) {
    // "mesa" at 1 ms waits 20 ms because "casa" is pending, and fails at 21. Stop then waits 50
    // ms, resets at 71 and clears both counters.
    ASSERT_TRUE(Start(1));
    vb.Run([&] {
        adapter.Speak("casa");
        console.DelayMs(1);
        engine.textFails = true;
        adapter.Speak("mesa");
    });
    EXPECT_FALSE(adapter.Busy(0));
    EXPECT_EQ(log.back(), "reset @71");
}

// The stop at 10 ms waits 50 ms, resets at 60, then waits 150 ms more and returns at 210. A
// text-done notice arriving afterwards leaves the pending count at 0 rather than below it.
TEST_F(Sapi4Test, StopWhileSoundingResetsBetweenItsDelaysAndClearsTheCounters) {
    ASSERT_TRUE(Start(1));
    log.clear();
    uint64_t returned = 0;
    vb.Run([&] {
        adapter.Speak("casa");
        console.DelayMs(10);
        adapter.Stop();
        returned = vb.NowMs();
        EXPECT_FALSE(adapter.Busy(0));
        // What the engine still reports of the dropped text changes nothing.
        console.DelayMs(500);
        EXPECT_FALSE(adapter.Busy(0));
    });
    EXPECT_EQ(log, (Log{"text casa @0", "reset @60"}));
    EXPECT_EQ(returned, 210u);
}

// With no audio reported, Stop neither waits nor resets.
TEST_F(Sapi4Test, StopWithoutSoundSendsNothingButClearsTheCounters) {
    ASSERT_TRUE(Start(1));
    engine.audioTailMs = 0;
    log.clear();
    vb.Run([&] {
        adapter.Speak("casa");
        // The text has started, but its audio has not yet been reported.
        adapter.Stop();
        EXPECT_FALSE(adapter.Busy(0));
    });
    EXPECT_EQ(log, (Log{"text casa @0"}));
}

// Flush is sent only in file mode. After Close, central_ is false, so "casa" sends nothing.
TEST_F(Sapi4Test, CloseFlushesAFileAndReleases) {
    ASSERT_TRUE(Start(1, 0, 0, "C:\\saida.wav"));
    log.clear();
    vb.Run([&] { adapter.Close(); });
    EXPECT_EQ(log, (Log{"flush @0", "release @0"}));
    ASSERT_TRUE(Start(1));
    log.clear();
    vb.Run([&] {
        adapter.Close();
        adapter.Speak("casa");
    });
    EXPECT_EQ(log, (Log{"release @0"}));
}

}  // namespace
}  // namespace servers
