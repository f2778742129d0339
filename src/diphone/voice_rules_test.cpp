// The default voice's rules and exceptions (voice/regras.rgr, voice/portug.exc): the game's
// words come out as they should be said, every rule loads into its own key's list whole, and
// everything the rules write is spelled in the notation whose units are recorded
// (voice/notacao.txt).
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "diphone/rule_tables.h"
#include "diphone/testing/voice_fixture.h"
#include "diphone/translator.h"
#include "platform/text_encoding.h"

namespace diphone {
namespace {

std::string VoicePath(const std::string& name) {
    return std::string(DUPLORA_SOURCE_DIR) + "/voice/" + name;
}

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

class VoiceRules : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(tables_.LoadTranslatorRules(VoicePath("regras.rgr")));
        ASSERT_TRUE(tables_.LoadTranslatorExceptions(VoicePath("portug.exc")));
    }
    // The texts of the game are Windows-1252; the test writes them in UTF-8.
    std::string Say(const std::string& utf8) const {
        return TranslateText(tables_, platform::Utf8ToCp1252(utf8));
    }

    RuleTables tables_;
};

// The game's words ---------------------------------------------------------------------------

struct Spoken {
    const char* text;
    const char* phonetic;
};

TEST_F(VoiceRules, GameTextsSayWhatTheyShould) {
    const Spoken cases[] = {
        // Cards: stress, open and closed vowels, nasals, digraphs, glides.
        {"cadeira", "[ k/a/ d/E^/y/ r/ah]"},
        {"lápis", "[ l/A/ p/i/s]"},
        {"chapéu", "[ x/a/ p/E/w]"},
        {"maçã", "[ m/a/ s/A~]"},
        {"pão", "[ p/A~w]"},
        {"uva", "[U/ v/ah]"},
        {"bola", "[ b/O/ l/ah]"},
        {"copo", "[ k/O/ p/uh]"},
        {"colher", "[ k/o^/ lh/E/ r]"},
        {"garfo", "[ g/A/ r/ f/uh]"},
        {"abacaxi", "[a/ b/a/ k/a/ x/I]"},
        {"óculos", "[O/ k/u/ l/uh/s]"},
        {"caminhão", "[ k/a^/ m/i/ nh/A~w]"},
        {"bicicleta", "[ b/i/ s/i/ k/l/E/ t/ah]"},
        {"queijo", "[ k/E^/y/ j/uh]"},
        {"leite", "[ l/E^/y/ tch/ih]"},
        {"balde", "[ b/A/w/ dj/ih]"},
        {"relógio", "[ rr/e^/ l/O/ j/i/ uh]"},
        {"travesseiro", "[ t/r/a/ v/e^/ s/E^/y/ r/uh]"},
        {"guarda-chuva", "[ gw/A/ r/ d/ah][ /_-][ x/U/ v/ah]"},
        {"escova de dentes", "[e^/s/ k/O^/ v/ah][ dj/ih][ d/E~/ tch/ih/s]"},
        // Prompts, menu and messages.
        {"Deseja instruções?", "[ d/e^/ z/E^/ j/ah][i~/s/ t/r/u/ s/O~y/s][ /_?]"},
        {"Selecione um tabuleiro para o jogo:",
         "[ s/e^/ l/e^/ s/i/ O^/ n/ih][u~][ t/a/ b/u/ l/E^/y/ r/uh][ p/A/ r/ah][uh][ j/O^/ g/uh]"
         "[ /_:]"},
        {"1 para 4x4 - 16 peças",
         "[ /_1][ p/A/ r/ah][ /_4][ /_x][ /_4][ /_-][ /_1][ /_6][ p/E/ s/ah/s]"},
        {"K - Informa coluna atual na linha.",
         "[ /_k][ /_-][i~/ f/O/ r/ m/ah][ k/o^/ l/U/ n/ah][a/ t/u/ A/w][ n/ah][ l/I/ nh/ah]"
         "[ /_.]"},
        {"Use as setas para conhecer o tabuleiro",
         "[U/ z/ih][ah/s][ s/E/ t/ah/s][ p/A/ r/ah][ k/o^/ nh/e^/ s/E^/ r][uh]"
         "[ t/a/ b/u/ l/E^/y/ r/uh]"},
        {"Você fez: 3 tentativas", "[ v/o^/ s/E^][ f/E^/s][ /_:][ /_3][ t/e~/ t/a/ tch/I/ v/ah/s]"},
        {"Obrigado por jogar o Duplora.",
         "[o^/ b/r/i/ g/A/ d/uh][ p/o^/ r][ j/o^/ g/A/ r][uh][ d/u/ p/l/O/ r/ah][ /_.]"},
        {"Não achei o arquivo de objetos.",
         "[ n/A~w][a/ x/E^/y][uh][a/ r/ k/I/ v/uh][ dj/ih][o^/ b/ j/E/ t/uh/s][ /_.]"},
    };
    for (const Spoken& c : cases)
        EXPECT_EQ(Say(c.text), c.phonetic) << c.text;
}

// The stressed vowels of each group of a phonetic string, one count per word.
std::vector<int> StressesPerWord(const std::string& phonetic) {
    std::vector<int> counts;
    for (char c : phonetic) {
        if (c == '[') counts.push_back(0);
        if (!counts.empty() && std::string("AEIOU").find(c) != std::string::npos) ++counts.back();
    }
    return counts;
}

// Hand-checked words (src/diphone/testing/common_words.txt, word=phonetic string).
TEST_F(VoiceRules, CommonWordsSayWhatTheyShould) {
    const std::string path =
        std::string(DUPLORA_SOURCE_DIR) + "/src/diphone/testing/common_words.txt";
    int checked = 0;
    for (const std::string& line : Lines(ReadFile(path))) {
        const size_t equals = line.find('=');
        if (line.empty() || line[0] == '#' || equals == std::string::npos) continue;
        const std::string word = line.substr(0, equals);
        EXPECT_EQ(Say(word), line.substr(equals + 1)) << word;
        ++checked;
    }
    EXPECT_GE(checked, 300) << "the table is there whole";
}

// Articles, prepositions, object pronouns and conjunctions lean on the word next to them and
// are said without a stress of their own; every other word has exactly one stressed vowel.
const std::set<std::string>& UnstressedWords() {
    static const std::set<std::string> words = {
        "a",   "\xe0", "\xe0s", "ao",  "aos",  "as",  "o",    "os",  "e",   "de",  "da",
        "das", "do",   "dos",   "dum", "duns", "num", "nuns", "na",  "nas", "no",  "nos",
        "em",  "com",  "sem",   "sob", "por",  "per", "pra",  "pro", "que", "se",  "me",
        "te",  "lhe",  "lhes",  "lha", "lhas", "lho", "lhos", "lo",  "la",  "los", "las",
        "mo",  "ma",   "mos",   "mas", "nem",  "ou",  "um",   "uns"};
    return words;
}

TEST_F(VoiceRules, EveryWordOfTheBrazilianWordListHasOneStressedVowel) {
    const std::string list = ReadFile("/usr/share/dict/brazilian");
    if (list.empty()) GTEST_SKIP() << "/usr/share/dict/brazilian is missing (package wbrazilian)";
    int words = 0;
    std::vector<std::string> wrong;
    for (const std::string& utf8 : Lines(list)) {
        std::string word = platform::Utf8ToCp1252(utf8);
        // A word without a vowel (HTTP) is spelled letter by letter, with no stress at all.
        const bool vowel = std::any_of(word.begin(), word.end(), [](char c) {
            return std::string("aeiouAEIOU").find(c) != std::string::npos ||
                   static_cast<unsigned char>(c) >= 0xC0;
        });
        if (!vowel) continue;
        ++words;
        const std::string phonetic = TranslateText(tables_, word);
        for (char& c : word)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        const int expected = UnstressedWords().count(word) ? 0 : 1;
        const std::vector<int> counts = StressesPerWord(phonetic);
        if (counts.size() != 1 || counts[0] != expected) wrong.push_back(utf8 + " " + phonetic);
    }
    EXPECT_GT(words, 250000);
    EXPECT_TRUE(wrong.empty()) << wrong.size() << " words, the first: " << wrong.front()
                               << (wrong.size() > 1 ? ", " + wrong[1] : "");
}

// Loading the rule file ------------------------------------------------------------------------

// A rule line as the loader cuts it, with its parts before they are cut to their capacities.
struct RuleLine {
    int number = 0;
    std::string left, match, right, output;
    bool complete = false;  // all four separators were found in order
};

std::vector<RuleLine> RuleLines() {
    std::vector<RuleLine> rules;
    int number = 0;
    for (const std::string& line : Lines(ReadFile(VoicePath("regras.rgr")))) {
        ++number;
        const size_t open = line.find('(');
        if (open == std::string::npos) continue;
        const size_t close = line.find(')', open + 1);
        const size_t equals = close == std::string::npos ? close : line.find('=', close + 1);
        const size_t bar = equals == std::string::npos ? equals : line.find('|', equals + 1);
        RuleLine rule;
        rule.number = number;
        rule.left = line.substr(0, open);
        rule.match = line.substr(open + 1, close == std::string::npos ? close : close - open - 1);
        if (equals != std::string::npos) {
            rule.right = line.substr(close + 1, equals - close - 1);
            rule.output =
                line.substr(equals + 1, bar == std::string::npos ? bar : bar - equals - 1);
        }
        rule.complete = equals != std::string::npos;
        const auto key = rule.match.empty() ? 0 : static_cast<unsigned char>(rule.match[0]);
        if (key >= 32 && key <= 95) rules.push_back(rule);
    }
    return rules;
}

TEST_F(VoiceRules, EveryRuleIsWholeAndInItsOwnKeysList) {
    const std::vector<RuleLine> rules = RuleLines();
    ASSERT_FALSE(rules.empty());
    std::map<char, int> count;
    std::set<char> closed;  // keys whose run of lines has ended
    char previous = 0;
    for (const RuleLine& r : rules) {
        const char key = r.match[0];
        EXPECT_TRUE(r.complete) << "line " << r.number << " lacks a separator";
        EXPECT_LE(r.left.size(), 5u) << "line " << r.number;
        EXPECT_LE(r.match.size(), 5u) << "line " << r.number;
        EXPECT_LE(r.right.size(), 5u) << "line " << r.number;
        EXPECT_LE(r.output.size(), 11u) << "line " << r.number;
        // A rule that returns to a key after another key's rules joins the other key's list.
        EXPECT_EQ(closed.count(key), 0u) << "line " << r.number << " returns to key " << key;
        if (previous != 0 && previous != key) closed.insert(previous);
        previous = key;
        ++count[key];
    }
    for (const auto& [key, expected] : count) {
        int listed = 0;
        for (const Rule* r = tables_.List(static_cast<unsigned char>(key)); r; r = r->next) {
            EXPECT_EQ(r->match[0], key) << "in the list of " << key;
            ++listed;
        }
        EXPECT_EQ(listed, expected) << "key " << key;
    }
}

// The notation ---------------------------------------------------------------------------------

// The letters of voice/notacao.txt, each with its espeak-ng phonemes.
std::map<std::string, std::string> Notation() {
    std::map<std::string, std::string> entries;
    for (const std::string& line : Lines(ReadFile(VoicePath("notacao.txt")))) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream fields(line);
        std::string letters, phonemes;
        fields >> letters >> phonemes;
        entries[letters] = phonemes;
    }
    return entries;
}

// True when `text`, upper case read as lower, is a run of notation entries (longest first).
bool SpelledInNotation(const std::map<std::string, std::string>& notation, std::string text) {
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    size_t at = 0;
    while (at < text.size()) {
        size_t longest = 0;
        for (size_t n = 1; n <= 4 && at + n <= text.size(); ++n) {
            if (notation.count(text.substr(at, n))) longest = n;
        }
        if (longest == 0) return false;
        at += longest;
    }
    return true;
}

TEST_F(VoiceRules, NotationTableNamesPhonemesForEveryEntry) {
    const auto notation = Notation();
    for (const char* letters : {"a",  "a^", "a~", "e",  "e^",  "o",  "o^", "w",  "y",   "x",  "j",
                                "nh", "lh", "r",  "rr", "tch", "dj", "ks", "nn", "ew^", "aw~"}) {
        EXPECT_EQ(notation.count(letters), 1u) << letters;
    }
    for (const auto& [letters, phonemes] : notation)
        EXPECT_FALSE(phonemes.empty()) << letters;
}

TEST_F(VoiceRules, EveryRuleOutputIsSpelledInTheNotation) {
    const auto notation = Notation();
    for (int key = 32; key <= 95; ++key) {
        for (const Rule* r = tables_.List(static_cast<unsigned char>(key)); r; r = r->next) {
            std::string letters;
            for (char c : r->output)
                if (c != ' ') letters += c;
            EXPECT_TRUE(SpelledInNotation(notation, letters))
                << r->left << "(" << r->match << ")" << r->right << "=" << r->output;
        }
    }
}

// The units the synthesizer asks for while it says `texts` with the voice's rules and
// exceptions and a database of `units`.
std::vector<UnitEvent> UnitsAskedFor(const std::vector<std::string>& texts,
                                     const std::vector<testing::Unit>& units) {
    testing::VoiceFixture voice;
    voice.WriteUnitsFile("regras.rgr", ReadFile(VoicePath("regras.rgr")));
    voice.WriteUnitsFile("portug.exc", ReadFile(VoicePath("portug.exc")));
    voice.WriteDatabase(units);
    EXPECT_EQ(voice.Load(), 0);
    for (const std::string& text : texts) {
        const std::string phonetic =
            TranslateText(voice.synth.Tables(), platform::Utf8ToCp1252(text));
        voice.synth.SpeakPhonetic(phonetic, false);
    }
    return voice.events;
}

// Every unit the synthesizer asks for while it says the game's objects and some of its texts
// is named in the notation and fits the 8 characters of an index name. A first pass with no
// units finds every name asked for, fallbacks included; a second pass with all of them
// present leaves only the names the segments ask for first.
TEST_F(VoiceRules, UnitsOfTheGamesWordsAreNamedInTheNotation) {
    std::vector<std::string> texts = Lines(ReadFile(VoicePath("objetos.txt")));
    texts.insert(texts.end(), {"Deseja instruções?", "Gerando tabuleiro...",
                               "O objetivo do jogo é formar pares de dois objetos",
                               "Enter sempre é utilizado para marcar um bloco qualquer",
                               "Em todo o tabuleiro, sempre existirão dois objetos",
                               // Words whose vowel follows a letter taken by the rule before.
                               "família óleo auxílio quota água linguiça"});
    std::set<std::string> names;
    for (const UnitEvent& e : UnitsAskedFor(texts, {}))
        if (e.name[0] != '_') names.insert(e.name);
    std::vector<testing::Unit> units;
    for (const std::string& name : names)
        units.push_back(testing::MakeUnit(name, 20));

    const auto notation = Notation();
    const std::vector<UnitEvent> asked = UnitsAskedFor(texts, units);
    ASSERT_FALSE(asked.empty());
    for (const UnitEvent& e : asked) {
        if (e.name[0] == '_') continue;  // a spelled character, played from the letters folder
        EXPECT_FALSE(e.missing) << e.name;
        EXPECT_LE(e.name.size(), 8u) << e.name;
        std::string letters = e.name.substr(1);
        for (const auto& [mark, spelled] : {std::pair{"CIRC", "^"}, std::pair{"TIL", "~"}}) {
            for (size_t at; (at = letters.find(mark)) != std::string::npos;)
                letters.replace(at, std::string(mark).size(), spelled);
        }
        EXPECT_TRUE(SpelledInNotation(notation, letters)) << e.name;
        // Without a vowel a unit is a coda or the head of a cluster, one consonant letter: an
        // onset such as lh or kw is only recorded with its vowel.
        if (letters.find_first_of("aeiouAEIOU") == std::string::npos) {
            EXPECT_EQ(letters.size(), 1u) << e.name;
        }
    }
}

// Exceptions ------------------------------------------------------------------------------------

struct ExceptionLine {
    std::string word, replacement;
};

std::vector<ExceptionLine> ExceptionLines() {
    std::vector<ExceptionLine> entries;
    for (const std::string& line : Lines(ReadFile(VoicePath("portug.exc")))) {
        const size_t equals = line.find('=');
        if (equals == std::string::npos) continue;
        const size_t bar = line.find('|', equals);
        entries.push_back(
            {line.substr(0, equals),
             line.substr(equals + 1, bar == std::string::npos ? bar : bar - equals - 1)});
    }
    return entries;
}

bool IsMark(char c) {
    return c == '\'' || c == '`' || c == '^' || c == '~' || c == '"';
}

// A word in any other form never matches, since words are compared byte for byte as the
// translator holds them; two entries for one word leave it open which one is used.
TEST_F(VoiceRules, ExceptionWordsAreWrittenAsTheTranslatorHoldsThem) {
    const std::vector<ExceptionLine> entries = ExceptionLines();
    ASSERT_GE(entries.size(), 300u);
    std::set<std::string> seen;
    for (const ExceptionLine& e : entries) {
        EXPECT_TRUE(seen.insert(e.word).second) << "twice: " << e.word;
        ASSERT_FALSE(e.word.empty());
        for (size_t i = 0; i < e.word.size(); ++i) {
            const char c = e.word[i];
            const bool after_vowel =
                i > 0 && std::string("aeiou").find(e.word[i - 1]) != std::string::npos;
            EXPECT_TRUE((c >= 'a' && c <= 'z') || (IsMark(c) && after_vowel)) << e.word;
        }
        for (char c : e.replacement)
            EXPECT_TRUE(std::isalpha(static_cast<unsigned char>(c)) || IsMark(c)) << e.word;
    }
}

// The replacements exist to put the stress right, so each must leave exactly one stressed
// vowel (none in the unstressed words): the ending rules run again over a replacement and
// can add a second mark.
TEST_F(VoiceRules, EveryExceptionSaysOneStressedVowel) {
    for (const ExceptionLine& e : ExceptionLines()) {
        const std::string phonetic = TranslateText(tables_, e.word);
        int stressed = 0;
        for (char c : phonetic)
            stressed += std::string("AEIOU").find(c) != std::string::npos;
        EXPECT_EQ(stressed, UnstressedWords().count(e.word) ? 0 : 1)
            << e.word << " -> " << phonetic;
    }
}

}  // namespace
}  // namespace diphone
