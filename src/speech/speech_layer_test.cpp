// Writing and speaking, key reading with the time on F8 and the echo of typed characters, and
// speech handed to a server: what is written, what is heard, and what a waiting key silences.
#include "speech/speech_layer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "speech/testing/speech_rig.h"
#include "wave/wave_image.h"

namespace speech {
namespace {

using testing::SpeechRig;
using Labels = std::vector<std::string>;
namespace vk = platform::vk;

// ReadKeySpoken recognises F8 as a 0 byte followed by code 66.
constexpr uint32_t kF8 = vk::kF1 + 7;

class SpeechLayerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        rig_.WriteRecordings();
        rig_.Start();
    }
    SpeechRig rig_;
};

// ---- Writing and speaking ----

TEST_F(SpeechLayerTest, WriteLnSpeakWritesTheLineAndReturnsWhenItHasBeenSpoken) {
    // WriteLnSpeak writes the text, speaks it, and then ends the line. With no server, Speak goes
    // to SpeakBuiltIn, and the label shows the translated text with a trailing blank.
    rig_.Run([&] {
        rig_.layer.WriteLnSpeak("casa");
        EXPECT_EQ(rig_.ScreenRow(0), "casa");
        EXPECT_EQ(rig_.console.State().writeRow, 1);
        // The call returns when the sound has been heard.
        EXPECT_EQ(rig_.vb.NowUs(), rig_.Heard().at(0).endUs);
        // WriteSpeak does not end the line, so "a" and "b" share row 1.
        rig_.layer.WriteSpeak("a");
        rig_.layer.WriteSpeak("b");
        EXPECT_EQ(rig_.ScreenRow(1), "ab");
    });
    EXPECT_EQ(rig_.Labels(), (Labels{"[casa ]", "[a ]", "[b ]"}));
}

// An empty line is still written, ended and handed to the built-in voice, which translates a lone
// blank. Nothing is heard for it, so only "[x ]" appears in the labels.
TEST_F(SpeechLayerTest, EmptyLineIsWrittenAndABlankIsTranslated) {
    rig_.Run([&] {
        rig_.layer.WriteLnSpeak("");
        rig_.layer.WriteLnSpeak("x");
    });
    EXPECT_EQ(rig_.ScreenRow(0), "");
    EXPECT_EQ(rig_.ScreenRow(1), "x");
    EXPECT_EQ(rig_.voice.translated, (Labels{" ", "x "}));
    EXPECT_EQ(rig_.Labels(), (Labels{"[x ]"}));
}

// WriteSpeakNumber writes std::to_string(n), minus sign included, and speaks that text. The labels
// show the number said as recorded words.
TEST_F(SpeechLayerTest, WriteSpeakNumberWritesTheDigitsWithTheSign) {
    rig_.Run([&] { rig_.layer.WriteSpeakNumber(-42); });
    EXPECT_EQ(rig_.ScreenRow(0), "-42");
    EXPECT_EQ(rig_.console.State().writeColumn, 3);  // the line is not ended
    EXPECT_EQ(rig_.Labels(), (Labels{"_MENOS", "_quarent", "_e", "_dois"}));
}

// 'k' arrives 30 ms into the sound, and SpeechBusy stops playback, so the first call returns
// before 40 ms. The second line is written, but the test expects it never to reach translation.
// ReadKeySpoken then reads 'k' with code 32 and echoes "_107".
TEST_F(SpeechLayerTest, KeyTypedDuringSpeechStopsItAndSilencesLaterSpeechUntilRead) {
    rig_.vb.Script().AfterSoundMs(30).Type("k");
    uint8_t ch = 0;
    uint8_t code = 0;
    rig_.Run([&] {
        rig_.layer.WriteLnSpeak("uma frase bem comprida");
        EXPECT_LT(rig_.NowMs(), 40u);
        rig_.layer.WriteLnSpeak("outra frase");  // written, not spoken
        EXPECT_EQ(rig_.QueuedKeys(), std::vector<uint8_t>{'k'});
        rig_.layer.ReadKeySpoken(ch, code);
    });
    EXPECT_EQ(ch, 'k');
    EXPECT_EQ(code, 32);
    EXPECT_EQ(rig_.ScreenRow(1), "outra frase");
    const auto heard = rig_.Heard();
    ASSERT_EQ(heard.size(), 2u);
    EXPECT_EQ(heard[0].label, "[uma frase bem comprida ]");
    EXPECT_TRUE(heard[0].cut);
    EXPECT_EQ(heard[1].label, "_107");  // the echo, once the key has been read
    EXPECT_EQ(rig_.voice.translated, Labels{"uma frase bem comprida "});
}

// ---- ReadKeySpoken ----

TEST_F(SpeechLayerTest, PrintableKeyIsHeardAndWrittenBeforeTheCallerSeesIt) {
    // ReadKeySpoken plays the echo through SayChar and writes the character before returning, so
    // the echo ends no later than the return.
    rig_.vb.Script().Type("k");
    uint8_t ch = 0;
    uint8_t code = 0;
    uint64_t returned_at = 0;
    rig_.Run([&] {
        rig_.layer.ReadKeySpoken(ch, code);
        returned_at = rig_.vb.NowUs();
        EXPECT_EQ(rig_.ScreenRow(0), "k");
    });
    EXPECT_EQ(ch, 'k');
    EXPECT_EQ(code, 32);
    const auto heard = rig_.Heard();
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0].label, "_107");
    EXPECT_FALSE(heard[0].cut);
    EXPECT_LE(heard[0].endUs, returned_at);
}

struct KeyCase {
    const char* name;
    std::vector<uint8_t> bytes;  // the key queue's bytes, as typed
    uint8_t ch;
    uint8_t code;
    Labels heard;               // the echo
    bool written;               // the character written to the console
    std::vector<uint8_t> left;  // bytes still queued afterwards
};

class ReadKeySpokenCases : public ::testing::TestWithParam<KeyCase> {};

// Each case gets its own rig. ch and code start at 0xAA, so the expected values can only come from
// the call.
TEST_P(ReadKeySpokenCases, ReadsTheKeyAndEchoesOnlyCharacters) {
    const KeyCase& c = GetParam();
    SpeechRig rig;
    rig.WriteRecordings();
    rig.Start();
    for (uint8_t byte : c.bytes)
        rig.vb.Script().AtMs(0).Char(byte);
    uint8_t ch = 0xAA;
    uint8_t code = 0xAA;
    std::vector<uint8_t> left;
    rig.Run([&] {
        rig.layer.ReadKeySpoken(ch, code);
        left = rig.QueuedKeys();
    });
    EXPECT_EQ(ch, c.ch);
    EXPECT_EQ(code, c.code);
    EXPECT_EQ(rig.Labels(), c.heard);
    EXPECT_EQ(left, c.left);
    // writeColumn 1 means exactly one character was written. The write happens only on the echo
    // path.
    EXPECT_EQ(rig.console.State().writeColumn, c.written ? 1 : 0);
    if (c.written) {
        EXPECT_EQ(rig.console.State().screenChars[0], static_cast<char>(c.ch));
    }
}

// A ch below 32, or equal to 222 or 223, returns with no echo and no write; 221 and 224 sit just
// outside that pair. A 0 byte makes the next byte the code, and codes 16, 17 and 18 read one more
// byte as ch. So Code18 returns 13 unechoed and leaves 'x' queued. A waiting 'b' silences the echo
// of 'A' but not its write.
INSTANTIATE_TEST_SUITE_P(
    Keys, ReadKeySpokenCases,
    ::testing::Values(
        KeyCase{"Letter", {'a'}, 'a', 32, {"_97"}, true, {}},
        KeyCase{"Blank", {' '}, ' ', 32, {"_32"}, true, {}},
        KeyCase{"AccentedLetter", {0xE7}, 0xE7, 32, {"_231"}, true, {}},
        KeyCase{"JustBelowTheSilentPair", {221}, 221, 32, {"_221"}, true, {}},
        KeyCase{"JustAboveTheSilentPair", {224}, 224, 32, {"_224"}, true, {}},
        // The next key, already typed, silences the echo but not the writing.
        KeyCase{"EchoSilencedByTheNextKey", {'A', 'b'}, 'A', 32, {}, true, {'b'}},
        KeyCase{"Enter", {13}, 13, 32, {}, false, {}},
        KeyCase{"Escape", {27}, 27, 32, {}, false, {}},
        KeyCase{"Backspace", {8}, 8, 32, {}, false, {}},
        KeyCase{"Byte31", {31}, 31, 32, {}, false, {}},
        KeyCase{"Byte222", {222}, 222, 32, {}, false, {}},
        KeyCase{"Byte223", {223}, 223, 32, {}, false, {}},
        KeyCase{"RightArrow", {0, 77, 'x'}, 0, 77, {}, false, {'x'}},
        // After the codes 16, 17 and 18 one more byte belongs to the key.
        KeyCase{"Code16TakesTheNextCharacter", {0, 16, 'q'}, 'q', 16, {"_113"}, true, {}},
        KeyCase{"Code17TakesTheNextCharacter", {0, 17, 0xE9}, 0xE9, 17, {"_233"}, true, {}},
        KeyCase{"Code18TakesTheNextControlByte", {0, 18, 13, 'x'}, 13, 18, {}, false, {'x'}},
        KeyCase{"Code15TakesNoMore", {0, 15, 'a'}, 0, 15, {}, false, {'a'}},
        KeyCase{"Code19TakesNoMore", {0, 19, 'a'}, 0, 19, {}, false, {'a'}}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

// The clock is set to 21:00. F8 makes SayTime speak the hour, then the loop goes on waiting until
// 'a' arrives at 500 ms and is echoed.
TEST_F(SpeechLayerTest, F8SaysTheTimeAndTheWaitGoesOn) {
    rig_.vb.Host().SetLocalTimeAtStart({21, 0, 0, 0});
    rig_.vb.Script().Key(kF8).AfterMs(500).Type("a");
    uint8_t ch = 0;
    uint8_t code = 0;
    rig_.Run([&] { rig_.layer.ReadKeySpoken(ch, code); });
    EXPECT_EQ(ch, 'a');
    EXPECT_EQ(code, 32);
    EXPECT_GE(rig_.NowMs(), 500u);
    EXPECT_EQ(rig_.Labels(), (Labels{"_vinte", "_e", "_uma", "_horas", "_97"}));
    EXPECT_EQ(rig_.ScreenRow(0), "a");
}

// The second of sound is already playing when ReadKeySpoken starts. Its wait loop sees 'b' at 20
// ms and stops playback, and the echo starts at 20 ms.
TEST_F(SpeechLayerTest, KeyArrivingWhileSoundPlaysEndsTheWaitAtOnce) {
    // A second of sound is still playing when ReadKeySpoken starts; the key cuts it.
    std::vector<uint8_t> image(wave::kWaveHeaderSize + 11025, 128);
    wave::MakeWaveHeader(image.data(), 11025, 11025, 8, 1);
    rig_.vb.Script().AfterSoundMs(20).Type("b");
    uint8_t ch = 0;
    uint8_t code = 0;
    rig_.Run([&] {
        rig_.player.PlayWaveImage(image.data(), image.size());
        rig_.layer.ReadKeySpoken(ch, code);
    });
    EXPECT_EQ(ch, 'b');
    const auto& blocks = rig_.vb.WaveOut().Blocks();
    ASSERT_EQ(blocks.size(), 2u);
    EXPECT_TRUE(blocks[0].cut);
    EXPECT_EQ(blocks[0].endMs, 20u);
    EXPECT_EQ(rig_.BlockLabels()[1], Labels{"_98"});  // the echo follows at once
    EXPECT_EQ(blocks[1].startMs, 20u);
}

// ---- StopSpeech ----

TEST_F(SpeechLayerTest, StopSpeechSetsTheRequestAndPostsTheWakeUp) {
    // StopSpeech sets stopRequested and posts a Wake message carrying kWakeStopSpeech. The test
    // checks that it is the last message queued.
    rig_.Run([&] {
        rig_.layer.StopSpeech();
        EXPECT_TRUE(rig_.layer.State().stopRequested);
        const auto& queue = rig_.vb.Host().Queue();
        ASSERT_FALSE(queue.empty());
        EXPECT_EQ(queue.back().kind, platform::MessageKind::Wake);
        EXPECT_EQ(queue.back().wparam, platform::kWakeStopSpeech);
    });
}

// ---- Speech handed to a server ----

class ServerSpeechTest : public SpeechLayerTest {
  protected:
    // With SAPI=S, StartSpeech calls ServerStart using TIPOSAPI as the type. The assertion
    // requires the start to succeed.
    void StartServer(int type) {
        rig_.WriteIni("[TRADUTOR]\nSAPI=S\n[SERVFALA]\nTIPOSAPI=" + std::to_string(type) + "\n");
        rig_.Start();
        ASSERT_TRUE(rig_.layer.State().serverActive);
    }
};

// With a server active, Speak hands the text to ServerSpeak unchanged, sets serverSpoke and
// returns at once. The next Speak loops on SpeechBusy, which includes ServerBusy, until 200 ms.
// Nothing is translated and nothing is heard.
TEST_F(ServerSpeechTest, TextGoesUnchangedToTheServerAndTheCallReturnsAtOnce) {
    StartServer(5);
    rig_.Run([&] {
        rig_.layer.WriteLnSpeak("Ol\xE1, 007 -- www!");
        EXPECT_EQ(rig_.NowMs(), 0u);
        EXPECT_TRUE(rig_.layer.State().serverSpoke);
        rig_.layer.Speak("");
        // The second text waits until the server has finished the first.
        EXPECT_EQ(rig_.NowMs(), 200u);
    });
    EXPECT_EQ(rig_.ScreenRow(0), "Ol\xE1, 007 -- www!");
    EXPECT_EQ(rig_.calls, (Labels{"server speak Ol\xE1, 007 -- www!", "server speak "}));
    EXPECT_EQ(rig_.server.speakTimesMs, (std::vector<uint64_t>{0, 200}));
    EXPECT_TRUE(rig_.voice.translated.empty());
    EXPECT_TRUE(rig_.Heard().empty());
}

// SayChar calls WaitServerSpeech, which waits because serverSpoke is set and then clears it. The
// echo therefore starts at 200 000 µs.
TEST_F(ServerSpeechTest, RecordedSoundWaitsUntilTheServerHasFinished) {
    StartServer(5);
    rig_.Run([&] {
        rig_.layer.Speak("texto");
        rig_.layer.Sounds().SayChar('a');
    });
    const auto heard = rig_.Heard();
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0].label, "_97");
    EXPECT_EQ(heard[0].startUs, 200000u);
    EXPECT_FALSE(rig_.layer.State().serverSpoke);
}

// The second Speak waits in SpeechBusy. At 50 ms the key makes SpeechBusy call StopSpeech, which
// stops the busy server. Speak then finds the key waiting and returns without calling ServerSpeak,
// and the key stays unread.
TEST_F(ServerSpeechTest, KeyStopsTheServerAndLaterTextStaysSilent) {
    StartServer(5);
    rig_.vb.Script().AfterMs(50).Type("z");
    rig_.Run([&] {
        rig_.layer.Speak("primeiro");
        rig_.layer.Speak("segundo");  // waits, the key stops the first, the second is dropped
        EXPECT_EQ(rig_.NowMs(), 50u);
    });
    EXPECT_EQ(rig_.calls, (Labels{"server speak primeiro", "server stop"}));
    EXPECT_EQ(rig_.QueuedKeys(), std::vector<uint8_t>{'z'});
}

// StopSpeech calls ServerStop only when the server is busy or its type is 3. Here the server is
// idle, so only type 3 logs "server stop".
TEST_F(ServerSpeechTest, StopSpeechStopsAnIdleServerOnlyOfType3) {
    for (int type : {3, 5}) {
        SCOPED_TRACE(type);
        StartServer(type);
        rig_.Run([&] { rig_.layer.StopSpeech(); });
        EXPECT_EQ(rig_.calls, type == 3 ? Labels{"server stop"} : Labels{});
    }
}

// ReadKeySpoken's wait sees 'm' at 50 ms and stops the busy server, and the echo "_109" starts at
// 50 ms.
TEST_F(ServerSpeechTest, KeyTypedWhileTheServerSpeaksStopsItAndIsEchoed) {
    StartServer(4);
    rig_.vb.Script().AfterMs(50).Type("m");
    uint8_t ch = 0;
    uint8_t code = 0;
    rig_.Run([&] {
        rig_.layer.Speak("frase");
        rig_.layer.ReadKeySpoken(ch, code);
    });
    EXPECT_EQ(ch, 'm');
    EXPECT_EQ(rig_.calls, (Labels{"server speak frase", "server stop"}));
    const auto heard = rig_.Heard();
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0].label, "_109");
    EXPECT_EQ(heard[0].startUs, 50000u);
}

// A server whose engine stops answering (a daemon that was stopped) is closed, and the built-in
// voice says the text it was lost with and every one after it.
TEST_F(ServerSpeechTest, ALostServerIsClosedAndTheBuiltInVoiceSpeaksFromThen) {
    // StartSpeech caps only the server speed, so type 54 passes through unchanged. The server is
    // lost at its second speak: Speak calls LeaveLostServer (ServerClose, serverActive false), and
    // the built-in voice says "segundo". "terceiro" then goes straight to the built-in path.
    StartServer(54);
    rig_.server.lostAtSpeak = 2;
    rig_.Run([&] {
        rig_.layer.Speak("primeiro");
        rig_.layer.Speak("segundo");
        rig_.layer.Speak("terceiro");
    });
    EXPECT_FALSE(rig_.layer.State().serverActive);
    EXPECT_EQ(rig_.calls,
              (Labels{"server speak primeiro", "server speak segundo", "server close"}));
    EXPECT_EQ(rig_.voice.translated, (Labels{"segundo ", "terceiro "}));
}

}  // namespace
}  // namespace speech
