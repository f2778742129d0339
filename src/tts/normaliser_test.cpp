// Text normalisation: numbers, symbols, spelled words and abbreviations become words.
#include "tts/normaliser.h"

#include <gtest/gtest.h>

#include "platform/testing/case_name.h"
#include "platform/testing/scratch_folder.h"
#include "tts/testing/texts.h"

namespace tts {
namespace {

using testing::U;
using testing::W;

struct Case {
    std::string name;
    std::string text;      // UTF-8
    std::string expected;  // UTF-8
};

class NormaliseTextTest : public ::testing::TestWithParam<Case> {
  protected:
    // The table is built once for the suite from three entries, one written with blanks around
    // "=", and is shared through a static pointer until TearDownTestSuite deletes it. "PÁG."
    // finding "pág" shows the lookup ignores case.
    static void SetUpTestSuite() {
        platform::testing::ScratchFolder scratch;
        abbreviations_ = new AbbreviationTable;
        abbreviations_->LoadAbbreviations(
            scratch.Write("portug.abr", W("Sr=senhor\npág=página\nDr = doutor\n")), {});
    }
    static void TearDownTestSuite() { delete abbreviations_; }
    static AbbreviationTable* abbreviations_;
};

AbbreviationTable* NormaliseTextTest::abbreviations_ = nullptr;

TEST_P(NormaliseTextTest, Reads) {
    // A fresh Normaliser per case is cheap, since it holds only a reference to the shared table.
    const Normaliser normaliser(*abbreviations_);
    EXPECT_EQ(U(normaliser.NormaliseText(W(GetParam().text))), GetParam().expected);
}

// Expected texts keep every blank the normaliser writes. Each number gets one added blank and a
// scale word such as "mil " brings its own, so "1.000 casas" has three blanks before "casas".
// "TwentyDigits" shows the split after fifteen digits, and "Date" is read digit by digit because
// of its hyphens.
const Case kCases[] = {
    {"Negative", "-5", "menos cinco "},
    {"DashBetweenBlanks", "casa - rua", "casa , rua"},
    {"DigitsWithHyphens", "5-3", " cinco traço três "},
    {"Date", "22-03-2025", " dois dois traço zero três traço dois zero dois cinco "},
    {"LeadingZeros", "007", "zero zero sete "},
    {"AllZeros", "000", "zero zero zero "},
    {"Thousands", "1.000 casas", "mil   casas"},
    {"ThousandsTwice", "1.000.000", "um milhão  "},
    {"DecimalComma", "3,5", "três vírgula cinco "},
    {"DecimalPoint", "1.5", "um ponto cinco "},
    {"OrdinalSign", "1º", "primeiro "},
    {"FeminineSign", "2ª", "segunda "},
    {"OrdinalO", "3o.", "terceiro "},
    {"OrdinalA", "10a.", "décima "},
    {"PluralOs", "2os.", "segundos "},
    {"PluralAs", "1as.", "primeiras "},
    {"TwentyDigits", "12345678901234567890",
     "cento e vinte e três trilhões quatrocentos e cinqüenta e seis bilhões setecentos e oitenta "
     "e nove milhões doze mil e trezentos e quarenta e cinco sessenta e sete mil e oitocentos e "
     "noventa "},
    {"WordAndNumber", "3kg", "três cájê"},
    {"SpelledWithoutVowel", "CPF", " sêpêéfe"},
    {"SpelledCapitalPair", "BH", "bêagá"},
    {"SpelledCD", "CD", " sê dê"},
    {"Abbreviation", "Sr. Silva", "senhor Silva"},
    {"AbbreviationAnyCase", "na PÁG. 3", "na página três "},
    {"AbbreviationAtTheEnd", "o Sr.", "o Sr."},
    {"AbbreviationWithoutStop", "Sr Silva", "ésseérre Silva"},
    {"Domain", "casa.com", "casa ponto com"},
    {"DomainSpelled", "ab.cd", "ab ponto  sê dê"},
    {"OneSymbol", "?", "interrogação"},
    {"OneAccentedLetter", "à", "A grave"},
    {"OneByteWithoutName", "\x7f", ""},
    {"Currency", "R$ 10", "érre cifrão  dez "},
    {"Ellipsis", "...", "... "},
    {"KeptPunctuation", "Oi! (sim)", "Oi! (sim)"},
    {"NamelessBytes",
     "ai\x01"
     "eu",
     "ai  eu"},
    {"LineBreaksJoin", "casa\tbola\r\nrua", "casabolarua"},
    {"Symbols", "5% & 3+2", "cinco  porcento   é comercial  três  mais dois "},
    {"HyphenatedWord", "guarda-chuva", "guarda-chuva"},
    {"Sentence", "No dia 22 de março de 2025, o Sr. Silva comprou 3,5 kg de café por R$ 12,90.",
     "No dia vinte e dois  de março de dois mil e vinte e cinco , o senhor Silva comprou três "
     "vírgula cinco  cájê de café por érre cifrão  doze vírgula noventa ."},
};

// CaseName<Case> gives each instance its name.
INSTANTIATE_TEST_SUITE_P(Cases, NormaliseTextTest, ::testing::ValuesIn(kCases),
                         platform::testing::CaseName<Case>);

TEST(NormaliserTest, EveryByteAtEveryPlace) {
    // No byte, alone or in any company, reads outside the text or loops.
    AbbreviationTable none;
    // With an empty table, no vowelless word is kept and no abbreviation is expanded.
    const Normaliser normaliser(none);
    // All 256 byte values are tried, each between two copies of every neighbour string.
    for (int a = 0; a < 256; ++a) {
        // The neighbours bring the number, word, dot, hyphen and blank branches next to the byte.
        for (const char* around : {"", "1", "a", ".", "-", " ", "1."}) {
            const std::string text = std::string(around) + static_cast<char>(a) + around;
            normaliser.NormaliseText(text);
            // Dropping the first byte moves the text's start: "1.X1." becomes ".X1.", and a lone
            // byte becomes the empty text.
            normaliser.NormaliseText(text.substr(1));
        }
    }
}

}  // namespace
}  // namespace tts
