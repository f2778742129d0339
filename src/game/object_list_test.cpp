// Reading the object list: line ends, the end-of-file byte, the encodings, and the size checks.
#include "game/object_list.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/testing/unreadable_file.h"

namespace game {
namespace {

namespace fs = std::filesystem;
using Lines = std::vector<std::string>;

TEST(ReadObjectLinesTest, SplitsDecodesAndStops) {
    struct Case {
        const char* name;
        std::string bytes;
        Lines lines;
    };
    // "LF CR are two ends": LF ends "gato"; the CR then ends an empty line, because only CR
    // followed by LF is joined. A trailing end adds no line, since the loop stops once the start
    // reaches the size.
    const Case cases[] = {
        {"empty file", "", {}},
        {"last line without end", "gato\nrato", {"gato", "rato"}},
        {"CR LF is one end", "gato\r\nrato\r\n", {"gato", "rato"}},
        {"CR alone ends a line", "gato\rrato\r", {"gato", "rato"}},
        {"LF CR are two ends", "gato\n\rrato", {"gato", "", "rato"}},
        {"empty lines are words", "\ngato\n\n", {"", "gato", ""}},
        {"one empty line", "\r\n", {""}},
        {"kept whole", "  o gato; # x \n", {"  o gato; # x "}},
        {"Ctrl+Z ends the file",
         std::string("gato\nrato\x1a"
                     "pato\n"),
         {"gato", "rato"}},
        {"zero bytes stay", std::string("a\0b\n", 4), {std::string("a\0b", 3)}},
        {"Windows-1252 kept", "c\xe3o\nma\xe7\xe3", {"c\xe3o", "ma\xe7\xe3"}},
        {"UTF-8 converted", "c\xc3\xa3o\nma\xc3\xa7\xc3\xa3", {"c\xe3o", "ma\xe7\xe3"}},
        {"UTF-8 mark dropped", "\xef\xbb\xbfgato\r\nle\xc3\xa3o", {"gato", "le\xe3o"}},
        {"each line decoded on its own",
         "c\xc3\xa3o\nle\xe3o\r\nfog\xc3\xa3o",
         {"c\xe3o", "le\xe3o", "fog\xe3o"}},
        {"a stray byte spoils only its line",
         "fog\xc3\xa3o\nx\xc3\n\xc3\xa9",
         {"fog\xe3o", "x\xc3", "\xe9"}},
        {"mark dropped before a Windows-1252 line",
         "\xef\xbb\xbfle\xe3o\nc\xc3\xa3o",
         {"le\xe3o", "c\xe3o"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ReadObjectLines(c.bytes), c.lines) << c.name;
}

class ObjectFileTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Naming the folder after the process id and the test name keeps concurrent runs and
        // separate tests apart. remove_all clears anything left behind by an earlier run.
        drive_ = fs::temp_directory_path() /
                 ("duplora-list-" + std::to_string(::getpid()) + "-" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(drive_);
        fs::create_directories(drive_ / "tarvel");
    }
    void TearDown() override { fs::remove_all(drive_); }

    void WriteList(const std::string& bytes) {
        std::ofstream(drive_ / "tarvel" / "duplora.mem", std::ios::binary) << bytes;
    }
    ObjectList Load() {
        // Drive letter C is mapped to the test folder, so the Windows path below resolves inside
        // it.
        platform::Paths paths({{'C', drive_.string()}});
        return LoadObjectFile(paths, "C:\\tarvel\\duplora.mem");
    }

    fs::path drive_;
};

// Writes "palavra i" with CR LF for i from 1 to count; a count of 0 gives an empty file.
std::string NumberedLines(int count) {
    std::string bytes;
    for (int i = 1; i <= count; ++i)
        bytes += "palavra " + std::to_string(i) + "\r\n";
    return bytes;
}

TEST_F(ObjectFileTest, SizeChecks) {
    struct Case {
        int lines;
        ObjectListStatus status;
    };
    // 0 lines load, since a too-short list is refused only when a board is chosen. 250 is the
    // largest accepted count, and 251 is the first one refused.
    for (const Case& c :
         {Case{0, ObjectListStatus::Loaded}, Case{1, ObjectListStatus::SingleLine},
          Case{2, ObjectListStatus::Loaded}, Case{250, ObjectListStatus::Loaded},
          Case{251, ObjectListStatus::TooLong}, Case{1000, ObjectListStatus::TooLong}}) {
        WriteList(NumberedLines(c.lines));
        ObjectList list = Load();
        EXPECT_EQ(list.status, c.status) << c.lines;
        if (c.status == ObjectListStatus::Loaded) {
            // The size is asserted first, so back() is never called on a list of the wrong length.
            // The last line then shows nothing was dropped.
            ASSERT_EQ(list.lines.size(), static_cast<size_t>(c.lines));
            if (c.lines > 0) {
                EXPECT_EQ(list.lines.back(), "palavra " + std::to_string(c.lines));
            }
        }
    }
}

TEST_F(ObjectFileTest, OneLineHoldingAWordIsStillRefused) {
    // A single line without an end still counts as one line. The refusal depends on the count, not
    // on the word.
    WriteList("gato");
    EXPECT_EQ(Load().status, ObjectListStatus::SingleLine);
}

TEST_F(ObjectFileTest, NameMatchedWithoutRegardToCase) {
    // The file is written under an upper-case name but loaded through the lower-case path. Loading
    // it shows the name is matched without regard to case.
    std::ofstream(drive_ / "tarvel" / "DUPLORA.MEM", std::ios::binary) << "a\nb\n";
    ObjectList list = Load();
    EXPECT_EQ(list.status, ObjectListStatus::Loaded);
    EXPECT_EQ(list.lines, (Lines{"a", "b"}));
}

TEST_F(ObjectFileTest, MissingFileOrAFolderOfThatName) {
    EXPECT_EQ(Load().status, ObjectListStatus::Missing);
    // A folder with the file's name counts as Missing, not Unreadable.
    fs::create_directory(drive_ / "tarvel" / "duplora.mem");
    EXPECT_EQ(Load().status, ObjectListStatus::Missing);
}

TEST_F(ObjectFileTest, FileThatCannotBeRead) {
    // The file exists but cannot be read, which is the only case reported as Unreadable.
    const platform::testing::UnreadableFile list(drive_ / "tarvel" / "duplora.mem");
    EXPECT_EQ(Load().status, ObjectListStatus::Unreadable);
}

}  // namespace
}  // namespace game
