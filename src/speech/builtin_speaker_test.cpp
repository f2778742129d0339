// The built-in speaking path: how a text is cut into pieces (words, numbers, spelled digits and
// symbols, punctuation with its pause), the click for repeated symbols, pauses on the virtual
// clock, and a key that silences the rest of the text.
#include "speech/builtin_speaker.h"

#include <gtest/gtest.h>

#include <numeric>
#include <string>
#include <vector>

#include "speech/testing/speech_rig.h"

namespace speech {
namespace {

using testing::HeardSound;
using testing::SpeechRig;
using Labels = std::vector<std::string>;

class BuiltInTest : public ::testing::Test {
  protected:
    // The recordings are written before the rig starts.
    void SetUp() override {
        rig_.WriteRecordings();
        rig_.Start();
    }
    // The call runs inside the rig, whose virtual clock and sounds the checks then read.
    void Speak(const std::string& text) {
        rig_.Run([&] { rig_.layer.BuiltIn().SpeakBuiltIn(text); });
    }
    // Milliseconds from the end of sound `from` to the start of sound `to`.
    static uint64_t GapMs(const HeardSound& from, const HeardSound& to) {
        // Integer division drops parts of a millisecond; `to` must not start before `from` ends,
        // or the unsigned difference wraps.
        return (to.startUs - from.endUs) / 1000;
    }
    SpeechRig rig_;
};

struct PieceCase {
    const char* name;
    std::string text;
    Labels heard;
};

class Pieces : public BuiltInTest, public ::testing::WithParamInterface<PieceCase> {};

TEST_P(Pieces, AreSpokenEachInItsOwnWay) {
    Speak(GetParam().text);
    EXPECT_EQ(rig_.Labels(), GetParam().heard);
}

// 123456 has six digits and no hyphen, so it is spoken as number words rather than spelled.
const Labels kSixDigits = {"_cento", "_e",       "_vinte", "_e",       "_tres", "_mil",
                           "_e",     "_quatroc", "_e",     "_cinquen", "_e",    "_seis"};

// Digits are spelled when the run holds a hyphen or has at least seven characters: "1234567" gives
// "_49" to "_55", one per character code. In "-5" the appended blank makes the rest "-5 ", three
// characters, so the next character '5' is seen and the minus is said.
INSTANTIATE_TEST_SUITE_P(
    Numbers, Pieces,
    ::testing::Values(
        PieceCase{"LeadingZerosEachSaid", "007", {"_zero", "_zero", "_sete"}},
        PieceCase{"ZeroAlone", "0", {"_zero"}}, PieceCase{"Ten", "10", {"_dez"}},
        PieceCase{"Hundred", "100", {"_cem"}}, PieceCase{"SixDigitsAsWords", "123456", kSixDigits},
        PieceCase{
            "SevenDigitsSpelled", "1234567", {"_49", "_50", "_51", "_52", "_53", "_54", "_55"}},
        PieceCase{"HyphenatedDigitsSpelled",
                  "3333-4444",
                  {"_51", "_51", "_51", "_51", "_45", "_52", "_52", "_52", "_52"}},
        PieceCase{"HyphensBetweenDigits", "1-2-3", {"_49", "_45", "_50", "_45", "_51"}},
        PieceCase{"NumbersApart", "12 34", {"_doze", "_trinta", "_e", "_quatro"}},
        PieceCase{"MinusBeforeADigit", "-5", {"_MENOS", "_cinco"}},
        PieceCase{"NumberThenWord", "2a", {"_dois", "[a ]"}},
        // The full stop is said without a pause and the zeros after it on their own.
        PieceCase{"ThousandsPoint", "1.000", {"_um", "_46", "_zero", "_zero", "_zero"}},
        PieceCase{"Money", "R$ 5,00", {"[R]", "_36", "_cinco", "_44", "_zero", "_zero"}}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

// In "x -y" the word run "x " ends at the hyphen and the letter after it makes the hyphen skipped;
// in "x-" the rest is "- ", under three characters, so the dash takes the punctuation path. "www"
// at the end takes the appended blank into its run and is no longer exactly three letters.
INSTANTIATE_TEST_SUITE_P(
    Words, Pieces,
    ::testing::Values(
        PieceCase{"HyphenInsideAWordIsSilent", "bem-vindo", {"[bem]", "[vindo ]"}},
        PieceCase{"WordMinusNumber", "A-1", {"[A]", "_MENOS", "_um"}},
        PieceCase{"CommaAndFullStop", "Ol\xE1, mundo.", {"[Ol\xE1]", "_44", "[ mundo]", "_46"}},
        PieceCase{"DashAfterAWord", "x-", {"[x]", "_45"}},
        PieceCase{"HyphenAfterABlankIsSilentToo", "x -y", {"[x ]", "[y ]"}},
        PieceCase{"DashBeforeAWordIsSaid", ".-a", {"_46", "_45", "[a ]"}},
        PieceCase{"TabIsSilent", "a\tb", {"[a]", "[b ]"}},
        PieceCase{"WwwBetweenSymbolsSpelled", "/www.", {"_47", "_119", "_119", "_119", "_46"}},
        PieceCase{"WwwAnyCase", "/WwW/", {"_47", "_87", "_119", "_87", "_47"}},
        PieceCase{"WwwInsideAPieceTranslated", "a www b", {"[a www b ]"}},
        PieceCase{"WwwAtTheEndTakesTheBlank", "www", {"[www ]"}},
        PieceCase{"WebAddress", "http://x", {"[http]", "_58", "_47", "_47", "[x ]"}},
        PieceCase{"Colon", "a: b", {"[a]", "_58", "[ b ]"}},
        PieceCase{"Parentheses", "(x)", {"_40", "[x]", "_41"}},
        PieceCase{"OtherSymbols", "#@", {"_35", "_64"}}, PieceCase{"EmptyText", "", {}}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

// Letters never touch the symbol count, so only a different symbol resets it. Dashes are handled
// before the click turns a symbol into a blank, so each is still said.
INSTANTIATE_TEST_SUITE_P(
    Repetition, Pieces,
    ::testing::Values(PieceCase{"FifthSymbolBecomesAClick",
                                "*******",
                                {"_42", "_42", "_42", "_42", "<tick>", "<tick>", "<tick>"}},
                      // Every dash is still said, from the fifth on after a click.
                      PieceCase{"DashesAreAllSaid",
                                "------",
                                {"_45", "_45", "_45", "_45", "<tick>", "_45", "<tick>", "_45"}},
                      // Words between the symbols do not reset the count.
                      PieceCase{"FifthCommaAmongWords",
                                "a,b,c,d,e,f",
                                {"[a]", "_44", "[b]", "_44", "[c]", "_44", "[d]", "_44", "[e]",
                                 "<tick>", "[f ]"}},
                      PieceCase{"AnotherSymbolResetsTheCount",
                                "****#*",
                                {"_42", "_42", "_42", "_42", "_35", "_42"}}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

// The count lives in locals of each SpeakBuiltIn call, so four stars and then one give five "_42"
// and no click.
TEST_F(BuiltInTest, RepetitionIsCountedWithinOneTextOnly) {
    rig_.Run([&] {
        rig_.layer.BuiltIn().SpeakBuiltIn("****");
        rig_.layer.BuiltIn().SpeakBuiltIn("*");
    });
    EXPECT_EQ(rig_.Labels(), Labels(5, "_42"));
}

// The blank appended by SpeakBuiltIn becomes its own run after the final full stop.
TEST_F(BuiltInTest, WordsGoToTheTranslatorAsWholeRunsWithTheirBlanks) {
    Speak("Ol\xE1, mundo.");
    EXPECT_EQ(rig_.voice.translated, (Labels{"Ol\xE1", " mundo", " "}));
    EXPECT_FALSE(rig_.voice.spelledPunctuation);
}

// With the rig's default lengths: no pause after the word, 150 ms after the comma, 250 ms after
// the full stop.
TEST_F(BuiltInTest, PunctuationPausesLastTheirConfiguredLengths) {
    Speak("Ol\xE1, mundo.");
    const auto heard = rig_.Heard();
    ASSERT_EQ(heard.size(), 4u);
    EXPECT_EQ(GapMs(heard[0], heard[1]), 0u);
    EXPECT_EQ(GapMs(heard[1], heard[2]), 150u);
    EXPECT_EQ(rig_.vb.NowUs() - heard[3].endUs, 250000u);  // the full stop ends the text
}

struct PauseCase {
    const char* name;
    std::string text;
    std::vector<uint64_t> gapsMs;  // between the sounds heard, and from the last to the end
};

class Pauses : public BuiltInTest, public ::testing::WithParamInterface<PauseCase> {};

TEST_P(Pauses, FollowTheMarkAndWhatComesAfterIt) {
    SpeechState& state = rig_.layer.State();
    state.pauseFullStop = 400;
    state.pauseComma = 120;  // whole steps of 50 ms: 100
    state.pauseColon = 300;
    Speak(GetParam().text);
    const auto heard = rig_.Heard();
    std::vector<uint64_t> gaps;
    for (size_t i = 1; i < heard.size(); ++i)
        gaps.push_back(GapMs(heard[i - 1], heard[i]));
    if (!heard.empty()) gaps.push_back((rig_.vb.NowUs() - heard.back().endUs) / 1000);
    EXPECT_EQ(gaps, GetParam().gapsMs);
}

// A comma or full stop pauses only before a blank, a colon or parenthesis always. In "--" the
// first dash has a dash after it, so only the second pauses. The fifth comma becomes a click
// treated as a blank, so it has no pause.
INSTANTIATE_TEST_SUITE_P(Cases, Pauses,
                         ::testing::Values(PauseCase{"CommaBeforeABlank", "a, b", {0, 100, 0}},
                                           PauseCase{"CommaInsideANumber", "a,b", {0, 0, 0}},
                                           PauseCase{"FullStopBeforeABlank", "a. b", {0, 400, 0}},
                                           PauseCase{"FullStopInsideAWord", "a.b", {0, 0, 0}},
                                           PauseCase{"ColonAlways", "a:b", {0, 300, 0}},
                                           PauseCase{"Parentheses", "(x)", {300, 0, 300}},
                                           PauseCase{"Semicolon", "a;", {0, 300}},
                                           PauseCase{"DashBeforeABlank", "a - b", {0, 100, 0}},
                                           PauseCase{"DashesOnlyTheLastPauses", "--", {0, 100}},
                                           PauseCase{"ClickedCommaHasNoPause",
                                                     "a, a, a, a, a, a",
                                                     {0, 100, 0, 100, 0, 100, 0, 100, 0, 0, 0}}),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

// 149 ms is two whole steps, 100 ms; 49 ms and any negative length give no step at all.
TEST_F(BuiltInTest, PauseWaitsWholeStepsOf50Ms) {
    const std::pair<int, uint64_t> cases[] = {{250, 250}, {149, 100}, {50, 50},
                                              {49, 0},    {0, 0},     {-100, 0}};
    for (const auto& [ms, waited] : cases) {
        SCOPED_TRACE(ms);
        const uint64_t before = rig_.NowMs();
        rig_.Run([&] { rig_.layer.BuiltIn().Pause(ms); });
        EXPECT_EQ(rig_.NowMs() - before, waited);
    }
}

// With the key typed at 0 ms, Pause skips each delay, PunctuationPause returns at once and
// SpeakBuiltIn stops before its first piece; nothing reads the key, so it stays queued.
TEST_F(BuiltInTest, WaitingKeySkipsPausesAndMarks) {
    rig_.vb.Script().AtMs(0).Type("k");
    rig_.Run([&] {
        rig_.layer.BuiltIn().Pause(1000);
        rig_.layer.BuiltIn().PunctuationPause(". x");
        rig_.layer.BuiltIn().SpeakBuiltIn("uma frase, 123.");
    });
    EXPECT_EQ(rig_.NowMs(), 0u);
    EXPECT_TRUE(rig_.Heard().empty());
    EXPECT_TRUE(rig_.voice.translated.empty());
    EXPECT_TRUE(rig_.layer.State().stopRequested);
    EXPECT_EQ(rig_.QueuedKeys(), std::vector<uint8_t>{'k'});
}

// The key comes 20 ms into "[um]": the sound is cut, the comma's pause returns at once, and the
// next loop check stops the text.
TEST_F(BuiltInTest, KeyDuringAPieceSilencesTheRestAndStaysQueued) {
    rig_.vb.Script().AfterSoundMs(20).Type("k");
    Speak("um, dois, 345 tres.");
    const auto heard = rig_.Heard();
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0].label, "[um]");
    EXPECT_TRUE(heard[0].cut);
    EXPECT_EQ(rig_.voice.translated, Labels{"um"});
    EXPECT_EQ(rig_.NowMs(), 20u);
    EXPECT_EQ(rig_.QueuedKeys(), std::vector<uint8_t>{'k'});
}

// The key at 100 ms ends the comma's pause at its next 50 ms step, and the loop then stops the
// text.
TEST_F(BuiltInTest, KeyDuringAPauseEndsItAndTheText) {
    rig_.vb.Script().AtMs(100).Type("k");
    Speak("um, dois.");
    EXPECT_EQ(rig_.Labels(), (Labels{"[um]", "_44"}));
    EXPECT_LT(rig_.NowMs(), 150u);  // the comma's pause would have lasted until 213 ms
    EXPECT_EQ(rig_.QueuedKeys(), std::vector<uint8_t>{'k'});
}

// The letters and the appended blank make one 2501-character run with no blank in its first 999,
// so it is cut at 999, 999 and 503. For the words the last blank before index 999 is at 991, so
// each later piece begins with that blank.
TEST_F(BuiltInTest, LongRunIsTranslatedInPiecesWithNothingLost) {
    std::string words;
    while (words.size() < 2500)
        words += "palavra ";
    const std::string letters(2500, 'a');
    for (const std::string& text : {words, letters}) {
        rig_.voice.translated.clear();
        rig_.voice.spoken.clear();
        Speak(text);
        const Labels& pieces = rig_.voice.translated;
        ASSERT_GE(pieces.size(), 3u);
        ASSERT_EQ(rig_.voice.spoken.size(), pieces.size());
        for (size_t i = 0; i < pieces.size(); ++i)
            EXPECT_EQ(rig_.voice.spoken[i], "[" + pieces[i] + "]");
        for (const std::string& piece : pieces) {
            EXPECT_FALSE(piece.empty());
            EXPECT_LE(piece.size(), 999u);
        }
        // SpeakBuiltIn appends one blank, so the pieces together equal the text plus one blank.
        EXPECT_EQ(std::accumulate(pieces.begin(), pieces.end(), std::string()), text + " ");
    }
    // Words are not split between pieces.
    rig_.voice.translated.clear();
    Speak(words);
    // The first non-blank character of each piece is the start of a whole "palavra".
    for (const std::string& piece : rig_.voice.translated)
        EXPECT_EQ(piece.find("palavra"), piece.find_first_not_of(' ')) << piece.substr(0, 20);
}

}  // namespace
}  // namespace speech
