// Loading the rule and exception files: splitting, capacities, list linking, the exception
// line limit, sorting and bisection.
#include "diphone/rule_tables.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/testing/case_name.h"
#include "platform/testing/scratch_folder.h"

namespace diphone {
namespace {

using platform::testing::CaseName;
using platform::testing::ScratchFolder;

// A list as "left(match)right=output" lines, in order.
std::vector<std::string> Dump(const RuleTables& tables, unsigned char key) {
    // Each rule is printed with all three separators even when its source line lacked some, so a
    // missing separator shows up as an empty part (for example "(A)BC|x" comes back as
    // "(A)BC|x="). The walk follows the next pointers from List(key), so it shows the rules as
    // they were linked, not as they were keyed.
    std::vector<std::string> lines;
    for (const Rule* r = tables.List(key); r != nullptr; r = r->next) {
        lines.push_back(r->left + "(" + r->match + ")" + r->right + "=" + r->output);
    }
    return lines;
}

// `file` is written whole as regras.rgr, `key` picks the list to dump, and `list` is the expected
// dump in link order.
struct RuleCase {
    const char* name;
    std::string file;
    unsigned char key;
    std::vector<std::string> list;
};

class RuleLoading : public ::testing::TestWithParam<RuleCase> {};

TEST_P(RuleLoading, BuildsTheListOfTheKey) {
    const RuleCase& c = GetParam();
    // A fresh folder and fresh tables for each case, so no rules carry over from another case.
    ScratchFolder folder;
    RuleTables tables;
    ASSERT_TRUE(tables.LoadTranslatorRules(folder.Write("regras.rgr", c.file)));
    EXPECT_EQ(Dump(tables, c.key), c.list);
}

// Worked example for the returning-key cases: after "(Q)=k" and "(R)=r", the third rule has key Q,
// whose head is already set, so it is linked after the previous rule, "(R)=r". R's list then holds
// two rules and Q's list still holds only "(Q)=k".
INSTANTIATE_TEST_SUITE_P(
    Lines, RuleLoading,
    ::testing::Values(
        RuleCase{"AllFourParts", "A(B)C=xyz|note\n", 'B', {"A(B)C=xyz"}},
        RuleCase{"LeftKeepsFive", "ABCDEFG(H)=x\n", 'H', {"ABCDE(H)=x"}},
        RuleCase{"MatchAndRightKeepFive", "(HIJKLMN)OPQRSTU=x\n", 'H', {"(HIJKL)OPQRS=x"}},
        RuleCase{"OutputKeepsEleven", "(A)=abcdefghijklmn\n", 'A', {"(A)=abcdefghijk"}},
        RuleCase{"NoBarOutputToEnd", "(A)=a b c\n", 'A', {"(A)=a b c"}},
        RuleCase{"SpacesAreOrdinary", " (A) = a |x\n", 'A', {" (A) = a "}},
        RuleCase{"NoEqualsRightToEnd", "(A)BC|x\n", 'A', {"(A)BC|x="}},
        RuleCase{"NoCloseMatchToEnd", "#(AB=x\n", 'A', {"#(AB=x)="}},
        RuleCase{"BarBeforeEqualsBelongsToRight", "(A)|=x|y\n", 'A', {"(A)|=x"}},
        RuleCase{"CarriageReturnIsLineEnd", "(A)=a\r\n(A)=b\r\n", 'A', {"(A)=a", "(A)=b"}},
        RuleCase{"FileOrderWithinKey", "(A)#=1\n(AB)=2\n(A)=3", 'A', {"(A)#=1", "(AB)=2", "(A)=3"}},
        RuleCase{"BlankAndCommentLinesSkipped", "\ncomment only\n(A)=a\n   \n", 'A', {"(A)=a"}},
        RuleCase{"SpaceIsAKey", "( )=pausa\n", ' ', {"( )=pausa"}},
        RuleCase{"UnderscoreIsTheLastKey", "(_)=u\n", '_', {"(_)=u"}},
        // A line that is not loaded does not break its neighbours' list either.
        RuleCase{"LowerCaseKeyNotLoaded", "(A)=a\n(a)=x\n(A)=b\n", 'A', {"(A)=a", "(A)=b"}},
        RuleCase{"GraveKeyNotLoaded", "(A)=a\n(`)=x\n(A)=b\n", 'A', {"(A)=a", "(A)=b"}},
        RuleCase{"HighKeyNotLoaded", "(A)=a\n(\xc1)=x\n(A)=b\n", 'A', {"(A)=a", "(A)=b"}},
        RuleCase{"EmptyMatchNotLoaded", "(A)=a\nA()B=x\n(A)=b\n", 'A', {"(A)=a", "(A)=b"}},
        // A rule coming back to its key after another key's rules joins that other list.
        RuleCase{"ReturningKeyJoinsOtherList", "(Q)=k\n(R)=r\n(Q)U=k\n", 'R', {"(R)=r", "(Q)U=k"}},
        RuleCase{"ReturningKeyLeavesOwnList", "(Q)=k\n(R)=r\n(Q)U=k\n", 'Q', {"(Q)=k"}}),
    CaseName<RuleCase>);

// The rule loader clears the exceptions as well as the lists before it tries to open the file, so
// a failed open still leaves both empty.
TEST(RuleTablesTest, MissingRuleFileEmptiesListsAndExceptions) {
    ScratchFolder folder;
    RuleTables tables;
    ASSERT_TRUE(tables.LoadTranslatorRules(folder.Write("regras.rgr", "(A)=a\n")));
    ASSERT_TRUE(tables.LoadTranslatorExceptions(folder.Write("portug.exc", "casa=kAza\n")));
    EXPECT_FALSE(tables.LoadTranslatorRules(folder.Path() + "/nada.rgr"));
    EXPECT_EQ(tables.List('A'), nullptr);
    EXPECT_TRUE(tables.Exceptions().empty());
}

TEST(RuleTablesTest, FreeEmptiesEveryList) {
    ScratchFolder folder;
    RuleTables tables;
    ASSERT_TRUE(tables.LoadTranslatorRules(folder.Write("regras.rgr", "(A)=a\n(B)=b\n")));
    tables.FreeTranslatorRules();
    EXPECT_EQ(tables.List('A'), nullptr);
    EXPECT_EQ(tables.List('B'), nullptr);
}

// The keys 31 and 96 lie just outside 32..95, and 255 is a high byte. List checks the range before
// indexing heads_.
TEST(RuleTablesTest, KeysOutsideTheTableHaveNoList) {
    RuleTables tables;
    EXPECT_EQ(tables.List(31), nullptr);
    EXPECT_EQ(tables.List(96), nullptr);
    EXPECT_EQ(tables.List(255), nullptr);
}

// Exceptions -----------------------------------------------------------------------------

struct ExceptionCase {
    const char* name;
    std::string file;
    std::string word;
    const char* replacement;  // nullptr: not found
};

class ExceptionLoading : public ::testing::TestWithParam<ExceptionCase> {};

// A null `replacement` in the case means the lookup must miss; otherwise the found text must equal
// it.
TEST_P(ExceptionLoading, FindsTheReplacement) {
    const ExceptionCase& c = GetParam();
    ScratchFolder folder;
    RuleTables tables;
    ASSERT_TRUE(tables.LoadTranslatorExceptions(folder.Write("portug.exc", c.file)));
    const std::string* found = tables.FindException(c.word);
    if (c.replacement == nullptr) {
        EXPECT_EQ(found, nullptr);
    } else {
        ASSERT_NE(found, nullptr);
        EXPECT_EQ(*found, c.replacement);
    }
}

// Worked example for the length limit: this word plus "=abcdefgh" is 259 characters, and the cut
// to 255 keeps the 250 letters, the "=" and only "abcd".
const std::string kLongWord(250, 'w');

// "abc" without "=" is stored as "abc|" with an empty replacement. A lookup of "abc" therefore
// misses, while "abc|" finds "".
INSTANTIATE_TEST_SUITE_P(
    Lines, ExceptionLoading,
    ::testing::Values(
        ExceptionCase{"WordAndReplacement", "casa=kaza|note\n", "casa", "kaza"},
        ExceptionCase{"ReplacementToEnd", "casa=kAza\n", "casa", "kAza"},
        ExceptionCase{"EmptyReplacement", "h=\n", "h", ""},
        ExceptionCase{"NoEqualsNeverMatches", "abc\n", "abc", nullptr},
        ExceptionCase{"NoEqualsStoredWithBar", "abc\n", "abc|", ""},
        ExceptionCase{"CaseCounts", "casa=kaza\n", "Casa", nullptr},
        ExceptionCase{"CarriageReturnIsLineEnd", "casa=kaza\r\nsol=sOw\r\n", "casa", "kaza"},
        ExceptionCase{"AccentedWord", "a'gua=Agwa\n", "a'gua", "Agwa"},
        ExceptionCase{"HighBytes", "\xe9=e\nz=zE\n", "\xe9", "e"},
        ExceptionCase{"PrefixBeforeLonger", "casas=2\ncasa=1\ncas=0\n", "casa", "1"},
        // Only the first 255 characters of a line count; the rest is not a line of its own.
        ExceptionCase{"LineCutAt255", kLongWord + "=abcdefgh\nx=y\n", kLongWord, "abcd"},
        ExceptionCase{"RestOfLongLineSkipped", kLongWord + "=abcd" + "efgh=z\n", "efgh", nullptr}),
    CaseName<ExceptionCase>);

// Bytes compare as unsigned, so the word starting with 0xE1 sorts after "zebra". The empty line is
// skipped. "casa" comes before "casas" because a word sorts ahead of any longer word that begins
// with it.
TEST(ExceptionTableTest, SortedUnsignedWithShorterWordFirst) {
    ScratchFolder folder;
    RuleTables tables;
    ASSERT_TRUE(tables.LoadTranslatorExceptions(
        folder.Write("portug.exc", "\xe1gua=1\nzebra=2\ncasas=3\n\ncasa=4\nabc\nb=5\n")));
    std::vector<std::string> words;
    for (const Exception& e : tables.Exceptions())
        words.push_back(e.word);
    EXPECT_EQ(words, (std::vector<std::string>{"abc|", "b", "casa", "casas", "zebra", "\xe1gua"}));
}

// Orders that defeat a careless partition: sorted, reversed, all equal, and mixed.
TEST(ExceptionTableTest, EveryEntryIsFoundWhateverTheFileOrder) {
    // Each word spells the base-7 digits of i * 7919 % 1000 + 1, lowest digit first, as letters
    // 'a' to 'g', followed by i. Worked example for i = 1: the value is 920, whose digits 3, 5, 4,
    // 2 give "dfec1". The suffix i keeps all 600 words distinct.
    std::vector<std::string> words;
    for (int i = 0; i < 600; ++i) {
        std::string w;
        for (int v = i * 7919 % 1000 + 1; v > 0; v /= 7)
            w += static_cast<char>('a' + v % 7);
        words.push_back(w + std::to_string(i));
    }
    std::vector<std::string> sorted = words;
    std::sort(sorted.begin(), sorted.end());
    std::vector<std::string> reversed(sorted.rbegin(), sorted.rend());
    // The same words are loaded in three file orders: as generated, sorted and reversed. Each
    // order goes into fresh tables, and every word must be found with its "!" replacement.
    for (const auto* order : {&words, &sorted, &reversed}) {
        std::string file;
        for (const std::string& w : *order)
            file += w + "=" + w + "!\n";
        ScratchFolder folder;
        RuleTables tables;
        ASSERT_TRUE(tables.LoadTranslatorExceptions(folder.Write("portug.exc", file)));
        for (const std::string& w : words) {
            const std::string* found = tables.FindException(w);
            ASSERT_NE(found, nullptr) << w;
            EXPECT_EQ(*found, w + "!");
        }
        // The words use only 'a' to 'g' and digits, so "zzz" bisects past the last entry and ""
        // before the first; both must miss.
        EXPECT_EQ(tables.FindException("zzz"), nullptr);
        EXPECT_EQ(tables.FindException(""), nullptr);
    }
}

// Fifty copies of "mesmo" alternate between replacements 0 and 1. Bisection stops at whichever
// equal entry it meets first, so either replacement is accepted.
TEST(ExceptionTableTest, DuplicateWordsFindOneOfThem) {
    std::string file;
    for (int i = 0; i < 50; ++i)
        file += "mesmo=" + std::to_string(i % 2) + "\n";
    ScratchFolder folder;
    RuleTables tables;
    ASSERT_TRUE(tables.LoadTranslatorExceptions(folder.Write("portug.exc", file + "z=1\n")));
    const std::string* found = tables.FindException("mesmo");
    ASSERT_NE(found, nullptr);
    EXPECT_TRUE(*found == "0" || *found == "1");
}

// The entry limit is checked before each line is read, so reading stops once 15000 entries are
// held and "p15001" is never read. The 15 empty lines are skipped without counting toward the
// limit.
TEST(ExceptionTableTest, ReadsAtMost15000Entries) {
    std::string file;
    for (int i = 1; i <= 15001; ++i) {
        file += "p" + std::to_string(i) + "=x\n";
        if (i % 1000 == 0) file += "\n";  // empty lines do not count
    }
    ScratchFolder folder;
    RuleTables tables;
    ASSERT_TRUE(tables.LoadTranslatorExceptions(folder.Write("portug.exc", file)));
    EXPECT_EQ(tables.Exceptions().size(), 15000u);
    EXPECT_NE(tables.FindException("p15000"), nullptr);
    EXPECT_EQ(tables.FindException("p15001"), nullptr);
}

// The second load clears the table before it tries to open the missing file, so the earlier "casa"
// entry is gone as well.
TEST(ExceptionTableTest, MissingFileGivesFalseAndAnEmptyTable) {
    ScratchFolder folder;
    RuleTables tables;
    ASSERT_TRUE(tables.LoadTranslatorExceptions(folder.Write("portug.exc", "casa=kaza\n")));
    EXPECT_FALSE(tables.LoadTranslatorExceptions(folder.Path() + "/nada.exc"));
    EXPECT_TRUE(tables.Exceptions().empty());
    EXPECT_EQ(tables.FindException("casa"), nullptr);
}

}  // namespace
}  // namespace diphone
