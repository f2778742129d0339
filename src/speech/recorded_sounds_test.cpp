// Recorded and generated sounds: which file a character or a named sound is played from, the
// click and the border tone byte for byte, and how a waiting key silences them (or, for the
// border tone, is dropped).
#include "speech/recorded_sounds.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "speech/testing/speech_rig.h"
#include "wave/wave_image.h"

namespace speech {
namespace {

using testing::SpeechRig;
using Labels = std::vector<std::string>;
namespace vk = platform::vk;

// Each test starts from a rig that has run WriteRecordings and then Start, so Sounds() is the
// RecordedSounds of a started layer.
class RecordedSoundsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        rig_.WriteRecordings();
        rig_.Start();
    }
    RecordedSounds& Sounds() { return rig_.layer.Sounds(); }
    // The blocks that reached the wave output. Each block holds its samples, its format, its start
    // and end times, and whether it was cut.
    const std::vector<platform::virt::PlayedBlock>& Blocks() { return rig_.vb.WaveOut().Blocks(); }

    SpeechRig rig_;
};

// CharFile names a file by the byte's decimal code, so 'A' gives "_65". Spell casts each char to
// uint8_t, so "\xE7" gives "_231" and not a negative number.
TEST_F(RecordedSoundsTest, CharactersArePlayedFromTheirCodesFiles) {
    rig_.Run([&] {
        for (uint8_t c : {'A', 'a', '0', ' '})
            Sounds().SayChar(c);
        Sounds().Spell("\xE7\xC7\xFF");
    });
    EXPECT_EQ(rig_.Labels(), (Labels{"_65", "_97", "_48", "_32", "_231", "_199", "_255"}));
    // Each character is played to its end before the next begins.
    const auto heard = rig_.Heard();
    for (size_t i = 1; i < heard.size(); ++i) {
        EXPECT_FALSE(heard[i - 1].cut);
        EXPECT_LE(heard[i - 1].endUs, heard[i].startUs);
    }
}

TEST_F(RecordedSoundsTest, CharactersComeFromTheVoicesLettersFolder) {
    // CharFile takes its folder from the voice database's LettersFolder, not from
    // SpeechState::lettersFolder, so the database setting is the one that counts here.
    rig_.database.lettersFolder = "C:\\voz\\letras\\";
    rig_.WriteSound("voz/letras/_65.wav", "voz/_65");
    rig_.Run([&] {
        Sounds().SayChar('A');
        Sounds().SayChar('B');  // no file there: not heard
    });
    EXPECT_EQ(rig_.Labels(), Labels{"voz/_65"});
    // CharFile only builds the name and never looks for the file. 'B' (code 66) gets a full path
    // even though nothing was heard.
    EXPECT_EQ(Sounds().CharFile('B'), "C:\\voz\\letras\\_66.wav");
}

// NamedSoundFile picks the folder by the first character. "_zero" starts with '_' and comes from
// lettersFolder ("nomes"); "ACERTO" comes from programSoundFolder ("programa"). Both folders hold
// both names, so a wrong choice would show up as the other label.
TEST_F(RecordedSoundsTest, NamedSoundsComeFromTheLettersOrTheProgramFolder) {
    SpeechState& state = rig_.layer.State();
    state.lettersFolder = "C:\\nomes\\";
    state.programSoundFolder = "C:\\programa\\";
    for (const char* folder : {"nomes", "programa"}) {
        for (const char* name : {"_zero", "ACERTO"})
            rig_.WriteSound(std::string(folder) + "/" + name + ".wav",
                            std::string(folder) + "/" + name);
    }
    rig_.Run([&] {
        Sounds().PlaySound("_zero");
        Sounds().PlaySound("ACERTO");
        Sounds().PlaySound("GANHOU");  // missing: silence
    });
    EXPECT_EQ(rig_.Labels(), (Labels{"nomes/_zero", "programa/ACERTO"}));
}

// With both folders empty, NamedSoundFile gives the bare name plus ".wav", which resolves against
// the current directory. "_hora" still takes the empty letters folder.
TEST_F(RecordedSoundsTest, EmptyFoldersMeanTheCurrentDirectory) {
    SpeechState& state = rig_.layer.State();
    state.lettersFolder.clear();
    state.programSoundFolder.clear();
    rig_.WriteSound("tarvel/som/Duplora/GANHOU.wav", "GANHOU");
    rig_.WriteSound("tarvel/som/Duplora/_hora.wav", "Duplora/_hora");
    ASSERT_TRUE(rig_.paths.SetCurrentDirectory("C:\\tarvel\\som\\Duplora"));
    rig_.Run([&] {
        Sounds().PlaySound("GANHOU");
        Sounds().PlaySound("_hora");
    });
    EXPECT_EQ(rig_.Labels(), (Labels{"GANHOU", "Duplora/_hora"}));
}

// The constructor builds the click once: 64 samples of 128 + Draw(60), then 192 samples of 128.
// The test expects every noise sample to lie between 128 and 187.
TEST_F(RecordedSoundsTest, TickIsTheSameClickOfNoiseAndSilenceEveryTime) {
    rig_.Run([&] {
        Sounds().Tick();
        // Tick loops while SpeechBusy is true, so it returns at the moment the block ends.
        EXPECT_EQ(rig_.vb.NowUs(), Blocks().at(0).endUs);  // returns once heard
        Sounds().Tick();
    });
    ASSERT_EQ(Blocks().size(), 2u);
    const std::vector<uint8_t>& click = Blocks()[0].data;
    EXPECT_EQ(Blocks()[0].format, (platform::WaveFormat{11025, 8, 1}));
    // The played data leaves out the 44-byte header and holds the 256 samples given to
    // MakeWaveHeader.
    ASSERT_EQ(click.size(), 256u);
    std::vector<uint8_t> noise(click.begin(), click.begin() + 64);
    for (uint8_t sample : noise) {
        EXPECT_GE(sample, 128);
        EXPECT_LE(sample, 187);
    }
    // If the generator returned one constant value, all 64 noise bytes would equal the first.
    EXPECT_NE(std::count(noise.begin(), noise.end(), noise[0]), 64) << "noise, not one value";
    EXPECT_EQ(std::vector<uint8_t>(click.begin() + 64, click.end()),
              std::vector<uint8_t>(192, 128));
    EXPECT_EQ(Blocks()[1].data, click);

    // The noise is drawn when the program starts, from the generator's start state.
    SpeechRig other;
    // The second rig builds its own RecordedSounds, whose constructor draws from a fresh Lcg in
    // its start state. Its click must therefore match the first rig's click byte for byte.
    other.Run([&] { other.layer.Sounds().Tick(); });
    EXPECT_EQ(other.vb.WaveOut().Blocks().at(0).data, click);
}

// Tick saves periodDrop, clears it while the click plays, and restores it after the wait. The
// callback at 10 reads the flag during that wait.
TEST_F(RecordedSoundsTest, TickPlaysWithoutPeriodDropAndPutsTheSettingBack) {
    rig_.player.periodDrop = true;
    bool during = true;
    rig_.vb.ScheduleAt(10, [&] { during = rig_.player.periodDrop; });
    rig_.Run([&] { Sounds().Tick(); });
    EXPECT_FALSE(during);
    EXPECT_TRUE(rig_.player.periodDrop);
    EXPECT_EQ(rig_.Labels(), Labels{"<tick>"});
}

// The 8-sample pattern at 11025 Hz repeats at 11025 / 8 ≈ 1378 Hz, and 512 samples make 64
// periods. The last sample is forced from 112 to 128.
TEST_F(RecordedSoundsTest, BumpIsA1378HzToneEndingOnTheCentreLine) {
    rig_.Run([&] { Sounds().Bump(); });
    ASSERT_EQ(Blocks().size(), 1u);
    EXPECT_EQ(Blocks()[0].format, (platform::WaveFormat{11025, 8, 1}));
    std::vector<uint8_t> expected;
    for (int i = 0; i < 64; ++i)
        expected.insert(expected.end(), {128, 112, 96, 80, 64, 80, 96, 112});
    expected.back() = 128;
    EXPECT_EQ(Blocks()[0].data, expected);
    // Bump waits until SpeechBusy is false, so the clock stands at the block's end.
    EXPECT_EQ(rig_.vb.NowUs(), Blocks()[0].endUs);
}

// Bump calls GetKey while KeyWaiting before it plays, so the three arrows and 'a' are all
// consumed. Without that drain, SpeechBusy would find a waiting key and stop the bump.
TEST_F(RecordedSoundsTest, BumpDropsTheKeysTypedAheadAndIsHeardOnce) {
    // A burst of arrow keys against a border and a letter, all typed before the bump.
    for (int i = 0; i < 3; ++i)
        rig_.vb.Script().AtMs(0).Key(vk::kRight);
    rig_.vb.Script().AtMs(0).Type("a");
    // left starts non-empty, so an empty result shows that QueuedKeys really ran after Bump.
    std::vector<uint8_t> left{1};
    rig_.Run([&] {
        Sounds().Bump();
        left = rig_.QueuedKeys();
    });
    EXPECT_TRUE(left.empty());
    EXPECT_EQ(rig_.Labels(), Labels{"<bump>"});
    EXPECT_FALSE(Blocks()[0].cut);
}

// The drain runs only before playing. A key typed 10 ms into the tone is seen by SpeechBusy in the
// wait loop, which stops playback and leaves the key queued.
TEST_F(RecordedSoundsTest, KeyTypedDuringTheBumpCutsItAndStaysQueued) {
    rig_.vb.Script().AfterSoundMs(10).Type("x");
    std::vector<uint8_t> left;
    rig_.Run([&] {
        Sounds().Bump();
        left = rig_.QueuedKeys();
    });
    EXPECT_EQ(left, std::vector<uint8_t>{'x'});
    ASSERT_EQ(Blocks().size(), 1u);
    EXPECT_TRUE(Blocks()[0].cut);
}

// Spell checks KeyWaiting before each character. 'x' arrives while 'a' plays and cuts it, and the
// loop returns before 'b'.
TEST_F(RecordedSoundsTest, SpellStopsBeforeTheNextCharacterWhenAKeyWaits) {
    rig_.vb.Script().AfterSoundMs(5).Type("x");
    std::vector<uint8_t> left;
    rig_.Run([&] {
        Sounds().Spell("abc");
        left = rig_.QueuedKeys();
    });
    const auto heard = rig_.Heard();
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0].label, "_97");
    EXPECT_TRUE(heard[0].cut);
    EXPECT_EQ(left, std::vector<uint8_t>{'x'});
}

// Builds a whole WAVE image: the 44-byte header for 11025 Hz, 8-bit mono, followed by the samples.
std::vector<uint8_t> Image(const std::vector<uint8_t>& samples) {
    std::vector<uint8_t> image(wave::kWaveHeaderSize);
    wave::MakeWaveHeader(image.data(), static_cast<uint32_t>(samples.size()), 11025, 8, 1);
    image.insert(image.end(), samples.begin(), samples.end());
    return image;
}

TEST_F(RecordedSoundsTest, PlayImageAndWaitReturnsWhenTheImageHasBeenHeard) {
    // 11025 samples at 11025 Hz last one second, which is where the 1000 ms comes from.
    const std::vector<uint8_t> image = Image(rig_.catalog.Samples("imagem", 11025));
    rig_.Run([&] { Sounds().PlayImageAndWait(image.data(), image.size()); });
    EXPECT_EQ(rig_.Labels(), Labels{"imagem"});
    EXPECT_EQ(rig_.NowMs(), 1000u);
}

TEST_F(RecordedSoundsTest, PlayImageAndWaitReturnsAtAKey) {
    const std::vector<uint8_t> image = Image(rig_.catalog.Samples("imagem", 11025));
    rig_.vb.Script().AtMs(300).Type("x");
    rig_.Run([&] { Sounds().PlayImageAndWait(image.data(), image.size()); });
    EXPECT_EQ(rig_.NowMs(), 300u);
    EXPECT_TRUE(Blocks().at(0).cut);
}

// SAPI=S with TIPOSAPI=5 makes the server active. Speak sets serverSpoke, so PlayImageAndWait's
// WaitServerSpeech holds the image back until the server finishes, which this rig puts at 200 ms.
TEST_F(RecordedSoundsTest, PlayImageAndWaitFollowsServerSpeech) {
    rig_.WriteIni("[TRADUTOR]\nSAPI=S\n[SERVFALA]\nTIPOSAPI=5\n");
    rig_.Start();
    const std::vector<uint8_t> image = Image(rig_.catalog.Samples("imagem", 110));
    rig_.Run([&] {
        rig_.layer.Speak("fala");
        Sounds().PlayImageAndWait(image.data(), image.size());
    });
    EXPECT_EQ(Blocks().at(0).startMs, 200u);
}

// A key is queued at 0 ms before each operation; the test expects no block from any of them and
// the key still unread. Bump is left out because it drains keys.
TEST_F(RecordedSoundsTest, WaitingKeySilencesEverySoundWithoutBeingRead) {
    const std::vector<uint8_t> image = Image(rig_.catalog.Samples("imagem", 110));
    const std::vector<std::pair<const char*, std::function<void()>>> operations = {
        {"SayChar", [&] { Sounds().SayChar('a'); }},
        {"Spell", [&] { Sounds().Spell("abc"); }},
        {"PlaySound", [&] { Sounds().PlaySound("_zero"); }},
        {"PlayImageAndWait", [&] { Sounds().PlayImageAndWait(image.data(), image.size()); }},
        {"Tick", [&] { Sounds().Tick(); }},
    };
    for (const auto& [name, operation] : operations) {
        SCOPED_TRACE(name);
        // Clearing the record keeps each case's Blocks() to its own output, and the GetKey inside
        // Run empties the queue for the next case.
        rig_.vb.WaveOut().ClearRecord();
        rig_.vb.Script().AtMs(0).Type("k");
        std::vector<uint8_t> left;
        rig_.Run([&] {
            operation();
            left = rig_.QueuedKeys();
            rig_.console.GetKey();
        });
        EXPECT_TRUE(Blocks().empty());
        EXPECT_EQ(left, std::vector<uint8_t>{'k'});
    }
}

}  // namespace
}  // namespace speech
