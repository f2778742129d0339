// Speaking phonetic strings: tokens and segments, unit names, stress and cuts, the fallbacks of
// missing units, pauses, and the output buffer that is played whenever it fills.
#include "diphone/synthesizer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "diphone/testing/voice_fixture.h"
#include "platform/testing/case_name.h"

namespace diphone {
namespace {

using platform::testing::CaseName;
using testing::Join;
using testing::MakeUnit;
using testing::Silence;
using testing::VoiceFixture;

// Every unit the cases below name, 1000 samples each.
std::vector<testing::Unit> StandardUnits() {
    // Every unit is 1000 samples long, so an event's sample count shows directly what a scale or
    // cut removed: 600 is a 0.6 glide head, 700 a 0.7 vowel before a final s.
    std::vector<testing::Unit> list;
    for (const char* name :
         {"$A",    "$E",   "$K",   "$S",   "$L",  "$KA", "$KE",     "$RA",    "$RR",     "$NHA",
          "$TCHA", "$DJA", "$KSA", "$RRA", "$AW", "$EW", "$KACIRC", "$AWTIL", "$AYCIRC", "$NN"}) {
        list.push_back(MakeUnit(name, 1000));
    }
    return list;
}

// For cases that need only one voice: LoadWith writes the database before loading, because Load
// reads the files that WriteDatabase puts in the units folder.
class Speaking : public ::testing::Test, public VoiceFixture {
  protected:
    void LoadWith(const std::vector<testing::Unit>& list) {
        WriteDatabase(list);
        ASSERT_EQ(Load(), 0);
    }
};

// Tokens and segments --------------------------------------------------------------------

struct TokenCase {
    const char* name;
    std::string phonetic;
    // Expected Events() text: unit names with their played sample counts or "missing", in the
    // order they were spoken.
    std::string events;
};

class Tokens : public ::testing::TestWithParam<TokenCase>, public VoiceFixture {};

TEST_P(Tokens, PlayTheirUnits) {
    WriteDatabase(StandardUnits());
    // Letter file code 115 is the byte value of 's', which the SpelledS case expects as "_115=50".
    WriteLetter('s', MakeUnit("s", 50).samples);
    ASSERT_EQ(Load(), 0);
    // With false, punctuation is read as a pause and not spelled, as the Punctuation cases show.
    synth.SpeakPhonetic(GetParam().phonetic, false);
    EXPECT_EQ(Events(), GetParam().events);
}

// Worked examples: "[kaw]" speaks $KA at 0.6 of its 1000 samples (600) before the whole $AW, and
// "[as]" keeps 700 of $A before $S.
INSTANTIATE_TEST_SUITE_P(
    Cases, Tokens,
    ::testing::Values(
        TokenCase{"Empty", "", ""}, TokenCase{"EmptyGroup", "[]", ""},
        TokenCase{"OneCharacter", "[a]", "$A=1000"}, TokenCase{"Whole", "[ka]", "$KA=1000"},
        TokenCase{"ShortGroupIsOneToken", "[k/a]", "$KA=1000"},
        TokenCase{"SpaceSeparatesTokens", "[ka a]", "$KA=1000 $A=1000"},
        TokenCase{"ClusterSplitsFirstConsonant", "[kra]", "$K=1000 $RA=1000"},
        TokenCase{"ClusterNh", "[nha]", "$NHA=1000"},
        TokenCase{"ClusterTch", "[tcha]", "$TCHA=1000"},
        TokenCase{"ClusterDj", "[dja]", "$DJA=1000"}, TokenCase{"ClusterKs", "[ksa]", "$KSA=1000"},
        TokenCase{"ClusterRr", "[rra]", "$RRA=1000"},
        TokenCase{"FinalRr", "[karr]", "$KA=1000 $RR=1000"},
        TokenCase{"FinalConsonant", "[kal]", "$KA=1000 $L=1000"},
        TokenCase{"GlideAfterVowel", "[kaw]", "$KA=600 $AW=1000"},
        TokenCase{"NasalGlide", "[ka~w]", "$KACIRC=600 $AWTIL=1000"},
        TokenCase{"CircumflexGlide", "[ka^y]", "$KACIRC=600 $AYCIRC=1000"},
        TokenCase{"ShortNasalGlide", "[a~w]", "$AWTIL=1000"},
        TokenCase{"FinalS", "[as]", "$A=700 $S=1000"}, TokenCase{"SpelledS", "[ /_s]", "_115=50"},
        // The glide's head is always at 0.6, and the inner glide keeps the scale it was given.
        TokenCase{"TwoGlidesNested", "[kaww]",
                  "$KA=600 $AW=600 $WW=missing $W=missing $W=missing"}),
    CaseName<TokenCase>);

// A "/" ends a token only once it holds nine or more characters.
TEST_F(Speaking, LongGroupSplitsAtTheFirstSlashAfterNineCharacters) {
    LoadWith({MakeUnit("$L", 100), MakeUnit("$LL", 100)});
    // The pause is 300 samples and there is no cut, so Played() is made only of unit starts and
    // silence.
    synth.SetCutParameters(0, 0, 300);
    synth.SpeakPhonetic("[l/l/l/l/l/l/l/l/l]", false);  // one token: l seven times, then ll
    const std::vector<uint8_t> l = Start("$L", 100);
    const std::vector<uint8_t> nine = Join({l, l, l, l, l, l, l, Start("$LL", 100)});
    EXPECT_EQ(Played(), nine);

    // Only the images are cleared: Played() then holds just the second call, while Events() would
    // still list both calls.
    sink.images.clear();
    synth.SpeakPhonetic("[l/l/l/l/l/l/l/l/l/l]", false);
    // With ten l's the group splits after nine, and the 300-sample pause falls between the two
    // tokens.
    EXPECT_EQ(Played(), Join({nine, Silence(300), l}));
}

TEST_F(Speaking, PauseBetweenWordsButNotAfterASpaceOrAtTheEnd) {
    LoadWith(StandardUnits());
    synth.SetCutParameters(0, 0, 250);  // whole blocks of 100: 200 samples
    synth.SpeakPhonetic("[ka][ka a]", false);
    const std::vector<uint8_t> ka = Start("$KA", 1000);
    // A pause follows the first group, none follows the space inside "[ka a]", and none is added
    // after the last unit.
    EXPECT_EQ(Played(), Join({ka, Silence(200), ka, Start("$A", 1000)}));
}

// Stress and cuts ------------------------------------------------------------------------

struct CutCase {
    const char* name;
    // The first value passed to SetCutParameters: how many samples an unstressed unit loses from
    // its end.
    int32_t cortefon;
    // The second value: a cut never brings a unit below this many samples, and a shorter unit
    // stays whole.
    int32_t sobrafon;
    std::string phonetic;
    std::string events;
};

class Cuts : public ::testing::TestWithParam<CutCase>, public VoiceFixture {};

TEST_P(Cuts, ShortenUnstressedUnits) {
    // Units are written sorted by name, so $ZZ is the last unit in the data file.
    WriteDatabase({MakeUnit("$KA", 1000), MakeUnit("$A", 1000), MakeUnit("$KO", 500),
                   MakeUnit("$KE", 1000), MakeUnit("$EW", 1000), MakeUnit("$ZZ", 1000)});
    ASSERT_EQ(Load(), 0);
    // The pause is 0, so no silence mixes with the unit events.
    synth.SetCutParameters(GetParam().cortefon, GetParam().sobrafon, 0);
    synth.SpeakPhonetic(GetParam().phonetic, false);
    EXPECT_EQ(Events(), GetParam().events);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Cuts,
    ::testing::Values(CutCase{"BeforeStress", 400, 0, "[ka]", "$KA=600"},
                      CutCase{"Stressed", 400, 0, "[kA]", "$KA=1000"},
                      CutCase{"AfterStressAndNewWord", 400, 0, "[kA ka][ka]",
                              "$KA=1000 $KA=600 $KA=600"},
                      CutCase{"OneSoundNeverCut", 400, 0, "[a]", "$A=1000"},
                      CutCase{"KeepsSobrafon", 400, 700, "[ka]", "$KA=700"},
                      CutCase{"ShorterThanSobrafonKeptWhole", 400, 700, "[ko]", "$KO=500"},
                      CutCase{"CutAboveSobrafon", 200, 700, "[ka]", "$KA=800"},
                      CutCase{"CutLongerThanUnit", 1500, 0, "[ka]", "$KA=0"},
                      CutCase{"StressedWithScale", 400, 0, "[kEw]", "$KE=600 $EW=1000"},
                      CutCase{"LowerCaseStressLetterIsNot", 400, 0, "[ke]", "$KE=600"}),
    CaseName<CutCase>);

TEST_F(Speaking, CutKeepsTheBeginningOfTheUnit) {
    LoadWith(StandardUnits());
    synth.SetCutParameters(400, 0, 0);
    synth.SpeakPhonetic("[ka]", false);
    // The cut drops the end of the unit, so the 600 samples played are the first 600 written.
    EXPECT_EQ(Played(), Start("$KA", 600));
}

// A negative cut asks for more than the unit: never more than the data file holds.
TEST_F(Speaking, NegativeCutStopsAtTheEndOfTheData) {
    LoadWith({MakeUnit("$KA", 1000), MakeUnit("$KE", 1000)});
    synth.SetCutParameters(-100000, 0, 0);
    synth.SpeakPhonetic("[ke]", false);
    // A cut of -100000 would ask for 101000 samples; the count is capped at what is left in the
    // data file.
    EXPECT_EQ(Events(), "$KE=1000");  // $KE is the last unit of the data file
    EXPECT_EQ(Played(), Start("$KE", 1000));
}

// Missing units --------------------------------------------------------------------------

TEST_F(Speaking, MissingSyllableFallsBackToConsonantAndVowel) {
    LoadWith({MakeUnit("$K", 1000), MakeUnit("$A", 1000)});
    synth.SpeakPhonetic("[ka]", false);
    // $K plays at 900 of its 1000 samples, while the vowel keeps all of them.
    EXPECT_EQ(Events(), "$KA=missing $K=900 $A=1000");
    EXPECT_EQ(Played(), Join({Start("$K", 900), Start("$A", 1000)}));
}

TEST_F(Speaking, MissingShortUnitBecomesNoise) {
    LoadWith({MakeUnit("$A", 1000)});
    synth.SpeakPhonetic("[ka]", false);
    // $K is missing as well, so noise takes its place.
    EXPECT_EQ(Events(), "$KA=missing $K=missing $A=1000");
    const std::vector<uint8_t> played = Played();
    // 300 samples of noise plus the 1000 samples of $A.
    ASSERT_EQ(played.size(), 1300u);
    const std::vector<uint8_t> noise(played.begin(), played.begin() + 300);
    for (uint8_t sample : noise) {
        // Each noise sample lies within 40 or so of the silent midpoint 128.
        EXPECT_GE(sample, 88);
        EXPECT_LE(sample, 167);
    }
    // The noise must vary: not all 300 samples may equal the first one.
    EXPECT_NE(std::count(noise.begin(), noise.end(), noise[0]), 300);
    EXPECT_EQ(std::vector<uint8_t>(played.begin() + 300, played.end()), Start("$A", 1000));
}

struct FallbackCase {
    const char* name;
    std::vector<std::string> present;
    std::string phonetic;
    std::string events;
};

class Fallbacks : public ::testing::TestWithParam<FallbackCase>, public VoiceFixture {};

TEST_P(Fallbacks, BuildTheUnitFromSmallerOnes) {
    // Only the listed units are written, each 1000 samples, with a cut of 400 and no pause.
    std::vector<testing::Unit> list;
    for (const std::string& name : GetParam().present)
        list.push_back(MakeUnit(name, 1000));
    WriteDatabase(list);
    ASSERT_EQ(Load(), 0);
    synth.SetCutParameters(400, 0, 0);
    synth.SpeakPhonetic(GetParam().phonetic, false);
    EXPECT_EQ(Events(), GetParam().events);
}

// Scales multiply down the fallback: TildeDeeper gives $KACIRC 900, which splits into $K at 900 *
// 0.9 = 810; $NN plays at 540. A vowel with no consonant, or a consonant ending, is reported
// missing and not split.
INSTANTIATE_TEST_SUITE_P(
    Cases, Fallbacks,
    ::testing::Values(
        FallbackCase{"Circumflex", {"$K", "$ECIRC"}, "[kE^]", "$KECIRC=missing $K=900 $ECIRC=1000"},
        FallbackCase{"ShortCircumflexNotSplit", {"$E"}, "[e^]", "$ECIRC=missing"},
        FallbackCase{"Tilde", {"$KACIRC", "$NN"}, "[ka~]", "$KATIL=missing $KACIRC=900 $NN=540"},
        // The nasal tail is always unstressed, whatever the vowel before it.
        FallbackCase{
            "TildeStressed", {"$KACIRC", "$NN"}, "[kA~]", "$KATIL=missing $KACIRC=900 $NN=540"},
        FallbackCase{"TildeAfterI", {"$KI", "$NN"}, "[ki~]", "$KITIL=missing $KI=540 $NN=540"},
        FallbackCase{"TildeDeeper",
                     {"$K", "$ACIRC", "$NN"},
                     "[ka~]",
                     "$KATIL=missing $KACIRC=missing $K=810 $ACIRC=900 $NN=540"},
        FallbackCase{"ConsonantEndingNotSplit", {"$K"}, "[kx]", "$KX=missing"},
        FallbackCase{"StressedVowelFallback", {"$K", "$A"}, "[kA]", "$KA=missing $K=900 $A=1000"}),
    CaseName<FallbackCase>);

TEST_F(Speaking, MissingLetterFileIsSilentFromCodeTenAndNoiseBelow) {
    LoadWith(StandardUnits());
    synth.SpeakPhonetic("[ /_b]", false);
    // No letter file exists for 'b' (98); nothing is played for it.
    EXPECT_EQ(Events(), "_98=missing");
    EXPECT_TRUE(sink.images.empty());

    synth.SpeakPhonetic("[ /_\x01]", false);
    // Code 1 also has no file, but below ten it plays 300 samples of noise instead of nothing.
    EXPECT_EQ(Events(), "_98=missing _1=missing");
    EXPECT_EQ(Played().size(), 300u);
}

TEST_F(Speaking, SpelledCharacterPlaysItsLetterFile) {
    LoadWith(StandardUnits());
    const std::vector<uint8_t> b = MakeUnit("b", 120).samples;
    const std::vector<uint8_t> e_acute = MakeUnit("e", 80).samples;
    // Codes are byte values: 'b' is 98, and "\xe9" read as an unsigned byte is 233.
    WriteLetter(98, b);
    WriteLetter(233, e_acute);
    synth.SetCutParameters(0, 0, 100);
    synth.SpeakPhonetic("[ /_b][ /_\xe9]", false);
    EXPECT_EQ(Events(), "_98=120 _233=80");
    // The 100-sample pause falls between the two spelled groups.
    EXPECT_EQ(Played(), Join({b, Silence(100), e_acute}));
}

// Punctuation ----------------------------------------------------------------------------

struct PunctuationCase {
    const char* name;
    std::string phonetic;
    // Expected pause length in samples when the mark is not spelled.
    size_t silence;
};

class Punctuation : public ::testing::TestWithParam<PunctuationCase>, public VoiceFixture {};

TEST_P(Punctuation, IsAPauseWhenNotSpelled) {
    WriteDatabase(StandardUnits());
    // Index 4 is the mark itself, after the "[ /_" prefix.
    WriteLetter(static_cast<uint8_t>(GetParam().phonetic[4]), MakeUnit("p", 60).samples);
    ASSERT_EQ(Load(), 0);
    synth.SpeakPhonetic(GetParam().phonetic, false);
    EXPECT_EQ(Events(), "");
    EXPECT_EQ(Played(), Silence(GetParam().silence));

    sink.images.clear();
    // With true, the mark is spelled: its letter file plays and no pause is added.
    synth.SpeakPhonetic(GetParam().phonetic, true);
    EXPECT_EQ(Events(), "_" + std::to_string(static_cast<uint8_t>(GetParam().phonetic[4])) + "=60");
    EXPECT_EQ(Played(), MakeUnit("p", 60).samples);
}

INSTANTIATE_TEST_SUITE_P(Marks, Punctuation,
                         ::testing::Values(PunctuationCase{"Comma", "[ /_,]", 4000},
                                           PunctuationCase{"FullStop", "[ /_.]", 8000},
                                           PunctuationCase{"Colon", "[ /_:]", 8000},
                                           PunctuationCase{"Semicolon", "[ /_;]", 6000}),
                         CaseName<PunctuationCase>);

// The output buffer ----------------------------------------------------------------------

TEST_F(Speaking, FullBufferIsPlayedBeforeGoingOn) {
    LoadWith({MakeUnit("$A", 30000), MakeUnit("$E", 30000), MakeUnit("$O", 30000)});
    // Each image makes SpeechBusy answer true three times before it answers false.
    sink.busyPollsAfterPlay = 3;
    synth.SpeakPhonetic("[a e o]", false);
    ASSERT_EQ(sink.images.size(), 2u);
    // $A and $E together (60000) fit one image; $O would overflow it and starts the second.
    EXPECT_EQ(sink.images[0], Join({Start("$A", 30000), Start("$E", 30000)}));
    EXPECT_EQ(sink.images[1], Start("$O", 30000));
    // Three waits come from the first image only, so the last image is not waited on.
    EXPECT_EQ(sink.waits, 3);  // only the full buffer waits for the speech to end
}

// An empty buffer holds 63 955 samples; one more needs a second image.
TEST_F(Speaking, BufferHolds63955Samples) {
    // 63000 + 955 fills the buffer exactly; 63000 + 956 is one sample too many.
    LoadWith({MakeUnit("$A", 63000), MakeUnit("$E", 955), MakeUnit("$O", 956)});
    synth.SpeakPhonetic("[a e]", false);
    ASSERT_EQ(sink.images.size(), 1u);
    EXPECT_EQ(sink.images[0].size(), 63955u);

    sink.images.clear();
    synth.SpeakPhonetic("[a o]", false);
    ASSERT_EQ(sink.images.size(), 2u);
    EXPECT_EQ(sink.images[0].size(), 63000u);
    EXPECT_EQ(sink.images[1], Start("$O", 956));
}

TEST_F(Speaking, UnitLongerThanTheBufferIsPlayedInPieces) {
    // 65535 is the largest length a 16-bit index record can hold.
    LoadWith({MakeUnit("$E", 100), MakeUnit("$A", 65535)});
    synth.SpeakPhonetic("[e a]", false);
    ASSERT_EQ(sink.images.size(), 3u);
    EXPECT_EQ(sink.images[0].size(), 100u);
    EXPECT_EQ(sink.images[1].size(), 63955u);
    // $A does not fit behind $E, so $E is played alone first; $A then fills one whole buffer, and
    // 65535 - 63955 = 1580 samples are left for the third image.
    EXPECT_EQ(sink.images[2].size(), 65535u - 63955u);
    EXPECT_EQ(Events(), "$E=100 $A=65535");
    EXPECT_EQ(Played(), Join({Start("$E", 100), Start("$A", 65535)}));
}

TEST_F(Speaking, LetterLongerThanTheBufferIsPlayedInPieces) {
    LoadWith(StandardUnits());
    const std::vector<uint8_t> long_letter = MakeUnit("x", 150000).samples;
    WriteLetter(120, long_letter);
    synth.SpeakPhonetic("[ /_x]", false);
    EXPECT_EQ(Events(), "_120=150000");
    // 150000 samples: two full images of 63955 (127910) and 22090 left over.
    EXPECT_EQ(sink.images.size(), 3u);
    EXPECT_EQ(Played(), long_letter);
}

// Strings that no translator makes must still play safely.
TEST_F(Speaking, OddStringsPlaySafely) {
    LoadWith(StandardUnits());
    for (const std::string& odd :
         {std::string("_"), std::string("[ka_"), std::string("[[[[]]]]"), std::string("///////"),
          std::string("^~^~^~"), std::string("[~w]"), std::string("[^y]"), std::string(500, 'k'),
          std::string(200, 'a') + "/" + std::string(200, '~'), std::string("[a\0e]", 5),
          std::string("\xff\x80[_\xff]"), std::string("[_") + std::string(60, '_')}) {
        synth.SpeakPhonetic(odd, false);
    }
    // Beyond playing without crashing, every reported unit name must stay within 16 characters.
    for (const UnitEvent& e : events)
        EXPECT_LE(e.name.size(), 16u) << e.name;
}

TEST_F(Speaking, NothingIsPlayedUnlessLoaded) {
    WriteDatabase(StandardUnits());
    // Speaking before Load must play nothing and report no events.
    synth.SpeakPhonetic("[ka]", false);
    ASSERT_EQ(Load(), 0);
    synth.CloseSynthesizer();
    // Closing unloads the voice, so the next call plays nothing again.
    EXPECT_FALSE(synth.Loaded());
    synth.SpeakPhonetic("[ka]", false);
    EXPECT_TRUE(sink.images.empty());
    EXPECT_EQ(Events(), "");
}

}  // namespace
}  // namespace diphone
