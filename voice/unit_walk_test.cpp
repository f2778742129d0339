// The rules never ask for a unit that the shipped database lacks: every rule of regras.rgr is
// reached by a few words made from its own contexts, and those words, the exception words and
// a sample of Debian's Brazilian word list are spoken with the real voice into a sink that keeps
// nothing, every unit asked for looked up in the drive folder's database.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "diphone/rule_tables.h"
#include "diphone/synthesizer.h"
#include "diphone/translator.h"
#include "platform/paths.h"
#include "platform/profile.h"
#include "platform/testing/scratch_folder.h"
#include "platform/text_encoding.h"

namespace {

const std::string kDrive = DRIVE_DIR;
const std::string kUnitsFolder = kDrive + "/tarvel/som/difones";
const char* const kWordList = "/usr/share/dict/brazilian";
constexpr size_t kWordListStep = 20;  // every 20th word: about 14 000, a second or two

// Keeps nothing: only the units asked for matter here.
class SilentSink : public diphone::SoundSink {
  public:
    void PlayImageAndWait(const uint8_t*, size_t) override {}
    bool SpeechBusy() override { return false; }
    void WaitMessage() override {}
};

// The shipped voice loaded as the speech layer loads it at the configured speed, reporting
// every unit it is asked for.
class SilentVoice {
  public:
    SilentVoice() : paths_({{'C', kDrive}}), profile_(paths_), synth_(paths_, profile_, sink_) {
        synth_.SetUnitObserver(&events_);
    }

    int Load() {
        const std::string speed =
            profile_.GetString("KORVAL.INI", "TRADUTOR", "VELOCIDADE", "3", 80);
        synth_.baseName =
            profile_.GetString("KORVAL.INI", "SINTETIZADOR", "DIFONES" + speed, "", 80)
                .substr(0, 8);
        return synth_.LoadSynthesizer();
    }
    const diphone::RuleTables& Tables() const { return synth_.Tables(); }

    // The names the synthesizer found neither in the database nor in the letters folder while
    // it spoke `text` (Windows-1252, one piece as the translator receives it).
    std::vector<std::string> MissingUnits(std::string_view text) {
        events_.clear();
        synth_.SpeakPhonetic(diphone::TranslateText(synth_.Tables(), text), false);
        std::vector<std::string> missing;
        for (const diphone::UnitEvent& e : events_)
            if (e.missing) missing.push_back(e.name);
        return missing;
    }

  private:
    platform::Paths paths_;
    platform::Profile profile_;
    SilentSink sink_;
    diphone::Synthesizer synth_;
    std::vector<diphone::UnitEvent> events_;
};

// Every unit missing while a list of words was spoken, with the first words that asked for it
// and what each word stands for (its rule, or nothing).
class MissingReport {
  public:
    void Add(const std::vector<std::string>& units, const std::string& word,
             const std::string& source) {
        for (const std::string& unit : units) {
            Entry& entry = entries_[unit];
            if (entry.count++ < kWordsShown)
                entry.words.push_back(source.empty() ? word : source + ": " + word);
        }
    }
    bool Empty() const { return entries_.empty(); }
    // One line a missing unit: "$KA missing 12 times, e.g. (C)= k: capa; ...".
    std::string Text() const {
        std::string text;
        for (const auto& [unit, entry] : entries_) {
            text += platform::Cp1252ToUtf8(unit) + " missing " + std::to_string(entry.count) +
                    " times, e.g.";
            for (const std::string& word : entry.words)
                text += " " + platform::Cp1252ToUtf8(word) + ";";
            text += "\n";
        }
        return text;
    }

  private:
    static constexpr int kWordsShown = 3;
    struct Entry {
        int count = 0;
        std::vector<std::string> words;
    };
    std::map<std::string, Entry> entries_;
};

std::string RuleText(const diphone::Rule& rule) {
    return rule.left + "(" + rule.match + ")" + rule.right + "=" + rule.output;
}

// Words that reach a rule ---------------------------------------------------------------------

// The letters that meet one context character; `edge` when the word's edge meets it, so that
// nothing may stand beyond it.
struct Piece {
    std::string letters;
    bool edge = false;
};
using Pieces = std::vector<Piece>;

// The vowels that never glide, so that a vowel class stays the vowel of its syllable: an i
// or u beside another vowel glides, and beside the rule's own glide would spell words no one
// writes, such as "pauue".
const Pieces kVowels = {{"a"}, {"e"}, {"o"}};

std::string Lower(std::string text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return text;
}

// Each class character stands for a few letters of its class; any other character is itself.
Pieces LeftPieces(char c, bool outermost) {
    switch (c) {
        case '#':
            return kVowels;
        case '%':
            return {{"", true}};
        case ']':
            return {{"a"}, {"o"}};
        case '_':
            return outermost ? Pieces{{"a"}, {"", true}} : Pieces{{"a"}};
        case '|':
            return {{"n"}, {"r"}, {"s"}};
        default:
            return {{Lower(std::string(1, c))}};
    }
}

// The asterisk and the opening bracket do not move: when another character follows in the
// context, that one stands for both.
Pieces RightPieces(char c, bool outermost) {
    switch (c) {
        case '#':
            return kVowels;
        case '%':
            return {{"", true}};
        case '&':
            return {{"l"}, {"m"}, {"n"}, {"r"}, {"z"}};
        case '*':
            return outermost ? Pieces{{"t"}} : Pieces{{""}};
        case '+':
            return {{"e"}, {"i"}};
        case '[':
            return outermost ? Pieces{{"", true}, {"t"}} : Pieces{{""}};
        case '\\':
            return {{""}, {"s"}};
        default:
            return {{Lower(std::string(1, c))}};
    }
}

// Every way to spell a context: the product of its characters' pieces, in reading order.
std::vector<Piece> Spellings(const std::string& context, bool left) {
    std::vector<Piece> spellings = {{}};
    for (size_t i = 0; i < context.size(); ++i) {
        const bool outermost = left ? i == 0 : i + 1 == context.size();
        const Pieces pieces =
            left ? LeftPieces(context[i], outermost) : RightPieces(context[i], outermost);
        std::vector<Piece> longer;
        for (const Piece& head : spellings) {
            for (const Piece& piece : pieces) {
                longer.push_back({head.letters + piece.letters, head.edge || piece.edge});
            }
        }
        spellings = std::move(longer);
    }
    return spellings;
}

bool IsAccentMark(char c) {
    return std::string_view("'`^~\"").find(c) != std::string_view::npos;
}
bool IsVowelOrMark(char c) {
    return IsAccentMark(c) || std::string_view("aeiou").find(c) != std::string_view::npos;
}

// What may stand before the letters when the context leaves the word's start open: nothing or
// a neutral syllable, and before a vowel an onset of its own as well, since a vowel after the
// syllable's vowel starts a syllable of its own; an accent mark at the head needs a vowel
// that can carry it.
std::vector<std::string> Prefixes(const std::string& letters) {
    if (letters.empty()) return {"", "pa"};
    if (IsAccentMark(letters[0])) return {letters[0] == '"' ? "gu" : "pa"};
    if (IsVowelOrMark(letters[0])) return {"", "p", "t", "pa"};
    return {"", "pa"};
}

// The vowels a consonant may open a syllable with, as Portuguese writes them.
const std::vector<std::string> kNuclei = {"a",  "e",  "i",  "o",  "u",  "a'", "e'",  "i'",  "o'",
                                          "u'", "a^", "e^", "o^", "a~", "o~", "a~o", "a~e", "o~e"};

// What may follow the letters when the context leaves the word's end open, as Portuguese
// spells it: after a vowel the end, a plural s or another syllable; after a consonant every
// vowel, both at the end and before another syllable, since the rules say a final vowel
// otherwise than one inside the word; after a lone consonant also the end or another
// syllable, the consonant then a coda. Two consonants (but a plural s) open a syllable that
// needs its vowel, as the bl of "bloco".
std::vector<std::string> Suffixes(const std::string& letters) {
    const size_t n = letters.size();
    if (n == 0 || IsVowelOrMark(letters[n - 1])) return {"", "s", "pa", "pi"};
    std::vector<std::string> suffixes;
    if (n < 2 || IsVowelOrMark(letters[n - 2]) || letters[n - 1] == 's') {
        suffixes = {"", "pa", "pi"};
    }
    for (const std::string& vowel : kNuclei) {
        suffixes.push_back(vowel);
        suffixes.push_back(vowel + "pa");
    }
    return suffixes;
}

std::set<std::string> WordsFor(const diphone::Rule& rule) {
    std::set<std::string> words;
    for (const Piece& left : Spellings(rule.left, true)) {
        for (const Piece& right : Spellings(rule.right, false)) {
            const std::string letters = left.letters + Lower(rule.match) + right.letters;
            const auto before = left.edge ? std::vector<std::string>{""} : Prefixes(letters);
            const auto after = right.edge ? std::vector<std::string>{""} : Suffixes(letters);
            for (const std::string& b : before)
                for (const std::string& a : after)
                    words.insert(b + letters + a);
        }
    }
    return words;
}

// Letters no context can spell: the w and y that stay themselves only beside no letter, and
// accent marks that no vowel's rule takes with it.
const std::map<std::string, std::vector<std::string>> kHandMadeWords = {
    {"(W)= w", {"w\""}}, {"(Y)=i", {"y\""}},      {"(')=", {"ab'"}},
    {"(\")=", {"ai\""}}, {"(^)=", {"qua^ntico"}},
};

// A rule, the words made for it, and those of them whose translation applies it.
struct WalkedRule {
    const diphone::Rule* rule;
    std::set<std::string> words;
    std::vector<std::string> reaching;
};

std::vector<WalkedRule> WordsForEveryRule(const diphone::RuleTables& tables) {
    std::vector<WalkedRule> all;
    for (int key = 32; key <= 95; ++key) {
        for (const diphone::Rule* r = tables.List(static_cast<unsigned char>(key)); r;
             r = r->next) {
            WalkedRule entry{r, WordsFor(*r), {}};
            const auto extra = kHandMadeWords.find(RuleText(*r));
            if (extra != kHandMadeWords.end())
                entry.words.insert(extra->second.begin(), extra->second.end());
            all.push_back(std::move(entry));
        }
    }
    return all;
}

// Fills each rule's reaching words. The rules are rewritten in their lists' order, each
// writing "{n}" for its place in `rules`, so that a word's phonetic string names the rules
// applied to it; which rule applies depends on the contexts alone, never on the outputs.
bool FindReachingWords(std::vector<WalkedRule>& rules, const std::string& exceptions) {
    std::string text;
    for (size_t i = 0; i < rules.size(); ++i) {
        const diphone::Rule& r = *rules[i].rule;
        text += r.left + "(" + r.match + ")" + r.right + "={" + std::to_string(i) + "}\n";
    }
    platform::testing::ScratchFolder scratch;
    diphone::RuleTables marked;
    if (!marked.LoadTranslatorRules(scratch.Write("regras.rgr", text))) return false;
    if (!marked.LoadTranslatorExceptions(exceptions)) return false;
    for (size_t i = 0; i < rules.size(); ++i) {
        const std::string mark = "{" + std::to_string(i) + "}";
        for (const std::string& word : rules[i].words) {
            if (diphone::TranslateText(marked, word).find(mark) != std::string::npos)
                rules[i].reaching.push_back(word);
        }
    }
    return true;
}

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

class UnitWalk : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!std::filesystem::is_directory(kUnitsFolder)) {
            GTEST_SKIP() << kDrive << " has not been built";
        }
        ASSERT_EQ(voice_.Load(), 0) << "the voice in " << kDrive << " does not load";
    }

    void WalkRules() {
        rules_ = WordsForEveryRule(voice_.Tables());
        ASSERT_FALSE(rules_.empty());
        ASSERT_TRUE(FindReachingWords(rules_, kUnitsFolder + "/portug.exc"));
    }

    SilentVoice voice_;
    std::vector<WalkedRule> rules_;
};

// A rule no word reaches is a rule this walk does not check: its words need mending (or the
// rule is shadowed by the rules before it).
TEST_F(UnitWalk, EveryRuleIsReachedByItsWords) {
    ASSERT_NO_FATAL_FAILURE(WalkRules());
    for (const WalkedRule& r : rules_) {
        std::string tried;
        for (const std::string& word : r.words)
            tried += " " + word;
        EXPECT_FALSE(r.reaching.empty()) << RuleText(*r.rule) << " is reached by none of" << tried;
    }
}

TEST_F(UnitWalk, EveryRuleSpeaksFromRecordedUnits) {
    ASSERT_NO_FATAL_FAILURE(WalkRules());
    MissingReport report;
    size_t words = 0;
    for (const WalkedRule& r : rules_) {
        for (const std::string& word : r.reaching) {
            report.Add(voice_.MissingUnits(word), word, RuleText(*r.rule));
            ++words;
        }
    }
    EXPECT_GT(words, 0u);
    EXPECT_TRUE(report.Empty()) << "over " << words << " words:\n" << report.Text();
}

// Whole words the exception table replaces: their replacements go through the rules as well.
TEST_F(UnitWalk, EveryExceptionWordSpeaksFromRecordedUnits) {
    const auto& exceptions = voice_.Tables().Exceptions();
    ASSERT_FALSE(exceptions.empty());
    MissingReport report;
    for (const diphone::Exception& e : exceptions) {
        // A comment line loads as an entry that no word can match.
        if (e.word.find_first_not_of("abcdefghijklmnopqrstuvwxyz'`^~\"") != std::string::npos)
            continue;
        report.Add(voice_.MissingUnits(e.word), e.word, "");
    }
    EXPECT_TRUE(report.Empty()) << report.Text();
}

// The pieces the speaking path hands the translator: runs of blanks, letters and bytes from
// 128 up. Digits and other characters are said from recorded files, not from units.
std::vector<std::string> TranslatedPieces(const std::string& text) {
    std::vector<std::string> pieces;
    std::string piece;
    for (const char c : text) {
        const auto byte = static_cast<uint8_t>(c);
        if (byte == ' ' || (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') ||
            byte >= 128) {
            piece += c;
        } else if (!piece.empty()) {
            pieces.push_back(std::move(piece));
            piece.clear();
        }
    }
    if (!piece.empty()) pieces.push_back(std::move(piece));
    return pieces;
}

TEST_F(UnitWalk, SampleOfTheBrazilianWordListSpeaksFromRecordedUnits) {
    if (!std::filesystem::exists(kWordList)) GTEST_SKIP() << kWordList << " is not installed";
    std::istringstream lines(ReadFile(kWordList));
    MissingReport report;
    size_t words = 0;
    std::string line;
    for (size_t number = 0; std::getline(lines, line); ++number) {
        if (number % kWordListStep != 0) continue;
        const std::string word = platform::Utf8ToCp1252(line);
        for (const std::string& piece : TranslatedPieces(word))
            report.Add(voice_.MissingUnits(piece), word, "");
        ++words;
    }
    EXPECT_GT(words, 0u);
    EXPECT_TRUE(report.Empty()) << "over " << words << " words of " << kWordList << ":\n"
                                << report.Text();
}

}  // namespace
