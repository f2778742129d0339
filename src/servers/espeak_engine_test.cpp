// espeak-ng for real under the SAPI 5 adapter: speech into a WAVE file, and speech on the virtual
// backend's engine stream, where synthesis takes no virtual time and the samples play for their
// duration on the virtual clock.
#include "servers/espeak_engine.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/testing/scratch_folder.h"
#include "platform/virtual/virtual_backend.h"
#include "servers/sapi5_adapter.h"
#include "wave/wave_image.h"

namespace servers {
namespace {

constexpr const char* kLongText =
    "Esta frase \xE9 longa o bastante para ainda estar sendo falada quando a tecla chega, "
    "porque tem muitas palavras, uma depois da outra, sem pressa nenhuma de acabar.";

class EspeakTest : public ::testing::Test {
  protected:
    platform::testing::ScratchFolder drive;
    platform::virt::VirtualBackend vb;
    platform::Paths paths{{{'C', drive.Path()}}};
    console::Console console{vb.Host(), vb.Window(), vb.Tones()};
    EspeakEngine engine{vb.EngineStream()};
    Sapi5Adapter adapter{console, paths, engine};

    // The largest sample of an utterance's samples, as a sign that it is not silence.
    static int Peak(const std::vector<int16_t>& samples) {
        int peak = 0;
        for (int16_t s : samples)
            peak = std::max(peak, std::abs(static_cast<int>(s)));
        return peak;
    }
};

TEST_F(EspeakTest, SpeaksIntoAWaveFile) {
    vb.Run([&] {
        ASSERT_TRUE(adapter.Start(1, 0, 0, "C:\\fala.wav"));
        adapter.Speak("Bom dia.");
        adapter.Close();
    });
    std::ifstream file(drive.Path() + "/fala.wav", std::ios::binary);
    const std::vector<uint8_t> image((std::istreambuf_iterator<char>(file)),
                                     std::istreambuf_iterator<char>());
    const auto wave = wave::ParseWaveImage(image.data(), image.size());
    ASSERT_TRUE(wave.has_value());
    EXPECT_EQ(wave->bits, 16);
    EXPECT_EQ(wave->channels, 1);
    EXPECT_EQ(wave->rate, 22050u);
    EXPECT_EQ(image.size(), 44 + wave->length);
    // "Bom dia." takes well over a third of a second.
    EXPECT_GT(wave->length, 22050u * 2 / 3);
    EXPECT_TRUE(vb.EngineStream().Utterances().empty());
}

TEST_F(EspeakTest, SpeaksOnTheEngineStreamUntilDone) {
    bool busy_at_start = false;
    vb.Run([&] {
        ASSERT_TRUE(adapter.Start(0, 0, 0, ""));
        adapter.Speak("Bom dia.");
        busy_at_start = adapter.Busy(0);
        while (adapter.Busy(0))
            console.WaitMessage();
    });
    EXPECT_TRUE(busy_at_start);
    const auto utterances = vb.EngineStream().Utterances();
    ASSERT_EQ(utterances.size(), 1u);
    const auto& u = utterances[0];
    EXPECT_EQ(u.rate, 22050u);
    EXPECT_FALSE(u.cut);
    EXPECT_GT(Peak(u.samples), 1000);
    // The poll that finds the end comes when the samples have played.
    const uint64_t duration_us = u.samples.size() * 1000000 / 22050;
    EXPECT_GE(vb.NowUs(), duration_us);
    EXPECT_LE(vb.NowUs(), duration_us + 21000);
}

TEST_F(EspeakTest, AStopCutsTheSentenceAndBusyTurnsFalse) {
    bool busy_after = true;
    vb.Run([&] {
        ASSERT_TRUE(adapter.Start(1, 0, 0, ""));
        adapter.Speak(kLongText);
        console.DelayMs(500);
        adapter.Stop();
        busy_after = adapter.Busy(0);
    });
    EXPECT_FALSE(busy_after);
    const auto utterances = vb.EngineStream().Utterances();
    ASSERT_EQ(utterances.size(), 1u);
    EXPECT_TRUE(utterances[0].cut);
    EXPECT_EQ(utterances[0].endUs - utterances[0].beginUs, 500000u);
}

TEST_F(EspeakTest, VoiceOneIsBrazilianPortugueseThenEspeaksOwnList) {
    vb.Run([&] { ASSERT_TRUE(adapter.Start(1, 0, 0, "")); });
    const std::vector<std::string> voices = engine.VoiceNames();
    ASSERT_GT(voices.size(), 100u);
    EXPECT_EQ(voices[0], "Portuguese (Brazil)");
    EXPECT_EQ(voices[1], "Afrikaans");
    EXPECT_EQ(engine.CountVoices(2), 2u);
}

TEST(EspeakRate, IsAMonotonicScaleAroundTheNormal) {
    EXPECT_EQ(EspeakWordsPerMinute(0), 175);
    EXPECT_EQ(EspeakWordsPerMinute(10), 450);  // 525, kept within espeak-ng's range
    EXPECT_EQ(EspeakWordsPerMinute(-10), 80);  // 58, likewise
    EXPECT_EQ(EspeakWordsPerMinute(5), 303);
    for (int rate = -10; rate < 10; ++rate)
        EXPECT_LE(EspeakWordsPerMinute(rate), EspeakWordsPerMinute(rate + 1));
}

}  // namespace
}  // namespace servers
