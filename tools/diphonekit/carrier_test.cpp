/*
 * Checks MakeCarrier on a table of phoneme pairs. For each pair, Text() must give the expected
 * mnemonic string, with "|" between phonemes. The left and right indexes must be present exactly
 * when that side is not the pause.
 */
#include "diphonekit/carrier.h"

#include <gtest/gtest.h>

namespace diphonekit {
namespace {

// Fields follow PhonemeEntry's order (symbol, espeak, before-voiced, kind, coda), so the coda
// stays empty and `voiced` fills espeak_before_voiced.
PhonemeEntry Entry(const char* symbol, const char* espeak, PhonemeKind kind,
                   const char* voiced = "") {
    return {symbol, espeak, voiced, kind, ""};
}

TEST(Carrier, PutsTheDiphoneBetweenNeutralNeighboursWithItsVowelStressed) {
    const PhonemeEntry pause = Entry("_", "_", PhonemeKind::kPause);
    const PhonemeEntry a = Entry("a", "a", PhonemeKind::kVowel);
    const PhonemeEntry w = Entry("w", "U", PhonemeKind::kGlide);
    const PhonemeEntry p = Entry("p", "p", PhonemeKind::kStop);
    const PhonemeEntry lh = Entry("lh", "l^", PhonemeKind::kVoiced);
    const PhonemeEntry m = Entry("m", "m", PhonemeKind::kVoiced);
    const PhonemeEntry f = Entry("f", "f", PhonemeKind::kVoiceless);
    // s2 before the voiced m expects its voiced mnemonic z; before the voiceless f it keeps s.
    const PhonemeEntry s2 = Entry("s2", "s", PhonemeKind::kVoiceless, "z");
    PhonemeEntry l = Entry("l", "l", PhonemeKind::kVoiced);
    // Only l has a coda mnemonic, so l before f or the pause expects "l/", while l before the
    // vowel a expects plain "l".
    l.espeak_coda = "l/";
    struct Case {
        const PhonemeEntry& left;
        const PhonemeEntry& right;
        const char* text;
    };
    const Case cases[] = {
        {a, p, "a|t|'a|p|a"},   {p, a, "t|a|p|'a|t|a"},   {pause, a, "'a|t|a"},
        {a, pause, "a|t|'a"},   {p, pause, "t|'a|p"},     {w, pause, "'a|t|U"},
        {pause, lh, "l^|'a"},   {lh, w, "t|a|l^|U|t|'a"}, {s2, m, "t|a|z|m|'a"},
        {s2, f, "t|a|s|f|'a"},  {l, f, "t|a|l/|f|'a"},    {l, pause, "t|'a|l/"},
        {l, a, "t|a|l|'a|t|a"},
    };
    for (const Case& c : cases) {
        const Carrier carrier = MakeCarrier(c.left, c.right);
        EXPECT_EQ(carrier.Text(), c.text) << c.left.symbol << "-" << c.right.symbol;
        // A pause side adds no phoneme to the carrier, so its index stays empty.
        EXPECT_EQ(carrier.left.has_value(), c.left.kind != PhonemeKind::kPause);
        EXPECT_EQ(carrier.right.has_value(), c.right.kind != PhonemeKind::kPause);
    }
}

}  // namespace
}  // namespace diphonekit
