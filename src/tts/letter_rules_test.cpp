// The letter rules: their lines, their context symbols, their order.
#include "tts/letter_rules.h"

#include <gtest/gtest.h>

#include "platform/testing/scratch_folder.h"
#include "tts/testing/texts.h"

namespace tts {
namespace {

using testing::W;

// ParseRule on single lines: truncation, missing delimiters, blanks and refused lines.
TEST(LetterRulesTest, RuleLines) {
    struct Case {
        const char* line;
        bool rule;
        // Compared field by field only when the line is expected to be a rule.
        Rule parsed;
    };
    // Each line stops at its first delimiter of each kind. "(A)=x|y|z" keeps only "x", "(A)B" has
    // no "=", so "B" becomes the right context, and "(A" has no ")", so "A" is the focus and the
    // rest is empty.
    const Case cases[] = {
        {"#(S)#=z|between vowels", true, {"#", "S", "#", "z"}},
        {"(CH)=x", true, {"", "CH", "", "x"}},
        {"LEFTCONTEXT(ABCDEFG)RIGHTCONTEXT=0123456789012345678901234",
         true,
         {"LEFTC", "ABCDE", "RIGHT", "01234567890123456789"}},
        {"(A)=x|y|z", true, {"", "A", "", "x"}},
        {"(A)=", true, {"", "A", "", ""}},
        {"(A)B", true, {"", "A", "B", ""}},
        {"(A", true, {"", "A", "", ""}},
        {"(A)=a b |blanks count", true, {"", "A", "", "a b "}},
        {"; (A)=b", false, {}},
        {"no bracket=x", false, {}},
        {"()=x", false, {}},
        {"", false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        Rule rule;
        // ASSERT ends the test on a wrong verdict, so the field checks never run on a rule parsed
        // against expectation.
        ASSERT_EQ(LetterRules::ParseRule(c.line, rule), c.rule);
        // A refused line leaves rule reset to {}; its fields are not checked.
        if (!c.rule) continue;
        EXPECT_EQ(rule.left, c.parsed.left);
        EXPECT_EQ(rule.focus, c.parsed.focus);
        EXPECT_EQ(rule.right, c.parsed.right);
        EXPECT_EQ(rule.output, c.parsed.output);
    }
}

// RuleMatches on one symbol or pattern at a time, for both contexts and the focus.
TEST(LetterRulesTest, ContextSymbols) {
    struct Case {
        const char* rule;  // a rule line
        // Both the rule and the word go through W before use.
        const char* word;  // UTF-8, upper case unless said
        size_t at;         // 0-based position of the focus
        bool matches;
    };
    // "(O)\%=" on "OS" consumes the S, then finds the end. On "OX" the X is not consumed and "%"
    // fails. "(A)*T=" passes because "*" tests the T without consuming it. "%EN(X)=" on "AENX"
    // reads N and E backwards, then fails at A.
    const Case cases[] = {
        // Right context.
        {"(S)#=", "ASA", 1, true},
        {"(S)#=", "ASK", 1, false},
        {"(S)#=", "AS", 1, false},
        {"(S)#=", "ASÃ", 1, true},
        {"(S)%=", "AS", 1, true},
        {"(S)%=", "ASA", 1, false},
        {"(A)&=", "AL", 0, true},
        {"(A)&=", "AZ", 0, true},
        {"(A)&=", "AT", 0, false},
        {"(A)*T=", "AT", 0, true},
        {"(A)*=", "AL", 0, false},
        {"(A)*=", "AR", 0, false},
        {"(A)*=", "A", 0, false},
        {"(A)*=", "AÇ", 0, true},
        {"(C)+=", "CE", 0, true},
        {"(C)+=", "CÍ", 0, true},
        {"(C)+=", "CA", 0, false},
        {"(C)+=", "CÊ", 0, false},
        {"(L)[=", "AL", 1, true},
        {"(L)[=", "ALTA", 1, true},
        {"(L)[=", "ALHO", 1, false},
        {"(L)[=", "ALA", 1, false},
        {"(O)\\%=", "OS", 0, true},
        {"(O)\\%=", "O", 0, true},
        {"(O)\\%=", "OX", 0, false},
        {"(Q)U=", "QUE", 0, true},
        {"(Q)U=", "qu", 0, true},
        {"(A)]=", "A]", 0, true},
        {"(A)_=", "A", 0, false},
        {"(A)|=", "A|", 0, true},
        // Left context.
        {"#(S)=", "AS", 1, true},
        {"#(S)=", "TS", 1, false},
        {"#(S)=", "S", 0, false},
        {"%(E)=", "E", 0, true},
        {"%(E)=", "AE", 1, false},
        {"](I)=", "AI", 1, true},
        {"](I)=", "ÔI", 1, true},
        {"](I)=", "EI", 1, false},
        {"_(R)=", "R", 0, true},
        {"_(R)=", "AR", 1, true},
        {"_(R)=", "TR", 1, false},
        {"|(R)=", "NR", 1, true},
        {"|(R)=", "SR", 1, true},
        {"|(R)=", "TR", 1, false},
        {"EN(X)=", "ENX", 2, true},
        {"EN(X)=", "NEX", 2, false},
        {"%EN(X)=", "ENX", 2, true},
        {"%EN(X)=", "AENX", 3, false},
        {"&(A)=", "&A", 1, true},
        {"&(A)=", "LA", 1, false},
        {"*(A)=", "TA", 1, false},
        // The letters themselves, and a focus past the end.
        {"(CH)=", "CH", 0, true},
        {"(CH)=", "C", 0, false},
        {"(ÃO)=", "ÃO", 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.rule) + " on " + c.word);
        Rule rule;
        ASSERT_TRUE(LetterRules::ParseRule(W(c.rule), rule));
        EXPECT_EQ(RuleMatches(rule, W(c.word), c.at), c.matches);
    }
}

// LoadRules from a file, chain order and lookups that find nothing.
TEST(LetterRulesTest, TheFirstMatchOfAChainWins) {
    platform::testing::ScratchFolder scratch;
    LetterRules rules;
    ASSERT_TRUE(rules.LoadRules(scratch.Write(
        "portug.nrl",
        W("; comment\n(S)=s\n#(S)#=z\n(SS)=s\n()=never\n(C)+=s\r\n(CH)=x\n(C)=k\n"))));
    // The comment line and the line with an empty focus "()" are dropped, leaving six rules.
    EXPECT_EQ(rules.Count(), 6u);
    const std::string word = "CASCHA";
    // At 0 the next letter is A, so "(C)+" and "(CH)" fail and "(C)=k" matches.
    EXPECT_EQ(rules.FindRule(word, 0)->output, "k");
    EXPECT_EQ(rules.FindRule("CE", 0)->output, "s");
    // At 3 the H rejects "(C)+" and "(CH)" matches before "(C)=k" is tried.
    EXPECT_EQ(rules.FindRule(word, 3)->output, "x");
    // "#(S)#=z" fits as well, but "(S)=s" comes earlier in the S chain.
    EXPECT_EQ(rules.FindRule("ASA", 1)->output, "s");  // the catch-all stands first
    // No rule has focus A, so the A chain is empty.
    EXPECT_EQ(rules.FindRule(word, 1), nullptr);
    // Bytes below 32 are refused before any chain is read.
    EXPECT_EQ(rules.FindRule(std::string("\x01", 1), 0), nullptr);
    EXPECT_FALSE(rules.LoadRules(scratch.Path() + "/missing.nrl"));
    // LoadRules releases first, so a failed load leaves no rule.
    EXPECT_EQ(rules.Count(), 0u);
}

}  // namespace
}  // namespace tts
