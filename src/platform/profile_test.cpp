// The profile reader against small INI files in a temporary drive folder.
#include "platform/profile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/testing/scratch_folder.h"

namespace platform {
namespace {
namespace fs = std::filesystem;

// Mixed CR LF and LF line ends on purpose.
const std::string kKorvalIni =
    "; a remark\r\n"
    "orphan=before any section\r\n"
    "[Video]\r\n"
    "CorLetra = 14\r\n"
    "CORLETRA=99\n"
    "Vazio=\r\n"
    "Espacos =  \t a b   \r\n"
    "Aspas=\"  quoted  \"\n"
    "Simples='x'\r\n"
    "Mista=\"x'\r\n"
    "SoAspa=\"\r\n"
    "Longo=0123456789\r\n"
    "  ;Comentado=1\r\n"
    "SemIgual\r\n"
    "Igual=a=b\r\n"
    "Bytes=\x80\xFF\x01z\r\n"
    "Nul=ab" +
    std::string(1, '\0') +
    "cd\r\n"
    "  [ braille ]  ; remark after the name\r\n"
    "MODO=2\r\n"
    "[VIDEO]\r\n"
    "Outra=later section of the same name\r\n";

// The fixture's drive C: root holds Windows/korval.ini with kKorvalIni and tarvel/Outro.ini with a
// single [s] section whose k is "outro"; the tests expect a name without a folder to resolve to
// the Windows folder here.
class ProfileTest : public ::testing::Test {
  protected:
    void SetUp() override {
        root_ = scratch_.Path();
        fs::create_directories(root_ + "/Windows");
        fs::create_directories(root_ + "/tarvel");
        // Binary mode writes the CR LF pairs and the NUL byte of kKorvalIni exactly as they stand,
        // with no line-end translation.
        std::ofstream(root_ + "/Windows/korval.ini", std::ios::binary) << kKorvalIni;
        // The folder and file names on disk differ in case from the names the lookups below use,
        // so those lookups only pass if Paths matches names without regard to case.
        std::ofstream(root_ + "/tarvel/Outro.ini", std::ios::binary) << "[s]\nk=outro\n";
    }
    testing::ScratchFolder scratch_;
    std::string root_;
};

// Worked cases: Longo with buffer 5 keeps 5 - 1 = 4 characters, "0123", and buffers 1 and 0 both
// give "". Mista's quotes do not match and SoAspa is a single character, so both keep their
// quotes.
TEST_F(ProfileTest, ValuesFollowTheReadingRules) {
    // Drive C: maps to the scratch folder, and the Windows folder lies under it.
    Paths paths({{'C', root_}});
    Profile profile(paths);
    struct Case {
        std::string section, key, fallback;
        size_t buffer;
        std::string expected;
    };
    const Case cases[] = {
        {"VIDEO", "corletra", "d", 80, "14"},  // case ignored, first key wins
        {"video", "Vazio", "d", 80, ""},       // an empty value is not the default
        {"VIDEO", "Espacos", "d", 80, "a b"},
        {"VIDEO", "Aspas", "d", 80, "  quoted  "},
        {"VIDEO", "Simples", "d", 80, "x"},
        {"VIDEO", "Mista", "d", 80, "\"x'"},
        {"VIDEO", "SoAspa", "d", 80, "\""},
        {"VIDEO", "Igual", "d", 80, "a=b"},
        {"VIDEO", "Bytes", "d", 80, "\x80\xFF\x01z"},
        {"VIDEO", "Nul", "d", 80, "ab"},
        {"VIDEO", "Longo", "d", 5, "0123"},
        {"VIDEO", "Longo", "d", 1, ""},
        {"VIDEO", "Longo", "d", 0, ""},
        {"BRAILLE", "modo", "0", 80, "2"},
        {"VIDEO", "Ausente", "abcdef", 80, "abcdef"},
        {"VIDEO", "Ausente", "abcdef", 3, "ab"},
        {"VIDEO", "Ausente", "x  ", 80, "x"},
        {"VIDEO", "orphan", "d", 80, "d"},
        {"VIDEO", "Comentado", "d", 80, "d"},
        {"VIDEO", ";Comentado", "d", 80, "d"},
        {"VIDEO", "SemIgual", "d", 80, "d"},
        {"VIDEO", "Outra", "d", 80, "d"},  // only the first VIDEO section counts
        {"NADA", "MODO", "d", 80, "d"},
        {"", "orphan", "d", 80, "d"},
    };
    for (const auto& c : cases) {
        // The trace names the section, key and buffer of a failing case.
        SCOPED_TRACE(c.section + "/" + c.key + " buffer " + std::to_string(c.buffer));
        EXPECT_EQ(profile.GetString("KORVAL.INI", c.section, c.key, c.fallback, c.buffer),
                  c.expected);
    }
}

// A name holding \, / or : is used as given. outro.ini without a folder is looked for only in the
// Windows folder, so it is missing even though tarvel holds it.
TEST_F(ProfileTest, FileNamesWithAFolderAreTakenAsTheyStand) {
    Paths paths({{'C', root_}});
    Profile profile(paths);
    struct Case {
        std::string file, expected;
        bool exists;
    };
    const Case cases[] = {
        {"korval.ini", "d", true},  // no folder: the Windows folder, which has no [s]
        {"C:\\TARVEL\\outro.INI", "outro", true},
        {"\\tarvel\\Outro.ini", "outro", true},
        {"outro.ini", "d", false},  // not in the Windows folder
        {"C:\\tarvel\\nada.ini", "d", false},
        {"C:\\tarvel", "d", false},
        {"E:\\korval.ini", "d", false},
        {"", "d", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        // Every case asks for S/K. korval.ini has no [s] section, so that lookup returns the
        // default "d".
        EXPECT_EQ(profile.GetString(c.file, "S", "K", "d", 80), c.expected);
        EXPECT_EQ(profile.FileExists(c.file), c.exists);
    }
}

TEST_F(ProfileTest, AnyBytesAreReadSafely) {
    std::string junk = "[s\r\rk=1\n[]\n=\n[s]\r\n\r\n";
    for (int i = 0; i < 4096; ++i)
        junk.push_back(static_cast<char>((i * 167 + 13) % 256));
    // The last line has no LF, so NextLine hands back the rest of the text as the final line. The
    // earlier stray CRs and arbitrary bytes must not stop the scan before [t].
    junk += "\n[t]\nlong=" + std::string(100000, 'x') + "\nk=ok";  // no line end at the end
    std::ofstream(root_ + "/Windows/junk.ini", std::ios::binary) << junk;
    Paths paths({{'C', root_}});
    Profile profile(paths);
    EXPECT_EQ(profile.GetString("junk.ini", "t", "k", "d", 255), "ok");
    // Buffer 255 cuts the 100000-character value to 254 characters.
    EXPECT_EQ(profile.GetString("junk.ini", "t", "long", "d", 255), std::string(254, 'x'));
}

}  // namespace
}  // namespace platform
