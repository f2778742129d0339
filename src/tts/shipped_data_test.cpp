// The shipped data files of voice/irematts/: they load without a message, every phoneme they
// write has a duration and every diphone they name is of known phonemes, and they read
// everyday words and sentences as a Brazilian speaker says them (each case checked by ear and
// by hand: "/" separates the words, ">" marks the stressed phoneme, "_," and the like are
// pauses).
#include <gtest/gtest.h>

#include <set>

#include "platform/testing/scratch_folder.h"

#include "tts/pipeline.h"
#include "tts/testing/texts.h"

namespace tts {
namespace {

using testing::U;
using testing::W;

// Every table file shares this path prefix and differs only by its three-letter extension, so the
// set of five is named in one place.
const std::string kFiles = std::string(DUPLORA_SOURCE_DIR) + "/voice/irematts/portug.";

// The shipped tables are loaded once for the whole suite and shared by every test through the
// static members; a test that needs to change them works on a copy.
class ShippedDataTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        // The tables live from here until TearDownTestSuite deletes them, and every later test
        // reads this same object, so no test may write through tables_.
        tables_ = new VoiceTables;
        std::string error;
        // The five files are passed in the order rules, exceptions, abbreviations, prosody,
        // diphones. A failed load does not stop the setup: the result goes into loaded_ and every
        // message into messages_, and LoadWithoutAMessage checks both.
        loaded_ = LoadVoiceTables(
            *tables_,
            {kFiles + "nrl", kFiles + "exc", kFiles + "abr", kFiles + "pro", kFiles + "dfn"},
            [](const std::string& message) { messages_.push_back(U(message)); }, error);
    }
    static void TearDownTestSuite() { delete tables_; }

    // The phoneme list of a text, one item a word or pause: "k >a z a / _.".
    static std::string Phonemes(const std::string& text) {
        // Each call builds its own pipeline over the shared tables and stops it after the phoneme
        // stage, so no later stage runs.
        Pipeline pipeline(*tables_);
        Utterance utterance;
        utterance.text = W(text);
        pipeline.Run(utterance, Stage::Phonemes);
        std::string out;
        std::string word;
        // Items are joined with " / ". An empty item adds nothing, so a blank line with no symbols
        // before it, or two blank lines in a row, leaves no stray separator.
        const auto add = [&out](const std::string& item) {
            if (item.empty()) return;
            out += (out.empty() ? "" : " / ") + item;
        };
        // Lines starting with ";" and the line "__" are dropped. A blank line closes the current
        // word, a line starting with "_" is a pause item of its own, and any other line is one
        // phoneme symbol added to the word. For the lines "k", ">a", "", "_." the result is "k >a
        // / _.". A word is added only when a blank line follows it, and a pause line does not
        // close the word before it.
        for (const std::string& line : utterance.phonemes) {
            if (line.starts_with(";") || line == "__") continue;
            if (line.empty()) {
                add(word);
                word.clear();
            } else if (line.starts_with("_")) {
                add(line);
            } else {
                std::string symbol = line;
                // The byte 0xA8 is removed from every symbol, so the expected readings never
                // contain it.
                std::erase(symbol, '\xA8');
                word += (word.empty() ? "" : " ") + symbol;
            }
        }
        return U(out);
    }

    // Set in SetUpTestSuite and deleted in TearDownTestSuite.
    static VoiceTables* tables_;
    // The result that LoadVoiceTables returned in SetUpTestSuite.
    static bool loaded_;
    // Every message the loader sent during SetUpTestSuite, in the order it was sent.
    static std::vector<std::string> messages_;
};

VoiceTables* ShippedDataTest::tables_ = nullptr;
bool ShippedDataTest::loaded_ = false;
std::vector<std::string> ShippedDataTest::messages_;

// Besides success with no message, the lower bounds on four table sizes catch a file that loads
// but yields almost nothing; the prosody table has no bound here.
TEST_F(ShippedDataTest, LoadWithoutAMessage) {
    EXPECT_TRUE(loaded_);
    EXPECT_EQ(messages_, std::vector<std::string>{});
    EXPECT_GT(tables_->rules.Count(), 100u);
    EXPECT_GT(tables_->exceptions.Count(), 50u);
    EXPECT_GT(tables_->abbreviations.Count(), 50u);
    EXPECT_GT(tables_->diphones.Count(), 1000u);
}

// The size of each of the five tables, in the engine's order.
std::vector<size_t> Sizes(const VoiceTables& tables) {
    // The order must match the cases of OneFileLoadsAloneAndTheOtherTablesStay, where the case at
    // index i sets entry i of this list to 0.
    return {tables.rules.Count(), tables.exceptions.Count(), tables.abbreviations.Count(),
            tables.prosody.Patterns().size(), tables.diphones.Count()};
}

TEST_F(ShippedDataTest, OneFileLoadsAloneAndTheOtherTablesStay) {
    // An empty file of each kind in turn empties its table (the prosody, which needs its
    // sections, fails); a missing one fails with the engine's text for its kind.
    struct Case {
        // Which of the five tables is loaded alone.
        DataFile file;
        // Whether an empty file loads; when it does, the error must stay empty.
        bool emptyLoads;
        // The exact error text, expected after an empty file that fails and always after a missing
        // file.
        const char* error;
    };
    // The rows follow the order of Sizes, so the row at index i concerns entry i. The rules and
    // the exceptions share one error text, and the diphones share the prosody's.
    const Case cases[] = {
        {DataFile::Rules, true, "Erro na base de dados de português"},
        {DataFile::Exceptions, true, "Erro na base de dados de português"},
        {DataFile::Abbreviations, true, "Erro no arquivo de abreviaturas"},
        {DataFile::Prosody, false, "Erro no arquivo de prosódia"},
        {DataFile::Diphones, true, "Erro no arquivo de prosódia"},
    };
    const platform::testing::ScratchFolder folder;
    // Write returns the path of the file it made, and this one empty file serves all five cases.
    const std::string empty = folder.Write("empty", "");
    // Taken once from the shared tables. Each case compares against it with its own entry set to
    // 0, so the prosody's failed load must still leave its patterns empty.
    const std::vector<size_t> shipped = Sizes(*tables_);
    // Messages are not checked here; only the return value, the error and the sizes are.
    const MessageSink ignore = [](const std::string&) {};
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(i);
        // Each case gets its own copy, so the shared tables stay whole for later tests and each
        // case starts from all five shipped tables.
        VoiceTables tables = *tables_;
        std::string error;
        EXPECT_EQ(LoadVoiceTable(tables, c.file, empty, ignore, error), c.emptyLoads);
        EXPECT_EQ(U(error), c.emptyLoads ? "" : c.error);
        std::vector<size_t> expected = shipped;
        expected[i] = 0;
        // Loading one kind touches only its own table: the other four sizes must still equal the
        // shipped ones.
        EXPECT_EQ(Sizes(tables), expected);
        // The error from the empty load is cleared, so the next check sees only the missing file's
        // text.
        error.clear();
        // A missing file fails for every kind, even those whose empty file loads; the sizes after
        // this load are not checked.
        EXPECT_FALSE(LoadVoiceTable(tables, c.file, folder.Path() + "/missing", ignore, error));
        EXPECT_EQ(U(error), c.error);
    }
}

// Collects every phoneme symbol the rules can write, checks that each has a duration in the
// prosody table, then checks that both halves of each diphone are among those symbols.
TEST_F(ShippedDataTest, EveryPhonemeHasADurationAndEveryDiphoneKnownPhonemes) {
    std::set<std::string> written;
    for (const Rule& rule : tables_->rules.AllRules()) {
        std::string symbol;
        // Only the first 11 bytes of each rule's output are read, and a "&" is appended to close
        // the last symbol. "&" separates symbols, and ">" and 0xA8 are dropped, so the output
        // "k&>a&z&a" adds k, a and z.
        const std::string output = rule.output.substr(0, 11) + "&";
        for (char c : output) {
            if (c == '&') {
                if (!symbol.empty()) written.insert(symbol);
                symbol.clear();
            } else if (c != '\xA8' && c != '>') {
                symbol += c;
            }
        }
    }
    // The pause symbols are added by hand: each of them must also have a duration, and diphones
    // may name them.
    for (const char* pause : {"_", "__", "_,", "_:", "_;", "_.", "_(", "_)", "_!", "_?"})
        written.insert(pause);
    for (const std::string& symbol : written)
        EXPECT_TRUE(tables_->prosody.HasDuration(symbol)) << symbol;
    for (const std::string& diphone : tables_->diphones.Entries()) {
        // Searching from index 1 keeps a first half that is "-" itself whole, so "--a" splits into
        // "-" and "a". The ASSERT stops the test at the first entry with no separator.
        const size_t dash = diphone.find('-', 1);
        ASSERT_NE(dash, std::string::npos) << diphone;
        for (const std::string& half : {diphone.substr(0, dash), diphone.substr(dash + 1)}) {
            std::string lower = half;
            // Halves are compared in lower case, so an upper-case letter in a diphone name must
            // match a lower-case symbol. The cast to unsigned char keeps bytes above 0x7F valid
            // for std::tolower.
            for (char& c : lower)
                c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            EXPECT_TRUE(written.count(lower)) << diphone;
        }
    }
}

// One case: the text to read and the expected output of Phonemes, with words and pauses separated
// by " / ".
struct Reading {
    const char* text;
    const char* phonemes;
};

// Everyday words: the game's objects, its prompts, numbers and time.
const Reading kWords[] = {
    {"mesa", "m >e z a"},
    {"cadeira", "k a d >e y r a"},
    {"lápis", "l >a p i s2"},
    {"caneta", "k a n >e t a"},
    {"livro", "l >i v r w"},
    {"caderno", "k a d >ee r2 n w"},
    {"borracha", "b o rr >a x a"},
    {"tesoura", "t e z >o w r a"},
    {"relógio", "rr e l >oo j i w"},
    {"telefone", "t e l e f >oo n y"},
    {"copo", "k >oo p w"},
    {"prato", "p r >a t w"},
    {"garfo", "g >a r2 f w"},
    {"faca", "f >a k a"},
    {"colher", "k o lh >ee r2"},
    {"panela", "p a n >ee l a"},
    {"chaleira", "x a l >e y r a"},
    {"chave", "x >a v y"},
    {"bolsa", "b >o w s a"},
    {"sapato", "s a p >a t w"},
    {"meia", "m >e y a"},
    {"camisa", "k a m >i z a"},
    {"chapéu", "x a p >ee w"},
    {"guarda-chuva", "g w >a r2 d a / x >u v a"},
    {"óculos", ">oo k u l w s2"},
    {"escova de dentes", "e s2 k >o v a / d j y / d >en t x y s2"},
    {"pente", "p >en t x y"},
    {"espelho", "e s2 p >e lh w"},
    {"toalha", "t o >a lh a"},
    {"sabonete", "s a b o n >e t x y"},
    {"travesseiro", "t r a v e s >e y r w"},
    {"cobertor", "k o b e r2 t >o r2"},
    {"cama", "k >@ m a"},
    {"sofá", "s o f >a"},
    {"tapete", "t a p >e t x y"},
    {"janela", "j a n >ee l a"},
    {"porta", "p >oo r2 t a"},
    {"lâmpada", "l >@ p a d a"},
    {"vela", "v >ee l a"},
    {"maçã", "m a s >@"},
    {"banana", "b a n >@ n a"},
    {"laranja", "l a r >@ j a"},
    {"uva", ">u v a"},
    {"abacaxi", "a b a k a x >i"},
    {"limão", "l i m >@ w"},
    {"melão", "m e l >@ w"},
    {"pão", "p >@ w"},
    {"queijo", "k >e y j w"},
    {"leite", "l >e y t x y"},
    {"café", "k a f >ee"},
    {"açúcar", "a s >u k a r2"},
    {"bola", "b >oo l a"},
    {"boneca", "b o n >ee k a"},
    {"pião", "p i >@ w"},
    {"pipa", "p >i p a"},
    {"bicicleta", "b i s i k l >ee t a"},
    {"avião", "a v i >@ w"},
    {"navio", "n a v >i w"},
    {"trem", "t r >en y"},
    {"ônibus", ">o n i b u s2"},
    {"casa", "k >a z a"},
    {"rua", "rr >u a"},
    {"cidade", "s i d >a d j y"},
    {"escola", "e s2 k >oo l a"},
    {"hora", ">oo r a"},
    {"agora", "a g >oo r a"},
    {"hoje", ">o j y"},
    {"amanhã", "a m @ nh >@"},
    {"ontem", ">on t en y"},
    {"noite", "n >o y t x y"},
    {"dia", "d j >i a"},
    {"tarde", "t >a r2 d j y"},
    {"semana", "s e m >@ n a"},
    {"mês", "m >e s2"},
    {"ano", ">@ n w"},
    {"tempo", "t >en p w"},
    {"água", ">a g w a"},
    {"fogo", "f >o g w"},
    {"terra", "t >ee rr a"},
    {"homem", ">oo m en y"},
    {"mulher", "m u lh >ee r2"},
    {"menino", "m e n >i n w"},
    {"criança", "k r i >@ s a"},
    {"pai", "p >a y"},
    {"mãe", "m >@ y"},
    {"filho", "f >i lh w"},
    {"irmão", "i r2 m >@ w"},
    {"amigo", "a m >i g w"},
    {"gente", "j >en t x y"},
    {"pessoa", "p e s >o a"},
    {"coisa", "k >o y z a"},
    {"nome", "n >o m y"},
    {"número", "n >u m e r w"},
    {"zero", "z >ee r w"},
    {"dois", "d >o y s2"},
    {"três", "t r >e s2"},
    {"quatro", "k w >a t r w"},
    {"cinco", "s >in k w"},
    {"seis", "s >e y s2"},
    {"sete", "s >ee t x y"},
    {"oito", ">o y t w"},
    {"nove", "n >oo v y"},
    {"dez", "d >ee s2"},
    {"onze", ">on z y"},
    {"vinte", "v >in t x y"},
    {"cem", "s >en y"},
    {"mil", "m >i w"},
    {"primeiro", "p r i m >e y r w"},
    {"segundo", "s e g >un d w"},
    {"sim", "s in"},
    {"não", "n @ w"},
    {"obrigado", "o b r i g >a d w"},
    {"olá", "o l >a"},
    {"bom", "b >on"},
    {"boa", "b >o a"},
    {"muito", "m >un y t w"},
    {"pouco", "p >o w k w"},
    {"grande", "g r >@ d j y"},
    {"pequeno", "p e k >e n w"},
    {"novo", "n >o v w"},
    {"velho", "v >ee lh w"},
    {"bonito", "b o n >i t w"},
    {"feliz", "f e l >i s2"},
    {"jogo", "j >o g w"},
    {"carta", "k >a r2 t a"},
    {"par", "p >a r2"},
    {"acertou", "a s e r2 t >o w"},
    {"parabéns", "p a r a b >en y s2"},
    {"tentativas", "t en t a t x >i v a s2"},
    {"você", "v o s >e"},
    {"ele", ">e l y"},
    {"ela", ">ee l a"},
    {"nós", "n >oo s2"},
    {"quando", "k w >@ d w"},
    {"onde", ">on d j y"},
    {"como", "k >o m w"},
    {"quem", "k >en y"},
    {"qual", "k w >a w"},
    {"isso", ">i s w"},
    {"aquilo", "a k >i l w"},
    {"tudo", "t >u d w"},
    {"nada", "n >a d a"},
    {"sempre", "s >en p r y"},
    {"nunca", "n >un k a"},
    {"ainda", "a >in d a"},
    {"depois", "d e p >o y s2"},
    {"antes", ">@ t x y s2"},
    {"homens", ">oo m en y s2"},
    {"imagens", "i m >a j en y s2"},
    {"praia", "p r >a y a"},
    {"meio", "m >e y w"},
    {"passeio", "p a s >e y w"},
    {"paciência", "p a s i >en s i a"},
    {"experiência", "e s2 p e r i >en s i a"},
    {"cônsul", "k >on s u w"},
    {"quinze", "k >in z y"},
    {"seguinte", "s e g >in t x y"},
    {"formam", "f >oo r2 m @ m2"},
    {"nessa", "n >ee s a"},
    {"corda", "k >oo r2 d a"},
    {"porco", "p >o r2 k w"},
    {"porcos", "p >oo r2 k w s2"},
};

// Sentences with numbers, dates, money, abbreviations, questions and lists.
const Reading kSentences[] = {
    {"Bom dia!", "b >on / d j >i a / _!"},
    {"Você quer ouvir as instruções?",
     "v o s >e / k >e r / o w v >i r / a z / in s2 t r u s >on y s2 / _?"},
    {"Escolha o tabuleiro: 1, 2 ou 3.",
     "e s2 k >o lh a / u / t a b u l >e y r w / _: / un / _, / d >o y z / o w / t r >e s2 / _."},
    {"Parabéns, você encontrou todos os pares.",
     "p a r a b >en y s2 / _, / v o s >e / en k on t r >o w / t >o d w z / u s2 / p >a r y s2 / "
     "_."},
    {"Você precisou de 12 tentativas.",
     "v o s >e / p r e s i z >o w / d j y / d >o z y / t en t a t x >i v a s2 / _."},
    {"São 10 horas e 30 minutos.",
     "s >@ w / d >ee s2 / >oo r a z / i / t r >in t a / m i n >u t w s2 / _."},
    {"A casa amarela fica na rua das Flores.",
     "a / k >a z a / a m a r >ee l a / f >i k a / n a / rr >u a / d a s2 / f l >o r y s2 / _."},
    {"O menino comeu o bolo de chocolate.",
     "u / m e n >i n w / k o m >e w / u / b >o l w / d j y / x o k o l >a t x y / _."},
    {"Minha mãe fez café com leite.",
     "m >i nh a / m >@ y / f >e s2 / k a f >ee / k on / l >e y t x y / _."},
    {"Hoje é sábado, 22 de março de 2025.",
     ">o j y / ee / s >a b a d w / _, / v >in t x y / i / d >o y s2 / d j y / m >a r2 s w / d j y "
     "/ d >o y s2 / m >i w / i / v >in t x y / i / s >in k w / _."},
    {"O Sr. Silva mora na Av. Paulista, 1500.",
     "u / s e nh >o r2 / s >i w v a / m >oo r a / n a / a v e n >i d a / p a w l >i s2 t a / _, / "
     "m >i w / i / k i nh >en t w s2 / _."},
    {"Quanto custa o quilo do feijão?",
     "k w >@ t w / k >u s2 t a / u / k >i l w / d w / f e y j >@ w / _?"},
    {"Custa R$ 12,90.",
     "k >u s2 t a / >ee rr y / s i f r >@ w / d >o z y / v >i r2 g u l a / n o v >en t a / _."},
    {"O trem chegou às 7 horas.",
     "u / t r >en y / x e g >o w / a s2 / s >ee t x y / >oo r a s2 / _."},
    {"Ela mora no 3º andar.", ">ee l a / m >oo r a / n w / t e r2 s >e y r w / @ d >a r2 / _."},
    {"As crianças brincam no parque.",
     "a s2 / k r i >@ s a s2 / b r >in k @ m2 / n w / p >a r2 k y / _."},
    {"Não sei onde deixei a chave.",
     "n @ w / s >e y / >on d j y / d e y x >e y / a / x >a v y / _."},
    {"Que dia bonito!", "k >y / d j >i a / b o n >i t w / _!"},
    {"O gato subiu no telhado.", "u / g >a t w / s u b >i w / n w / t e lh >a d w / _."},
    {"Eu gosto de ler livros de história.",
     "e w / g >o s2 t w / d j y / l >e r2 / l >i v r w s2 / d j y / i s2 t >oo r i a / _."},
    {"Vamos ao cinema amanhã à noite?",
     "v >@ m w z / a w / s i n >e m a / a m @ nh >@ / a / n >o y t x y / _?"},
    {"O avião decolou às 18h.",
     "u / a v i >@ w / d e k o l >o w / a s2 / d e z >o y t w / a g >a / _."},
    {"Meu irmão tem 25 anos.",
     "m >e w / i r2 m >@ w / t >en y / v >in t x y / i / s >in k w / >@ n w s2 / _."},
    {"A água do mar está fria.", "a / >a g w a / d w / m >a r / e s2 t >a / f r >i a / _."},
    {"Ele comprou 3,5 kg de arroz.",
     ">e l y / k on p r >o w / t r >e s2 / v >i r2 g u l a / s >in k w / k a j >e / d j y / a rr "
     ">o s2 / _."},
    {"O jogo acabou; você ganhou.",
     "u / j >o g w / a k a b >o w / _; / v o s >e / g @ nh >o w / _."},
    {"Pressione Enter para começar.",
     "p r e s i >o n y / en t >e r2 / p >a r a / k o m e s >a r2 / _."},
    {"A Dra. Ana atende na pág. 4.",
     "a / d o w t >o r a / >@ n a / a t >en d j y / n a / p >a j i n a / k w >a t r w / _."},
    {"Onde fica a estação de trem?",
     ">on d j y / f >i k a / a / e s2 t a s >@ w / d j y / t r >en y / _?"},
    {"Obrigado, até logo.", "o b r i g >a d w / _, / a t >ee / l >o g w / _."},
};

// EXPECT is used rather than ASSERT, so every word is checked and each mismatch names its text.
TEST_F(ShippedDataTest, EverydayWords) {
    for (const Reading& reading : kWords)
        EXPECT_EQ(Phonemes(reading.text), reading.phonemes) << reading.text;
}

// Each sentence runs through the whole pipeline up to phonemes, so numbers, abbreviations and
// punctuation must come out as the spoken words and pauses listed.
TEST_F(ShippedDataTest, Sentences) {
    for (const Reading& reading : kSentences)
        EXPECT_EQ(Phonemes(reading.text), reading.phonemes) << reading.text;
}

}  // namespace
}  // namespace tts
