// The speech-dispatcher engines against a real daemon: the private one that the test command
// starts (its address in SPEECHD_ADDRESS), speaking with espeak-ng into a null sink. Each wait
// for the daemon has a generous deadline; no test sleeps a fixed time.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>

#include "platform/testing/scratch_folder.h"
#include "platform/virtual/virtual_backend.h"
#include "servers/sapi4_adapter.h"
#include "servers/sapi5_adapter.h"
#include "servers/speechd_client.h"
#include "servers/speechd_sapi4_engine.h"
#include "servers/speechd_sapi5_engine.h"
#include "servers/testing/real_time_host.h"

namespace servers {
namespace {

using testing::Eventually;

constexpr const char* kLongText =
    "Esta frase \xE9 longa o bastante para ainda estar sendo falada quando a tecla chega, "
    "porque tem muitas palavras, uma depois da outra, sem pressa nenhuma de acabar.";

class SpeechdTest : public ::testing::Test {
  protected:
    void SetUp() override {
        const char* address = std::getenv("SPEECHD_ADDRESS");
        if (address == nullptr || *address == 0)
            GTEST_SKIP() << "no private daemon: run through ctest, whose fixture starts one";
    }

    platform::testing::ScratchFolder drive;
    platform::virt::VirtualBackend vb;  // only its window and tones: the host is real
    testing::RealTimeHost host;
    platform::Paths paths{{{'C', drive.Path()}}};
    console::Console console{host, vb.Window(), vb.Tones()};
    wave::WavePlayer player{console, vb.WaveOut(), paths};
};

// Points libspeechd at a socket where no daemon listens, for the length of a test.
class NoDaemon {
  public:
    explicit NoDaemon(const std::string& folder) : saved_(std::getenv("SPEECHD_ADDRESS")) {
        setenv("SPEECHD_ADDRESS", ("unix_socket:" + folder + "/nada.sock").c_str(), 1);
    }
    ~NoDaemon() { setenv("SPEECHD_ADDRESS", saved_.c_str(), 1); }

  private:
    std::string saved_;
};

TEST_F(SpeechdTest, Type54SpeaksWithTheDefaultVoiceUntilDone) {
    SpeechdSapi5Engine engine;
    Sapi5Adapter adapter(console, paths, engine);
    ASSERT_TRUE(adapter.Start(0, 0, 0, ""));
    adapter.Speak("Bom dia.");
    EXPECT_TRUE(adapter.Busy(0));
    EXPECT_TRUE(Eventually([&] { return !adapter.Busy(0); }));
    adapter.Close();
}

TEST_F(SpeechdTest, Type54StopSilencesALongTextAtOnce) {
    SpeechdSapi5Engine engine;
    Sapi5Adapter adapter(console, paths, engine);
    // Voice 2 is the first of the daemon's own list, after its default voice.
    ASSERT_TRUE(adapter.Start(2, 3, 0, ""));
    const std::vector<std::string> voices = engine.VoiceNames();
    ASSERT_GT(voices.size(), 2u);
    EXPECT_EQ(voices[0], kSpeechdDefaultVoice);
    adapter.Speak(kLongText);
    adapter.Speak(kLongText);
    ASSERT_TRUE(adapter.Busy(0));
    adapter.Stop();
    EXPECT_FALSE(adapter.Busy(0));
    // A text after the stop is spoken as usual.
    adapter.Speak("Fim.");
    EXPECT_TRUE(Eventually([&] { return !adapter.Busy(0); }));
    adapter.Close();
}

TEST_F(SpeechdTest, Sapi4RoleFollowsTheDaemonsEventsAndStops) {
    SpeechdSapi4Engine engine(console);
    Sapi4Adapter adapter(console, paths, player, engine);
    ASSERT_TRUE(adapter.Start(0, 200, 130, ""));
    adapter.Speak(kLongText);
    // The text is taken, then its sound begins.
    EXPECT_TRUE(Eventually([&] {
        console.PumpMessages();
        return adapter.PendingTexts() == 1 && adapter.AudioActive();
    }));
    adapter.Stop();
    EXPECT_FALSE(adapter.Busy(0));
    // What the daemon reports of the cancelled text does not bring the counters back.
    adapter.Speak("Fim.");
    EXPECT_TRUE(Eventually([&] {
        console.PumpMessages();
        return !adapter.Busy(0);
    }));
    EXPECT_EQ(adapter.PendingTexts(), 0);
    adapter.Close();
}

TEST_F(SpeechdTest, EveryStartFailsWithoutADaemonOrForAFile) {
    {
        SpeechdSapi5Engine engine;
        Sapi5Adapter adapter(console, paths, engine);
        EXPECT_FALSE(adapter.Start(1, 0, 0, "C:\\fala.wav"));
        SpeechdSapi4Engine engine4(console);
        Sapi4Adapter adapter4(console, paths, player, engine4);
        EXPECT_FALSE(adapter4.Start(1, 0, 0, "C:\\fala.wav"));
    }
    const NoDaemon absent(drive.Path());
    SpeechdSapi5Engine engine;
    Sapi5Adapter adapter(console, paths, engine);
    EXPECT_FALSE(adapter.Start(1, 0, 0, ""));
    SpeechdSapi4Engine engine4(console);
    Sapi4Adapter adapter4(console, paths, player, engine4);
    EXPECT_FALSE(adapter4.Start(1, 0, 0, ""));
}

TEST(SpeechdScales, AreMonotonicAndKeepTheNormalInTheMiddle) {
    EXPECT_EQ(SpeechdRateForWordsPerMinute(20), -100);
    EXPECT_EQ(SpeechdRateForWordsPerMinute(80), -100);
    EXPECT_EQ(SpeechdRateForWordsPerMinute(125), -50);
    EXPECT_EQ(SpeechdRateForWordsPerMinute(170), 0);
    EXPECT_EQ(SpeechdRateForWordsPerMinute(449), 100);
    EXPECT_EQ(SpeechdRateForWordsPerMinute(1000), 100);
    EXPECT_EQ(SpeechdPitchForHertz(0), -100);
    EXPECT_EQ(SpeechdPitchForHertz(60), -100);
    EXPECT_EQ(SpeechdPitchForHertz(120), 0);
    EXPECT_EQ(SpeechdPitchForHertz(170), 50);
    EXPECT_EQ(SpeechdPitchForHertz(240), 100);
    EXPECT_EQ(SpeechdPitchForHertz(65535), 100);
    int last_rate = -101;
    int last_pitch = -101;
    for (int x = 0; x < 1000; x += 7) {
        EXPECT_GE(SpeechdRateForWordsPerMinute(x), last_rate);
        EXPECT_GE(SpeechdPitchForHertz(x), last_pitch);
        last_rate = SpeechdRateForWordsPerMinute(x);
        last_pitch = SpeechdPitchForHertz(x);
    }
}

}  // namespace
}  // namespace servers
