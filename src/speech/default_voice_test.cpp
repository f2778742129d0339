// The default voice under the speech layer: a line written and spoken through the real rule
// translator and unit synthesizer over a small database, with the start-up keys applied.
#include "speech/default_voice.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "speech/testing/speech_rig.h"

namespace speech {
namespace {

using testing::SpeechRig;
using testing::Voice;
using Labels = std::vector<std::string>;

class DefaultVoiceTest : public ::testing::Test {
  protected:
    void SetUp() override {
        rig_.WriteRecordings();
        // CORTEFON shortens the units (none is stressed by these rules): the start-up keys
        // reach the synthesizer.
        rig_.WriteIni("[SINTETIZADOR]\nDIFONES3=TESTE\nCORTEFON3=100\n");
        rig_.WriteFile("tarvel/som/difones/regras.rgr",
                       "(CA)=ka |each syllable its own unit\n(SA)=za \n(BE)=be \n(LA)=la \n");
        rig_.WriteFile("tarvel/som/difones/portug.exc", "");
        rig_.WriteUnitDatabase("TESTE", {{"$KA", 300}, {"$ZA", 300}, {"$BE", 300}, {"$LA", 300}});
        rig_.Start();
        rig_.defaultVoice.Synthesizer().SetUnitObserver(&units_);
    }

    std::string Units() const {
        std::string text;
        for (const diphone::UnitEvent& unit : units_)
            text += (text.empty() ? "" : " ") + unit.name + "=" + std::to_string(unit.samples);
        return text;
    }

    SpeechRig rig_{Voice::Default};
    std::vector<diphone::UnitEvent> units_;
};

TEST_F(DefaultVoiceTest, WriteLnSpeakPlaysTheUnitsOfEachWord) {
    rig_.Run([&] { rig_.layer.WriteLnSpeak("Casa, bela."); });
    EXPECT_TRUE(rig_.vb.Window().Shows("Casa, bela."));
    EXPECT_EQ(Units(), "$KA=200 $ZA=200 $BE=200 $LA=200");
    // Words from the database, the marks from their character files.
    EXPECT_EQ(rig_.Labels(), (Labels{"$KA", "$ZA", "_44", "$BE", "$LA", "_46"}));
    const auto& blocks = rig_.vb.WaveOut().Blocks();
    ASSERT_FALSE(blocks.empty());
    EXPECT_EQ(blocks[0].format, (platform::WaveFormat{11025, 8, 1}));
    EXPECT_EQ(blocks[0].data.size(), 400u);  // one image for the word
}

TEST_F(DefaultVoiceTest, KeyCutsTheSentenceAndStaysQueued) {
    rig_.vb.Script().AfterSoundMs(10).Type("k");
    rig_.Run([&] { rig_.layer.WriteLnSpeak("Casa, bela."); });
    EXPECT_TRUE(rig_.vb.Window().Shows("Casa, bela."));
    const auto& blocks = rig_.vb.WaveOut().Blocks();
    ASSERT_EQ(blocks.size(), 1u);
    EXPECT_TRUE(blocks[0].cut);
    EXPECT_EQ(Units(), "$KA=200 $ZA=200");  // the second word is never made
    EXPECT_EQ(rig_.QueuedKeys(), std::vector<uint8_t>{'k'});
}

}  // namespace
}  // namespace speech
