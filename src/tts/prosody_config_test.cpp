// The prosody configuration and the diphone list: what they hold, and every message of their
// loader.
#include "tts/prosody_config.h"

#include <gtest/gtest.h>

#include "platform/testing/case_name.h"
#include "platform/testing/scratch_folder.h"
#include "tts/testing/texts.h"

namespace tts {
namespace {

using testing::U;
using testing::W;

// FindSection searches from the top for each header, so the sections may come in any order, with
// text before them and an unknown [OUTRA] after them. The lowercase "hertz" line still sets the
// pitch because pattern lines are upper-cased before they are read, and the line of blanks is
// skipped.
const char kGood[] =
    "text before the sections is ignored\n"
    "[PROSÓDIA]\n"
    "hertz=120\n"
    "TABHERTZ=0,10,20,30,40,100,60,70,80,90\n"
    "; a remark\n"
    "*another\n"
    "XX|\?\?=?74\n"
    " xx | ,, | =445\n"
    "..=111\n"
    "|XX|=565\n"
    "  \n"
    "[DURAÇÃO]\n"
    "a=80\n"
    "A=81\n"
    "__ = 30\n"
    "_,=150\n"
    "long=5\n"
    "[CHAVES]\n"
    "de=pr\n"
    "Você=PNX\n"
    "[OUTRA]\n"
    "x=y\n";

class ProsodyConfigTest : public ::testing::Test {
  protected:
    // Clears the messages first, so each call's messages are only those of that load.
    bool Load(const std::string& text) {
        messages_.clear();
        return config_.LoadProsody(scratch_.Write("portug.pro", W(text)),
                                   [this](const std::string& m) { messages_.push_back(U(m)); });
    }

    platform::testing::ScratchFolder scratch_;
    ProsodyConfig config_;
    std::vector<std::string> messages_;
};

TEST_F(ProsodyConfigTest, TablesOfAGoodFile) {
    ASSERT_TRUE(Load(kGood));
    EXPECT_TRUE(messages_.empty());
    EXPECT_EQ(config_.DurationOf("a"), 80);
    EXPECT_EQ(config_.DurationOf("A"), 81);  // durations keep their case
    EXPECT_EQ(config_.DurationOf("__"), 30);
    EXPECT_EQ(config_.DurationOf("_,"), 150);
    EXPECT_EQ(config_.DurationOf("lo"), 5);      // the key keeps two bytes
    EXPECT_EQ(config_.DurationOf("long"), 100);  // and a longer symbol never matches
    EXPECT_EQ(config_.DurationOf("x"), 100);
    EXPECT_EQ(config_.LookUpKeyClass("DE"), "PR");
    EXPECT_EQ(config_.LookUpKeyClass(W("você")), "PN");
    EXPECT_EQ(config_.LookUpKeyClass("x"), "");
    EXPECT_EQ(config_.baseHertz(), 120);
    // Digit 5 picks the sixth table entry, 100; digit 0 picks the first, 0, the same value a
    // non-digit gets.
    EXPECT_EQ(config_.PitchPercent('5'), 100);
    EXPECT_EQ(config_.PitchPercent('0'), 0);
    EXPECT_EQ(config_.PitchPercent('?'), 0);
    // The remark, the "*" line, the blank line and the HERTZ and TABHERTZ lines make no records,
    // leaving the four pattern lines in file order.
    ASSERT_EQ(config_.Patterns().size(), 4u);
    const TProsodia& second = config_.Patterns()[1];
    EXPECT_EQ(second.prevClass, "XX ");  // each key keeps 3 bytes, untrimmed
    EXPECT_EQ(second.curClass, " ,,");
    EXPECT_EQ(second.nextClass, "");  // the keys are trimmed as a whole first
    EXPECT_EQ(second.pattern, "445");
    EXPECT_EQ(config_.Patterns()[0].nextClass, "");
    // A key with no bar fills only the previous class.
    EXPECT_EQ(config_.Patterns()[2].prevClass, "..");
    EXPECT_EQ(config_.Patterns()[2].curClass, "");
    // "|XX|" leaves the previous class empty, and the third is empty after the last bar.
    EXPECT_EQ(config_.Patterns()[3].curClass, "XX");
}

// LoadProsody resets the base pitch to 230 but replaces the pitch table only when the file has a
// valid TABHERTZ, so the table loaded before survives; a fresh config's table is all zeros.
TEST_F(ProsodyConfigTest, ThePitchTableOutlivesAFileWithoutOne) {
    ASSERT_TRUE(Load(kGood));
    // Three empty sections make a good load.
    ASSERT_TRUE(Load("[DURAÇÃO]\n[CHAVES]\n[PROSÓDIA]\n"));
    EXPECT_EQ(config_.PitchPercent('5'), 100);
    EXPECT_EQ(config_.baseHertz(), 230);
    ProsodyConfig fresh;
    EXPECT_EQ(fresh.PitchPercent('5'), 0);
}

// name becomes the test's name, loads is Load's expected result and messages are the expected
// messages in order.
struct ErrorCase {
    std::string name;
    std::string text;
    bool loads;
    std::vector<std::string> messages;
};

class ProsodyErrorTest : public ProsodyConfigTest,
                         public ::testing::WithParamInterface<ErrorCase> {};

TEST_P(ProsodyErrorTest, SaysWhatIsWrong) {
    EXPECT_EQ(Load(GetParam().text), GetParam().loads);
    EXPECT_EQ(messages_, GetParam().messages);
}

const std::string kKeys = "[CHAVES]\nde=PR\n";
const std::string kDurations = "[DURAÇÃO]\na=80\n";
const std::string kPatterns = "[PROSÓDIA]\n|XX|=565\n";

// A missing section or a line without "=" in any section fails the load; a bad number, pitch table
// or pattern only shows a message and the load goes on. "a=oito" keeps the default duration,
// "e=-5" is refused for its sign, and "||=55" is refused for having only two pattern bytes.
INSTANTIATE_TEST_SUITE_P(
    Cases, ProsodyErrorTest,
    ::testing::Values(
        ErrorCase{
            "NoDurations", kKeys + kPatterns, false, {"Duração dos difones errada ou ausente"}},
        ErrorCase{"DurationWithoutEquals",
                  "[DURAÇÃO]\na 80\n" + kKeys + kPatterns,
                  false,
                  {"Configuração da prosódia: fonema errado: a 80"}},
        ErrorCase{"DurationNotANumber",
                  "[DURAÇÃO]\na=oito\ne=-5\n" + kKeys + kPatterns,
                  true,
                  {"Configuração da prosódia: fonema errado: a=oito",
                   "Configuração da prosódia: fonema errado: e=-5"}},
        ErrorCase{"NoKeys", kDurations + kPatterns, false, {"Prosódia: palavras chaves ausentes"}},
        ErrorCase{"KeyWithoutEquals",
                  kDurations + "[CHAVES]\nde PR\n" + kPatterns,
                  false,
                  {"Configuração da prosódia: chave errada: de PR"}},
        ErrorCase{"NoPatterns", kDurations + kKeys, false, {"Prosódia: especificações ausentes"}},
        ErrorCase{"PatternWithoutEquals",
                  kDurations + kKeys + "[PROSÓDIA]\nXX 565\n",
                  false,
                  {"Configuração da prosódia: chave errada: XX 565"}},
        ErrorCase{"HertzNotANumber",
                  kDurations + kKeys + "[PROSÓDIA]\nHERTZ=alto\n",
                  true,
                  {"Configuração da prosódia: HERTZ errado: HERTZ=alto"}},
        ErrorCase{"ShortPitchTable",
                  kDurations + kKeys + "[PROSÓDIA]\nTABHERTZ=1,2,3\n",
                  true,
                  {"Configuração da prosódia: TABHERTZ errado: TABHERTZ=1,2,3"}},
        ErrorCase{"PitchTableWithAWord",
                  kDurations + kKeys + "[PROSÓDIA]\nTABHERTZ=1,2,3,4,5,x,7,8,9,10\n",
                  true,
                  {"Configuração da prosódia: TABHERTZ errado: TABHERTZ=1,2,3,4,5,x,7,8,9,10"}},
        ErrorCase{"PatternNotDigits",
                  kDurations + kKeys + "[PROSÓDIA]\nXX=5A5\n||=55\n",
                  true,
                  {"Configuração da prosódia: padrão errado: XX=5A5",
                   "Configuração da prosódia: padrão errado: ||=55"}}),
    platform::testing::CaseName<ErrorCase>);

TEST_F(ProsodyConfigTest, AMissingFileIsSaid) {
    EXPECT_FALSE(config_.LoadProsody(scratch_.Path() + "/none.pro",
                                     [this](const std::string& m) { messages_.push_back(U(m)); }));
    EXPECT_EQ(messages_, (std::vector<std::string>{"Configuração da prosódia não foi achada"}));
}

// The 105, 1003 and 302 lines pass each capacity, and each table shows its message once: durations
// stop at the first extra line, while keys and patterns skip the rest.
TEST_F(ProsodyConfigTest, TablesStopAtTheirCapacityAndSaySo) {
    std::string text = "[DURAÇÃO]\n";
    for (int i = 0; i < 105; ++i)
        text += "d" + std::to_string(i) + "=" + std::to_string(i) + "\n";
    text += "[CHAVES]\n";
    for (int i = 0; i < 1003; ++i)
        text += "w" + std::to_string(i) + "=AB\n";
    text += "[PROSÓDIA]\n";
    for (int i = 0; i < 302; ++i)
        text += "A" + std::to_string(i) + "=555\n";
    ASSERT_TRUE(Load(text));
    EXPECT_EQ(messages_,
              (std::vector<std::string>{
                  "Configuração da prosódia: mais de 100 durações; as demais foram ignoradas",
                  "Configuração da prosódia: mais de 1000 palavras chaves; as demais foram "
                  "ignoradas",
                  "Configuração da prosódia: mais de 300 padrões; os demais foram ignorados"}));
    EXPECT_EQ(config_.Patterns().size(), 300u);
    // The first thousand keys are w0 to w999, stored upper-cased; the lookup upper-cases its word
    // too, and w1000 was never stored.
    EXPECT_EQ(config_.LookUpKeyClass("w999"), "AB");
    EXPECT_EQ(config_.LookUpKeyClass("w1000"), "");
}

TEST(DiphoneListTest, NamesOfTheLines) {
    platform::testing::ScratchFolder scratch;
    DiphoneList list;
    ASSERT_TRUE(list.LoadDiphones(
        scratch.Write("portug.dfn",
                      "; remark\n! other\n* other\n\na  e 123 45\n  r2\t_ ; trailing\n@-w\n"
                      "EN y\nsolo\n-x a\n")));
    // "a  e 123 45" keeps A-E and drops the numbers; "@-w" splits at "-", which is not a name
    // byte; "solo" has no second name and reads "SOLO-"; "-x a" has an empty first name and reads
    // "-X", ignoring "a". "-X" sorts first since "-" is below "@" and the letters.
    EXPECT_EQ(list.Entries(),
              (std::vector<std::string>{"-X", "@-W", "A-E", "EN-Y", "R2-_", "SOLO-"}));
    EXPECT_TRUE(list.Contains("a", "e"));
    EXPECT_TRUE(list.Contains("A", "E"));
    EXPECT_TRUE(list.Contains("en", "y"));
    EXPECT_TRUE(list.Contains("r2", "_"));
    EXPECT_TRUE(list.Contains("@", "w"));
    // Order counts: only A-E was listed, so e-a is absent.
    EXPECT_FALSE(list.Contains("e", "a"));
    // A failed load has already emptied the list, so Count is 0.
    EXPECT_FALSE(list.LoadDiphones(scratch.Path() + "/none.dfn"));
    EXPECT_EQ(list.Count(), 0u);
}

}  // namespace
}  // namespace tts
