// The rule translator: normalisation, words, exceptions, stress, spelled words, and every
// context character of the rules on both sides.
#include "diphone/translator.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "platform/testing/case_name.h"
#include "platform/testing/scratch_folder.h"

namespace diphone {
namespace {

using platform::testing::CaseName;
using platform::testing::ScratchFolder;

// `rules` first, then "(X)=x" for every letter X that `rules` has no list for, so that the
// outputs are lower case and the stress mark shows.
std::string WithLetterRules(const std::string& rules) {
    // Each rule line's key is the character right after its first '('; only a '(' that comes
    // before that line's newline counts, and a '(' that is the last character of the text is
    // ignored.
    std::set<char> keys;
    size_t line_start = 0;
    while (line_start < rules.size()) {
        const size_t open = rules.find('(', line_start);
        const size_t end = rules.find('\n', line_start);
        if (open != std::string::npos && open < end && open + 1 < rules.size()) {
            keys.insert(rules[open + 1]);
        }
        // When the last line has no newline, end is npos, so line_start jumps to the end and the
        // loop stops.
        line_start = end == std::string::npos ? rules.size() : end + 1;
    }
    std::string file = rules;
    // c + 32 is the ASCII lower case of c. For example, rules "(B)=1\n(B)=b\n" give keys {B}, so
    // 25 lines from "(A)=a" to "(Z)=z" are appended, skipping B. Every output is then lower case,
    // and an upper-case vowel can only be the stress mark.
    for (char c = 'A'; c <= 'Z'; ++c) {
        if (keys.count(c) == 0) {
            file += std::string("(") + c + ")=" + static_cast<char>(c + 32) + "\n";
        }
    }
    return file;
}

// Writes both files into a scratch folder, loads them into its own tables, and translates each
// text against those tables.
class Translator {
  public:
    Translator(const std::string& rules, const std::string& exceptions) {
        // EXPECT rather than ASSERT, so a failed load is recorded but construction still finishes;
        // the case then also fails on its output.
        EXPECT_TRUE(tables_.LoadTranslatorRules(folder_.Write("regras.rgr", rules)));
        EXPECT_TRUE(tables_.LoadTranslatorExceptions(folder_.Write("portug.exc", exceptions)));
    }
    // TranslateText keeps no state between calls, so one Translator can translate several texts in
    // a row, as the TEST cases below do.
    std::string operator()(std::string_view text) const { return TranslateText(tables_, text); }

  private:
    ScratchFolder folder_;
    RuleTables tables_;
};

// Normalisation --------------------------------------------------------------------------

std::string ControlMarks(int count) {
    // The expected normal form of `count` characters that each become a control mark: space, code
    // 1, space. For 2 that is " \x01  \x01 ".
    std::string marks;
    for (int i = 0; i < count; ++i)
        marks += " \x01 ";
    return marks;
}

struct NormalCase {
    const char* name;
    std::string text;
    std::string normal;
};

class Normalisation : public ::testing::TestWithParam<NormalCase> {};

TEST_P(Normalisation, RewritesTheText) {
    EXPECT_EQ(NormalizeText(GetParam().text), GetParam().normal);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Normalisation,
    ::testing::Values(NormalCase{"AsciiKept", "Casa 12-b? {~}\x7f", "Casa 12-b? {~}\x7f"},
                      NormalCase{"WAndYBesideLetters", "whisky Wa aY", "uhiski ua ai"},
                      NormalCase{"LoneWAndYKept", "w y W Y w.", "w y W Y w."},
                      NormalCase{"ApostropheAfterD", "d'agua D'x o'clock", "dagua Dx o'clock"},
                      NormalCase{"ControlCharacters", "a\nb\t\x1f", "a \x01 b \x01  \x01 "},
                      NormalCase{"TildeAndCedilla", "C\xe3o \xe7\xc7", "Ca~o ssss"},
                      NormalCase{"AccentedVowels", "\xe1\xe0\xe2\xe9\xea\xed\xf3\xf4\xf5\xfa\xfc",
                                 "a'a`a^e'e^i'o'o^o~u'u"},
                      NormalCase{"DiaeresisMarks", "\xeb\xef\x81", "e\"i\"u\""},
                      NormalCase{"OldCodePageLetters", "\x87\x80\xa0\x82\xa4\x94", "ssssa'e'nho~"},
                      NormalCase{"QuirkyLetters", "\xe4\xf6\xc5\xc6\x98", "a~o`aaey-"},
                      NormalCase{"Signs", "\x92\xd7\xd8\xbf\xa8\xad\xae",
                                 "-x0?"
                                 "?!\""},
                      NormalCase{"KeptHighCodes", "\xa7\xab\xbb", "\xa7\xaa\xba"},
                      NormalCase{"EmptyCodes", "\x9b\xa9\xb0\xd0\xdd\xf0\xff", ControlMarks(7)}),
    CaseName<NormalCase>);

// Words, stress, spelling, exceptions ----------------------------------------------------

struct TextCase {
    const char* name;
    std::string text;
    std::string phonetic;
};

// Every case uses only the letter rules, so each position outputs its own letter in lower case.
// The upper-case vowels show which vowel the translator stressed.
class LetterRules : public ::testing::TestWithParam<TextCase> {};

// The text after '|' is not part of the replacement (casa gives kAza). The "brr" line has no '=',
// and the Exceptions cases show that it never matches.
const char kExceptions[] =
    "casa=kAza|the stress is in the replacement\n"
    "tres=trEs\n"
    "bom=bOw\n"
    "brr\n";

TEST_P(LetterRules, Translates) {
    const Translator translate(WithLetterRules(""), kExceptions);
    EXPECT_EQ(translate(GetParam().text), GetParam().phonetic);
}

// ExplicitAccentKeepsNoMark shows that an accent mark from normalisation is spelled as its own "
// /_'" and leaves the word with no upper-case vowel. The strings holding \x81 and \xe7 are split
// because a following 'e' or 'a' would otherwise be read as part of the hex escape.
INSTANTIATE_TEST_SUITE_P(
    Stress, LetterRules,
    ::testing::Values(
        TextCase{"Papel", "papel", "[p/a/p/E/l]"}, TextCase{"Feliz", "feliz", "[f/e/l/I/z]"},
        TextCase{"Cama", "cama", "[c/A/m/a]"}, TextCase{"Camas", "camas", "[c/A/m/a/s]"},
        TextCase{"Aqui", "aqui", "[a/q/u/I]"}, TextCase{"Tatu", "tatu", "[t/a/t/U]"},
        TextCase{"Pai", "pai", "[p/A/i]"}, TextCase{"Mais", "mais", "[m/A/i/s]"},
        TextCase{"Rainha", "rainha", "[r/a/I/n/h/a]"}, TextCase{"ElaKeepsNoMark", "ela", "[e/l/a]"},
        TextCase{"OneVowelEndingInL", "sol", "[s/O/l]"},
        TextCase{"OneVowelOtherwiseNoMark", "mar", "[m/a/r]"},
        TextCase{"FinalMBeforeO", "batom", "[b/a/t/O/m]"},
        TextCase{"FinalMBeforeE", "homem", "[h/O/m/e/m]"},
        TextCase{"FinalMBeforeI", "jardim", "[j/a/r/d/I/m]"},
        TextCase{"FinalSBeforeI", "lapis", "[l/a/p/I/s]"},
        TextCase{"HighVowelAfterGu", "alegui", "[a/l/e/g/u/I]"},
        TextCase{"HiatusAfterConsonant", "saudita", "[s/a/u/d/I/t/a]"},
        TextCase{"HiatusAfterGu", "aguia", "[a/g/u/I/a]"},
        TextCase{"HiatusBeforeRr", "cairro", "[c/a/I/r/r/o]"},
        TextCase{"HiatusBeforeConsonantGroup", "saindo", "[s/a/I/n/d/o]"},
        TextCase{"HiatusOpen", "saira", "[s/A/i/r/a]"},
        TextCase{"HiatusAtTheEnd", "caio", "[c/A/i/o]"},
        TextCase{"DecisionAtFirstLetterIgnored", "aia", "[a/i/a]"},
        TextCase{"ExplicitAccentKeepsNoMark", "caf\xe9s", "[c/a/f/e/ /_'/s]"},
        TextCase{"DiaeresisStillMarked",
                 "ag\x81"
                 "e",
                 "[a/g/U/ /_\"/e]"},
        TextCase{"UmlautUIsPlainU",
                 "ag\xfc"
                 "e",
                 "[a/g/U/e]"},
        TextCase{"ApostropheCountsAsAccent", "o'clock", "[o/ /_'/c/l/o/c/k]"},
        TextCase{"UpperCaseInputLowered", "PAPEL", "[p/a/p/E/l]"}),
    CaseName<TextCase>);

// Normalisation runs first, so whisky, d'agua and cedilla arrive rewritten. A vowel-less word, a
// sign or a digit becomes one spelled group per character. In LineFeedSpelled, the spaces around
// code 1 end the words on either side, and code 1 itself is spelled as a word.
INSTANTIATE_TEST_SUITE_P(
    Words, LetterRules,
    ::testing::Values(TextCase{"Empty", "", ""}, TextCase{"Blank", "    ", ""},
                      TextCase{"TwoWords", "  ela  sol ", "[e/l/a][s/O/l]"},
                      TextCase{"TrailingComma", "ela,", "[e/l/a][ /_,]"},
                      TextCase{"NoVowelsSpelled", "br", "[ /_b][ /_r]"},
                      TextCase{"UpperConsonantsSpelled", "BR", "[ /_b][ /_r]"},
                      TextCase{"SeparatorsSpelled", "ela!?", "[e/l/a][ /_!][ /_?]"},
                      TextCase{"LineFeedSpelled", "ela\nsol", "[e/l/a][ /_\x01][s/O/l]"},
                      TextCase{"DigitsAreWordsByRule", "12", "[ /_1][ /_2]"},
                      TextCase{"HyphenSplits", "guarda-chuva", "[g/u/A/r/d/a][ /_-][c/h/U/v/a]"},
                      TextCase{"WhiskyNormalised", "whisky", "[u/h/i/s/k/I]"},
                      TextCase{"DropsApostropheAfterD", "d'agua", "[d/a/g/U/a]"},
                      TextCase{"CedillaIsSs",
                               "ca\xe7"
                               "a",
                               "[c/A/s/s/a]"},
                      TextCase{"TildeInsideWord", "C\xe3o", "[c/a/ /_~/o]"}),
    CaseName<TextCase>);

// PeelsS, PeelsM and PeelsSeveral show that trailing s and m letters are removed until the rest is
// an exception word. The peeled letters are then translated after the replacement. A word found
// whole (tres) is not peeled. In PeelsDownToNothing, no exception is found and the vowel-less word
// is spelled.
INSTANTIATE_TEST_SUITE_P(
    Exceptions, LetterRules,
    ::testing::Values(TextCase{"WholeWord", "casa", "[k/A/z/a]"},
                      TextCase{"PeelsS", "casas", "[k/A/z/a/s]"},
                      TextCase{"PeelsM", "casam", "[k/A/z/a/m]"},
                      TextCase{"PeelsSeveral", "casasm", "[k/A/z/a/s/m]"},
                      TextCase{"WordEndingInSFoundWhole", "tres", "[t/r/E/s]"},
                      TextCase{"MatchedBeforeLowering", "Casa", "[k/A/z/a]"},
                      TextCase{"NotFoundUnchanged", "cas", "[c/a/s]"},
                      TextCase{"PeelsDownToNothing", "mss", "[ /_m][ /_s][ /_s]"},
                      // The vowel count is that of the word as read: one vowel, no mark.
                      TextCase{"StressFromReplacementOnly", "bom", "[b/O/w]"},
                      TextCase{"EntryWithoutEqualsNeverMatches", "brr", "[ /_b][ /_r][ /_r]"}),
    CaseName<TextCase>);

// With no rules at all, every letter takes the default spelled output with its upper-case letter.
// A word with a vowel still stays one group, joined with "/". Byte \xa7, which normalisation
// keeps, is spelled the same way.
TEST(TranslatorTest, EmptyRuleFileGivesDefaultOutputs) {
    const Translator translate("", "");
    EXPECT_EQ(translate("casa"), "[ /_C/ /_A/ /_S/ /_A]");
    EXPECT_EQ(translate("\xa7"), "[ /_\xa7]");
}

// Only the first vowel of the stressed position's output is upper-cased: "ya" becomes "yA". An
// output with no vowel, like "xy" here, where y counts as no vowel, gets no mark.
TEST(TranslatorTest, StressedVowelUpperCasesTheFirstVowelOfTheOutput) {
    const Translator translate(WithLetterRules("(A)=ya\n(E)=\n(O)=xy\n"), "");
    EXPECT_EQ(translate("cama"), "[c/yA/m/ya]");
    EXPECT_EQ(translate("pele"), "[p//l/]");      // an empty output stays empty
    EXPECT_EQ(translate("bolo"), "[b/xy/l/xy]");  // no vowel in the output: nothing to mark
}

// The group of a run of n letters a: the second-last one is stressed.
std::string RunOfA(int n) {
    std::string group = "[";
    for (int i = 0; i < n - 2; ++i)
        group += "a/";
    return group + "A/a]";
}

// 300 letters give a first word of 256 and a second of 44, each stressed on its own second-last a.
// After 256 spelled b's, the remaining "'c" stays together as one group "[ /_'/c]".
TEST(TranslatorTest, LongestRunIsCutAt256AndGoesOnAsTheNextWord) {
    const Translator translate(WithLetterRules(""), "");
    EXPECT_EQ(translate(std::string(256, 'a')), RunOfA(256));
    EXPECT_EQ(translate(std::string(300, 'a')), RunOfA(256) + RunOfA(44));
    // The rest keeps its accent mark at the front instead of splitting off.
    std::string spelled;
    for (int i = 0; i < 256; ++i)
        spelled += "[ /_b]";
    EXPECT_EQ(translate(std::string(256, 'b') + "'c"), spelled + "[ /_'/c]");
}

// Rules and their contexts ---------------------------------------------------------------

struct RuleCase {
    const char* name;
    std::string rules;
    std::string text;
    std::string phonetic;
};

class ContextRules : public ::testing::TestWithParam<RuleCase> {};

// Each case pairs a context rule that outputs 1 with the fallback (B)=b. So "1" in the result
// shows that the context held and the rule listed first was tried first.
TEST_P(ContextRules, ChoosesTheFirstRuleThatHolds) {
    const Translator translate(WithLetterRules(GetParam().rules), "");
    EXPECT_EQ(translate(GetParam().text), GetParam().phonetic);
}

// On the left: # needs one or more vowels before the match and fails at the word start. % needs
// the word start. ] takes a or o, together with a following accent mark (a'b moves past two
// characters, then % checks what lies before). _ takes a vowel or the word start. | holds for s
// and n but not l. A plain letter must match, and the stressed a of "cama" still matches A. + is
// just a letter here.
INSTANTIATE_TEST_SUITE_P(
    Left, ContextRules,
    ::testing::Values(RuleCase{"VowelRunHolds", "#(B)=1\n(B)=b\n", "ab", "[a/1]"},
                      RuleCase{"VowelRunFails", "#(B)=1\n(B)=b\n", "cbe", "[c/b/e]"},
                      RuleCase{"VowelRunFailsOnBoundary", "#(B)=1\n(B)=b\n", "ba", "[b/a]"},
                      RuleCase{"VowelRunPassesAccents", "C#(B)=1\n(B)=b\n", "ca'eb",
                               "[c/a/ /_'/e/1]"},
                      RuleCase{"BoundaryHolds", "%(B)=1\n(B)=b\n", "ba", "[1/a]"},
                      RuleCase{"BoundaryFails", "%(B)=1\n(B)=b\n", "aba", "[a/b/a]"},
                      RuleCase{"AOHolds", "](B)=1\n(B)=b\n", "ob", "[o/1]"},
                      RuleCase{"AOFails", "](B)=1\n(B)=b\n", "eb", "[e/b]"},
                      RuleCase{"AOWithMarkMovesTwo", "%](B)=1\n(B)=b\n", "a'b", "[a/ /_'/1]"},
                      RuleCase{"AOWithMarkThenLetter", "%](B)=1\n(B)=b\n", "ca'b", "[c/a/ /_'/b]"},
                      RuleCase{"AOFailsOnBoundary", "](B)=1\n(B)=b\n", "ba", "[b/a]"},
                      RuleCase{"VowelHolds", "_(B)=1\n(B)=b\n", "eb", "[e/1]"},
                      RuleCase{"VowelHoldsOnBoundary", "_(B)=1\n(B)=b\n", "ba", "[1/a]"},
                      RuleCase{"VowelFails", "_(B)=1\n(B)=b\n", "cba", "[c/b/a]"},
                      RuleCase{"VowelWithMarkMovesTwo", "C_(B)=1\n(B)=b\n", "ce^b", "[c/e/ /_^/1]"},
                      RuleCase{"NrsHolds", "|(B)=1\n(B)=b\n", "asba", "[a/s/1/a]"},
                      RuleCase{"NrsFails", "|(B)=1\n(B)=b\n", "alba", "[a/l/b/a]"},
                      RuleCase{"NrsMovesOne", "A|(B)=1\n(B)=b\n", "anba", "[a/n/1/a]"},
                      RuleCase{"LetterHolds", "EL(B)=1\n(B)=b\n", "elb", "[e/l/1]"},
                      RuleCase{"LetterFails", "EL(B)=1\n(B)=b\n", "alb", "[a/l/b]"},
                      RuleCase{"StressedLetterCompared", "A(M)=1\n(M)=m\n", "cama", "[c/A/1/a]"},
                      RuleCase{"RightOnlyClassIsALetterOnLeft", "+(B)=1\n(B)=b\n", "eb", "[e/b]"}),
    CaseName<RuleCase>);

// On the right: # passes a run of vowels, so in "baec" the C is checked after "ae". & holds for l
// but not t, and moves one character. * holds for t but not r, l or the word end, and does not
// move, so T checks that same t. + holds for e or i and moves one, or two with an accent mark
// after. [ holds for a non-h consonant or the word end, and does not move. \% allows an s before
// the word end. A plain letter fails at the word end. | is just a letter here.
INSTANTIATE_TEST_SUITE_P(
    Right, ContextRules,
    ::testing::Values(RuleCase{"VowelRunHolds", "(B)#=1\n(B)=b\n", "ba", "[1/a]"},
                      RuleCase{"VowelRunFails", "(B)#=1\n(B)=b\n", "abc", "[a/b/c]"},
                      RuleCase{"VowelRunMoves", "(B)#C=1\n(B)=b\n", "baec", "[1/A/e/c]"},
                      RuleCase{"BoundaryHolds", "(B)%=1\n(B)=b\n", "ab", "[a/1]"},
                      RuleCase{"BoundaryFails", "(B)%=1\n(B)=b\n", "aba", "[a/b/a]"},
                      RuleCase{"LmnrzHolds", "(B)&=1\n(B)=b\n", "abla", "[a/1/l/a]"},
                      RuleCase{"LmnrzFails", "(B)&=1\n(B)=b\n", "abta", "[a/b/t/a]"},
                      RuleCase{"LmnrzMovesOne", "(B)&%=1\n(B)=b\n", "abr", "[a/1/r]"},
                      RuleCase{"ConsonantHolds", "(B)*=1\n(B)=b\n", "abt", "[a/1/t]"},
                      RuleCase{"ConsonantNotR", "(B)*=1\n(B)=b\n", "abr", "[a/b/r]"},
                      RuleCase{"ConsonantNotL", "(B)*=1\n(B)=b\n", "abl", "[a/b/l]"},
                      RuleCase{"ConsonantDoesNotMove", "(B)*T=1\n(B)=b\n", "abt", "[a/1/t]"},
                      RuleCase{"ConsonantFailsOnBoundary", "(B)*=1\n(B)=b\n", "ab", "[a/b]"},
                      RuleCase{"EIHolds", "(B)+=1\n(B)=b\n", "abe", "[a/1/e]"},
                      RuleCase{"EIHoldsStressed", "(B)+=1\n(B)=b\n", "abi", "[a/1/I]"},
                      RuleCase{"EIFails", "(B)+=1\n(B)=b\n", "abo", "[a/b/o]"},
                      RuleCase{"EIMovesOne", "(B)+%=1\n(B)=b\n", "abes", "[a/b/e/s]"},
                      RuleCase{"EIWithMarkMovesTwo", "(B)+%=1\n(B)=b\n", "abe'", "[a/1/e/ /_']"},
                      RuleCase{"NotHHolds", "(B)[=1\n(B)=b\n", "abt", "[a/1/t]"},
                      RuleCase{"NotHHoldsOnBoundary", "(B)[=1\n(B)=b\n", "ab", "[a/1]"},
                      RuleCase{"NotHFailsOnH", "(B)[=1\n(B)=b\n", "abh", "[a/b/h]"},
                      RuleCase{"NotHFailsOnVowel", "(B)[=1\n(B)=b\n", "aba", "[a/b/a]"},
                      RuleCase{"NotHDoesNotMove", "(B)[T=1\n(B)=b\n", "abt", "[a/1/t]"},
                      RuleCase{"OptionalSPassed", "(B)\\%=1\n(B)=b\n", "abs", "[a/1/s]"},
                      RuleCase{"OptionalSAbsent", "(B)\\%=1\n(B)=b\n", "ab", "[a/1]"},
                      RuleCase{"OptionalSThenOther", "(B)\\%=1\n(B)=b\n", "abt", "[a/b/t]"},
                      RuleCase{"LetterHolds", "(B)A=1\n(B)=b\n", "ba", "[1/a]"},
                      RuleCase{"LetterFailsOnBoundary", "(B)A=1\n(B)=b\n", "ab", "[a/b]"},
                      RuleCase{"LeftOnlyClassIsALetterOnRight", "(B)|=1\n(B)=b\n", "abs",
                               "[a/b/s]"}),
    CaseName<RuleCase>);

// The match text is consumed whole, so "(QU)" makes q and u one position with output k. The match
// cannot run past the end of the word. In RuleInOtherKeysList, the Q rule's right context A fails
// on "aqi".
INSTANTIATE_TEST_SUITE_P(
    Matching, ContextRules,
    ::testing::Values(RuleCase{"LongMatchAdvances", "(QU)+=k\n(Q)=q\n", "aqui", "[a/k/I]"},
                      RuleCase{"MatchMustFitInWord", "(QU)=k\n(Q)=q\n", "aq", "[a/q]"},
                      RuleCase{"FirstRuleWins", "(B)=1\n(B)=2\n", "ba", "[1/a]"},
                      RuleCase{"BothContexts", "A(B)A=1\n(B)=b\n", "abab", "[a/1/a/b]"},
                      // The third rule sits in the R list, so Q falls back to its default output.
                      RuleCase{"RuleInOtherKeysList", "(Q)A=k\n(R)=r\n(Q)=q\n", "aqi",
                               "[a/ /_Q/I]"}),
    CaseName<RuleCase>);

}  // namespace
}  // namespace diphone
