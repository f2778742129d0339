// Numbers as Portuguese words, the word files they are played from, the joining of those files
// into one sound of at most 30 000 samples, and the time of day.
#include "speech/numbers.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/testing/case_name.h"
#include "speech/testing/speech_rig.h"

namespace speech {
namespace {

using platform::testing::CaseName;
using testing::SpeechRig;
using Labels = std::vector<std::string>;
using Blocks = std::vector<Labels>;

// ---- NumberWords ----

struct WordsCase {
    // name becomes the test's name through CaseName; words is compared exactly, trailing blank
    // included.
    const char* name;
    uint64_t n;
    std::string words;
};

class Words : public ::testing::TestWithParam<WordsCase> {};

TEST_P(Words, AreTheNumbersPortugueseWords) {
    EXPECT_EQ(NumberWords(GetParam().n), GetParam().words);
}

const std::string k999 = "novecentos e noventa e nove";

// Traced: 1001 fills only the last two groups, "um mil " and "um". They are joined by "e " before
// the last group, and the leading "um " is then cut, giving "mil e um". In 1001000, "um mil" is
// not at the start, so it stays after "um milhão e ".
INSTANTIATE_TEST_SUITE_P(
    Cases, Words,
    ::testing::Values(
        WordsCase{"Zero", 0, "zero"}, WordsCase{"One", 1, "um"}, WordsCase{"Ten", 10, "dez"},
        WordsCase{"Seventeen", 17, "dezessete"}, WordsCase{"Twenty", 20, "vinte"},
        WordsCase{"TwentyOne", 21, "vinte e um"}, WordsCase{"Hundred", 100, "cem"},
        WordsCase{"HundredAndOne", 101, "cento e um"},
        WordsCase{"HundredAndFive", 105, "cento e cinco"},
        WordsCase{"HundredAndTen", 110, "cento e dez"},
        WordsCase{"HundredAndNineteen", 119, "cento e dezenove"},
        WordsCase{"TwoHundred", 200, "duzentos"}, WordsCase{"NineNineNine", 999, k999},
        // A round thousand keeps the blank of its scale word.
        WordsCase{"Thousand", 1000, "mil "}, WordsCase{"ThousandAndOne", 1001, "mil e um"},
        WordsCase{"ThousandAndHundred", 1100, "mil e cem"},
        WordsCase{"ThousandTwoHundredFifty", 1250, "mil e duzentos e cinquenta"},
        WordsCase{"TwoThousand", 2000, "dois mil "},
        WordsCase{"TwentyOneThousand", 21000, "vinte e um mil "},
        WordsCase{"HundredThousand", 100000, "cem mil "},
        WordsCase{"SixDigits", 123456,
                  "cento e vinte e tres mil e quatrocentos e cinquenta e seis"},
        WordsCase{"Million", 1000000, "um milh\xE3o "},
        WordsCase{"MillionAndOne", 1000001, "um milh\xE3o e um"},
        WordsCase{"MillionAndAThousand", 1001000, "um milh\xE3o e um mil "},
        WordsCase{"TwoMillionAndAThousand", 2001000,
                  "dois milh\xF5"
                  "es e um mil "},
        WordsCase{"MillionAndAHundredThousand", 1100000, "um milh\xE3o e cem mil "},
        WordsCase{"Billion", 1000000000, "um bilh\xE3o "},
        WordsCase{"TwoTrillions", 2000000000000,
                  "dois trilh\xF5"
                  "es "},
        WordsCase{"TrillionAndOne", 1000000000001, "um trilh\xE3o e um"},
        WordsCase{"Largest", 999999999999999,
                  k999 +
                      " trilh\xF5"
                      "es " +
                      k999 +
                      " bilh\xF5"
                      "es " +
                      k999 +
                      " milh\xF5"
                      "es " +
                      k999 + " mil e " + k999}),
    CaseName<WordsCase>);

TEST(NumberWordFile, IsTheWordWithoutTildeCutToEightCharacters) {
    // The two tilde letters become a and o before the cut to eight characters, so trilhões yields
    // _trilhoe. Only the exact word dezessete is renamed, which keeps it apart from dezesseis;
    // dezessetes is cut like any other word.
    const std::pair<std::string, std::string> cases[] = {
        {"zero", "_zero"},
        {"e", "_e"},
        {"trezentos", "_trezent"},
        {"quatrocentos", "_quatroc"},
        {"milh\xF5"
         "es",
         "_milhoes"},
        {"milh\xE3o", "_milhao"},
        {"trilh\xF5"
         "es",
         "_trilhoe"},
        {"dezesseis", "_dezesse"},
        {"dezessete", "_dezeset"},
        {"dezessetes", "_dezesse"},
    };
    for (const auto& [word, file] : cases)
        EXPECT_EQ(NumberWordFile(word), file) << word;
}

// ---- SpeakNumberWords ----

class NumberSoundTest : public ::testing::Test {
  protected:
    void SetUp() override {
        rig_.WriteRecordings();
        rig_.Start();
    }
    NumberSpeaker& Numbers() { return rig_.layer.Numbers(); }
    void Say(const std::string& words, bool feminine = false) {
        rig_.Run([&] { Numbers().SpeakNumberWords(words, feminine); });
    }
    const std::vector<platform::virt::PlayedBlock>& Played() { return rig_.vb.WaveOut().Blocks(); }
    SpeechRig rig_;
};

struct JoinCase {
    const char* name;
    uint64_t n;
    Labels files;
};

class JoinedNumbers : public NumberSoundTest, public ::testing::WithParamInterface<JoinCase> {};

// PlayBuffer waits while the layer reports speech busy, so once Run is over the clock stands at
// the end of the single block. That block's format is the 11 025 Hz, 8-bit mono written into its
// header.
TEST_P(JoinedNumbers, AreHeardAsOneSound) {
    Say(NumberWords(GetParam().n));
    EXPECT_EQ(rig_.BlockLabels(), Blocks{GetParam().files});
    ASSERT_EQ(Played().size(), 1u);
    EXPECT_EQ(Played()[0].format, (platform::WaveFormat{11025, 8, 1}));
    EXPECT_EQ(rig_.NowMs(), Played()[0].endMs);
}

// The round thousand's trailing blank produces no extra file, and milhões plays as _milhoes.
INSTANTIATE_TEST_SUITE_P(
    Cases, JoinedNumbers,
    ::testing::Values(JoinCase{"Zero", 0, {"_zero"}}, JoinCase{"Seventeen", 17, {"_dezeset"}},
                      JoinCase{"Sixteen", 16, {"_dezesse"}}, JoinCase{"Hundred", 100, {"_cem"}},
                      JoinCase{"HundredAndFive", 105, {"_cento", "_e", "_cinco"}},
                      JoinCase{"Thousand", 1000, {"_mil"}},
                      JoinCase{"ThousandAndOne", 1001, {"_mil", "_e", "_um"}},
                      JoinCase{"Millions", 2001000, {"_dois", "_milhoes", "_e", "_um", "_mil"}},
                      JoinCase{"Trillion", 1000000000000, {"_um", "_trilhao"}}),
    CaseName<JoinCase>);

TEST_F(NumberSoundTest, ImageHoldsTheSamplesOfEveryWordInOrder) {
    // The three files are joined into one image, each contributing its 110 recorded samples in
    // word order.
    Say("cento e cinco");
    ASSERT_EQ(Played().size(), 1u);
    std::vector<uint8_t> expected;
    for (const char* word : {"_cento", "_e", "_cinco"}) {
        const auto samples = rig_.catalog.Samples(word, 110);
        expected.insert(expected.end(), samples.begin(), samples.end());
    }
    expected.back() = 128;  // the device ends on the centre line
    EXPECT_EQ(Played()[0].data, expected);
}

TEST_F(NumberSoundTest, FeminineChangesOnlyALastUmOrDois) {
    // The feminine form goes only to a word ending just before the " *" sentinel. For "dois" the
    // text is "dois *": the sentinel sits at 5 and the word ends at 4, so _duas plays. In "um "
    // the extra blank puts the end of um at 2 while the sentinel is at 4, so _um stays.
    const std::pair<std::pair<const char*, bool>, Labels> cases[] = {
        {{"vinte e um", true}, {"_vinte", "_e", "_uma"}},
        {{"dois", true}, {"_duas"}},
        {{"um dois", true}, {"_um", "_duas"}},
        {{"um ", true}, {"_um"}},  // a blank of its own after the last word
        {{"dois mil ", true}, {"_dois", "_mil"}},
        {{"cem", true}, {"_cem"}},
        {{"vinte e um", false}, {"_vinte", "_e", "_um"}},
    };
    for (const auto& [input, files] : cases) {
        SCOPED_TRACE(input.first);
        // The record is cleared for each case so Labels holds only that case's files.
        rig_.vb.WaveOut().ClearRecord();
        Say(input.first, input.second);
        EXPECT_EQ(rig_.Labels(), files);
    }
}

TEST_F(NumberSoundTest, WordFilesComeFromTheVoicesLettersFolder) {
    // Words are looked up in the database's letters folder. The layer state's letters folder is
    // pointed elsewhere and is not consulted, and with no _mil.wav in C:\voz only _cem is heard.
    rig_.database.lettersFolder = "C:\\voz\\";
    rig_.layer.State().lettersFolder = "C:\\tarvel\\som\\letras\\";
    rig_.WriteSound("voz/_cem.wav", "voz/_cem");
    Say("cem mil");  // "_mil" is not in the voice's folder
    EXPECT_EQ(rig_.Labels(), Labels{"voz/_cem"});
}

TEST_F(NumberSoundTest, WordWithoutAUsableFileIsLeftOut) {
    const std::string file = std::string(SpeechRig::kLetters) + "_e.wav";
    // A missing file, a folder, and the four-byte "RIFF" file (no samples past the 44-byte header)
    // all leave _e out. _cento and _cinco still share one sound.
    const std::vector<std::pair<const char*, std::function<void()>>> cases = {
        {"missing", [&] { rig_.RemoveFile(file); }},
        {"a folder", [&] { std::filesystem::create_directory(rig_.Native(file)); }},
        {"shorter than its header", [&] { rig_.WriteFile(file, "RIFF"); }},
    };
    for (const auto& [name, spoil] : cases) {
        SCOPED_TRACE(name);
        rig_.RemoveFile(file);
        spoil();
        rig_.vb.WaveOut().ClearRecord();
        Say(NumberWords(105));
        EXPECT_EQ(rig_.BlockLabels(), (Blocks{{"_cento", "_cinco"}}));
    }
}

TEST_F(NumberSoundTest, NothingIsPlayedWhenNoWordHasAFile) {
    // Blank-only texts reach the sentinel at once, and "nada" has no file. Nothing enters the
    // buffer, so PlayBuffer returns on its zero length.
    Say("  nada   ");
    Say("");
    Say("   ");
    EXPECT_TRUE(Played().empty());
}

TEST_F(NumberSoundTest, SoundIsSplitWhereItWouldPass30000Samples) {
    const std::string letters = SpeechRig::kLetters;
    // With _e at its 110 samples, 20000 + 110 + 15000 passes 30000, so the buffer is played before
    // _um. 20000 + 110 + 9890 is exactly 30000, which does not pass the limit, so it stays one
    // sound.
    rig_.WriteSound(letters + "_vinte.wav", "_vinte", 20000);
    rig_.WriteSound(letters + "_um.wav", "_um", 15000);
    rig_.WriteSound(letters + "_dois.wav", "_dois", 9890);
    Say("vinte e um");
    EXPECT_EQ(rig_.BlockLabels(), (Blocks{{"_vinte", "_e"}, {"_um"}}));
    // Exactly 30 000 samples still make one sound.
    rig_.vb.WaveOut().ClearRecord();
    Say("vinte e dois");
    EXPECT_EQ(rig_.BlockLabels(), (Blocks{{"_vinte", "_e", "_dois"}}));
    EXPECT_EQ(Played().at(0).data.size(), 30000u);
}

TEST_F(NumberSoundTest, WordLongerThanTheBufferIsPlayedInPieces) {
    // Traced: _e's 110 samples enter first, and 110 + 45000 passes 30000, so _e is played alone.
    // _cem then fills a whole 30000-sample buffer, which is played and leaves 15000. The last _e
    // joins those 15000 for the third sound.
    const std::vector<uint8_t> cem = rig_.catalog.Samples("_cem", 45000);
    rig_.WriteSound(std::string(SpeechRig::kLetters) + "_cem.wav", "_cem", cem.size());
    const std::vector<uint8_t> e = rig_.catalog.Samples("_e", 110);
    Say("e cem e");
    ASSERT_EQ(Played().size(), 3u);
    std::vector<uint8_t> second(cem.begin(), cem.begin() + 30000);
    std::vector<uint8_t> third(cem.begin() + 30000, cem.end());
    third.insert(third.end(), e.begin(), e.end());
    std::vector<uint8_t> first = e;
    for (auto* piece : {&first, &second, &third})
        piece->back() = 128;
    first.resize(256, 128);  // the device takes at least 256 bytes a block
    EXPECT_EQ(Played()[0].data, first);
    EXPECT_EQ(Played()[1].data, second);
    EXPECT_EQ(Played()[2].data, third);
}

TEST_F(NumberSoundTest, KeyStopsTheNumberAndTheRestIsNotHeard) {
    const std::string letters = SpeechRig::kLetters;
    rig_.WriteSound(letters + "_vinte.wav", "_vinte", 20000);
    rig_.WriteSound(letters + "_um.wav", "_um", 15000);
    // The key comes 100 ms into the first sound, _vinte with _e. It cuts that block, _um is never
    // played, and the key stays queued.
    rig_.vb.Script().AfterSoundMs(100).Type("x");
    Say("vinte e um");
    ASSERT_EQ(Played().size(), 1u);
    EXPECT_TRUE(Played()[0].cut);
    EXPECT_EQ(rig_.QueuedKeys(), std::vector<uint8_t>{'x'});
}

// ---- SayTime ----

struct TimeCase {
    const char* name;
    int hour;
    int minute;
    Blocks heard;
};

class TimeOfDay : public NumberSoundTest, public ::testing::WithParamInterface<TimeCase> {};

// Hours are spoken in the feminine and minutes in the masculine. Each number and each hora or
// minuto word is a block of its own.
TEST_P(TimeOfDay, IsSaidWithFeminineHours) {
    rig_.vb.Host().SetLocalTimeAtStart({GetParam().hour, GetParam().minute, 0, 0});
    rig_.Run([&] { Numbers().SayTime(); });
    EXPECT_EQ(rig_.BlockLabels(), GetParam().heard);
}

// _hora is said for hours 0 and 1 and _horas otherwise. A zero minute adds nothing more, a single
// minute takes _minuto, and quarenta plays from _quarent.
INSTANTIATE_TEST_SUITE_P(
    Cases, TimeOfDay,
    ::testing::Values(
        TimeCase{"TwentyOneOClock", 21, 0, {{"_vinte", "_e", "_uma"}, {"_horas"}}},
        TimeCase{"OneOClock", 1, 0, {{"_uma"}, {"_hora"}}},
        TimeCase{"TwoOhOne", 2, 1, {{"_duas"}, {"_horas"}, {"_um"}, {"_minuto"}}},
        TimeCase{"HalfPastMidnight", 0, 30, {{"_zero"}, {"_hora"}, {"_trinta"}, {"_minutos"}}},
        TimeCase{"TwentyTwoTwentyTwo",
                 22,
                 22,
                 {{"_vinte", "_e", "_duas"}, {"_horas"}, {"_vinte", "_e", "_dois"}, {"_minutos"}}},
        TimeCase{"TwelveFortyFive",
                 12,
                 45,
                 {{"_doze"}, {"_horas"}, {"_quarent", "_e", "_cinco"}, {"_minutos"}}}),
    CaseName<TimeCase>);

}  // namespace
}  // namespace speech
