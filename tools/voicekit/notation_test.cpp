// The notation table and the unit list made from it.
#include "voicekit/notation.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "voicekit/file_io.h"
#include "voicekit/unit_list.h"

namespace voicekit {
namespace {

// Ten entries are read: the "# vowels" line and the blank line are skipped, and the third field
// ("casa", "campo", "tia") is an example the parser never reads.
constexpr char kSmallTable[] =
    "# vowels\n"
    "a   a   casa\n"
    "e^  e\n"
    "a~  &~  campo\n"
    "aw~ &U~\n"
    "\n"
    "k   k\n"
    "t   t\n"
    "tch tS  tia\n"
    "r   *\n"
    "rr  x\n"
    "nn  n\n";

Notation SmallNotation() {
    // This is EXPECT_TRUE and not ASSERT_TRUE because gtest's ASSERT_* works only in functions
    // returning void. A refused table still hands back whatever notation it had read.
    NotationResult parsed = ParseNotation(kSmallTable);
    EXPECT_TRUE(parsed.ok()) << parsed.error;
    return parsed.notation;
}

TEST(Notation, ReadsLettersAndPhonemesAndSkipsCommentsAndExamples) {
    const Notation n = SmallNotation();
    // The entries keep file order, so entries[2] is "a~", the third data line.
    ASSERT_EQ(n.entries.size(), 10u);
    EXPECT_EQ(n.entries[0].letters, "a");
    EXPECT_EQ(n.entries[2].phonemes, "&~");
    // Find lower-cases its argument, so "TCH" finds the stored "tch".
    ASSERT_NE(n.Find("TCH"), nullptr);
    EXPECT_EQ(n.Find("TCH")->phonemes, "tS");
}

TEST(Notation, ReadsTheLongestEntryFromTheLeft) {
    const Notation n = SmallNotation();
    struct Case {
        const char* letters;
        const char* phonemes;  // nullptr: not writable
    };
    // The longest match is taken at each place, from the left. "rrr" reads rr (x) and then r (*),
    // giving "x*" and not "*x". In "taw~", aw~ beats a at position 1. "" gives an empty string
    // that is present, not nullopt. "ba" fails at b.
    const Case cases[] = {
        {"tcha", "tSa"}, {"rra", "xa"},   {"ra", "*a"}, {"KE^", "ke"}, {"taw~", "t&U~"},
        {"ta~", "t&~"},  {"ba", nullptr}, {"", ""},     {"rrr", "x*"},
    };
    for (const Case& c : cases) {
        const auto phonemes = n.PhonemesOf(c.letters);
        if (c.phonemes == nullptr) {
            EXPECT_FALSE(phonemes) << c.letters;
        } else {
            // With value_or("?"), an unexpected nullopt shows up as "?" in the failure message
            // instead of throwing.
            EXPECT_EQ(phonemes.value_or("?"), c.phonemes) << c.letters;
        }
    }
}

TEST(Notation, RefusesTablesItCannotUse) {
    // Each table trips a different check. They are, in order: no entries at all, empty phonemes, a
    // duplicate caught by the lower-casing Find, a non-letter, and a "[" in the phonemes.
    const char* bad[] = {
        "",                    // no entries
        "# only a comment\n",  // no entries
        "a\n",                 // no phonemes
        "a a\nA b\n",          // written twice, case aside
        "a1 a\n",              // not a letter
        "a [[a\n",             // would break out of [[...]]
    };
    for (const char* table : bad)
        EXPECT_FALSE(ParseNotation(table).ok()) << table;
    EXPECT_EQ(ParseNotation("a a\nb\n").error.substr(0, 7), "line 2:");
}

TEST(UnitName, SpellsTheMarksAsTheSynthesizerDoes) {
    // The names expected here are "$" and then the letters upper-cased, with ^ spelled CIRC and ~
    // spelled TIL.
    EXPECT_EQ(UnitName("ka"), "$KA");
    EXPECT_EQ(UnitName("ke^"), "$KECIRC");
    EXPECT_EQ(UnitName("aw~"), "$AWTIL");
    EXPECT_EQ(UnitName("nn"), "$NN");
}

// A linear search by exact name, giving nullptr when no unit has it.
const UnitSpec* FindUnit(const UnitList& list, const std::string& name) {
    const auto it = std::find_if(list.units.begin(), list.units.end(),
                                 [&](const UnitSpec& u) { return u.name == name; });
    return it == list.units.end() ? nullptr : &*it;
}

TEST(UnitList, CrossesEveryOnsetWithEveryVowelFormAndAddsTheRest) {
    const UnitList list = MakeUnitList(SmallNotation());
    ASSERT_TRUE(list.ok()) << list.error;
    // 5 onsets x 3 vowel forms, 3 vowels, 1 glided, 5 alone, the murmur; $TCHECIRC is too long.
    EXPECT_EQ(list.units.size(), 5u * 3 - 1 + 3 + 1 + 5 + 1);
    // $TCHECIRC (9 bytes) is refused while the 8-byte $TCHATIL is kept. That is the one cross left
    // out, so the count is 14 + 3 + 1 + 5 + 1 = 23.
    EXPECT_EQ(list.too_long, std::vector<std::string>{"$TCHECIRC"});
    EXPECT_TRUE(
        std::is_sorted(list.units.begin(), list.units.end(),
                       [](const UnitSpec& a, const UnitSpec& b) { return a.name < b.name; }));
    struct Case {
        const char* name;
        UnitKind kind;
        const char* carrier;
        size_t before;
        size_t after;
    };
    // Each carrier wraps the unit in "_:" pauses, with ' before the stressed vowel. "before" and
    // "after" count the carrier phonemes on each side of the unit: "&" before $KA, and "a" before
    // and "&" after the lone $T.
    const Case cases[] = {
        {"$KA", UnitKind::kSyllable, "_:&k'a_:", 1, 0},
        {"$TCHATIL", UnitKind::kSyllable, "_:&tS'&~_:", 1, 0},
        {"$RRECIRC", UnitKind::kSyllable, "_:&x'e_:", 1, 0},
        {"$ECIRC", UnitKind::kVowel, "_:'e_:", 0, 0},
        {"$AWTIL", UnitKind::kGlided, "_:'&U~_:", 0, 0},
        {"$T", UnitKind::kLone, "_:'at&_:", 1, 1},
        {"$TCH", UnitKind::kLone, "_:'atS&_:", 1, 1},
        {"$NN", UnitKind::kMurmur, "_:'&~n_:", 1, 0},
    };
    for (const Case& c : cases) {
        const UnitSpec* unit = FindUnit(list, c.name);
        ASSERT_NE(unit, nullptr) << c.name;
        EXPECT_EQ(unit->kind, c.kind) << c.name;
        EXPECT_EQ(unit->carrier, c.carrier) << c.name;
        EXPECT_EQ(unit->phonemes_before, c.before) << c.name;
        EXPECT_EQ(unit->phonemes_after, c.after) << c.name;
    }
}

// A reduced final vowel is recorded after a stressed a ("|" keeps espeak-ng from reading a
// diphthong there); a fast database records the same names as whole syllables of the full vowel.
TEST(UnitList, RecordsReducedFinalVowelsAfterTheStressOrWhole) {
    // Here "uh" and "ah" are the reduced finals. Under kWhole, $TUH is recorded with the full
    // vowel u, and $UH becomes a plain vowel unit.
    const NotationResult parsed = ParseNotation("a a\na^ &\nu u\nuh U\nah &\nt t\nnh J\n");
    ASSERT_TRUE(parsed.ok()) << parsed.error;
    struct Case {
        FinalVowels finals;
        const char* name;
        UnitKind kind;
        const char* carrier;
        size_t before;
    };
    const Case cases[] = {
        {FinalVowels::kReduced, "$TUH", UnitKind::kReduced, "_:'a|tU_:", 1},
        {FinalVowels::kReduced, "$UH", UnitKind::kReduced, "_:'a|U_:", 1},
        {FinalVowels::kReduced, "$NHAH", UnitKind::kReduced, "_:'a|J&_:", 1},
        {FinalVowels::kWhole, "$TUH", UnitKind::kSyllable, "_:&t'u_:", 1},
        {FinalVowels::kWhole, "$UH", UnitKind::kVowel, "_:'u_:", 0},
        {FinalVowels::kWhole, "$NHAH", UnitKind::kSyllable, "_:&J'&_:", 1},
    };
    for (const Case& c : cases) {
        const UnitList list = MakeUnitList(parsed.notation, c.finals);
        ASSERT_TRUE(list.ok()) << list.error;
        const UnitSpec* unit = FindUnit(list, c.name);
        ASSERT_NE(unit, nullptr) << c.name;
        EXPECT_EQ(unit->kind, c.kind) << c.name;
        EXPECT_EQ(unit->carrier, c.carrier) << c.name;
        EXPECT_EQ(unit->phonemes_before, c.before) << c.name;
        EXPECT_EQ(unit->phonemes_after, 0u) << c.name;
    }
    // Whole or reduced, a database holds the same names: the rules write one notation.
    const auto names = [&](FinalVowels finals) {
        std::vector<std::string> out;
        for (const UnitSpec& u : MakeUnitList(parsed.notation, finals).units)
            out.push_back(u.name);
        return out;
    };
    // Both lists come out sorted by name, so comparing them element by element checks both the
    // names and their order.
    EXPECT_EQ(names(FinalVowels::kReduced), names(FinalVowels::kWhole));
}

TEST(UnitList, TheVoiceNotationGivesTheUnitsTheSynthesizerAsksFor) {
    std::string text;
    // VOICE_DIR is given by the build. The test stops if the voice's table cannot be read.
    ASSERT_TRUE(ReadWholeFile(std::string(VOICE_DIR) + "/notacao.txt", text));
    const NotationResult parsed = ParseNotation(text);
    ASSERT_TRUE(parsed.ok()) << parsed.error;
    const UnitList list = MakeUnitList(parsed.notation);
    ASSERT_TRUE(list.ok()) << list.error;
    for (const UnitSpec& unit : list.units)
        EXPECT_LE(unit.name.size(), kMostUnitNameBytes) << unit.name;
    for (const char* name :
         {"$KA",    "$KECIRC", "$KATIL", "$A",       "$ECIRC", "$ATIL",  "$AW",  "$AY",  "$AYTIL",
          "$AWTIL", "$EWCIRC", "$S",     "$R",       "$L",     "$P",     "$NN",  "$DJI", "$NHA",
          "$RRA",   "$KSA",    "$TCHI",  "$TCHATIL", "$LHA",   "$KWA",   "$TCH", "$UW",  "$MUCIRC",
          "$UYTIL", "$TUH",    "$DJIH",  "$ZAH",     "$UH",    "$TCHIH", "$NHAH"}) {
        // These are the names the synthesizer asks for, covering syllables, vowels, glides, lone
        // consonants, the murmur and the reduced finals.
        EXPECT_NE(FindUnit(list, name), nullptr) << name;
    }
    // The synthesizer falls back to $TCH and the marked vowel for these.
    for (const std::string& name : list.too_long)
        EXPECT_TRUE(name.starts_with("$TCH") && name.ends_with("CIRC")) << name;
}

}  // namespace
}  // namespace voicekit
