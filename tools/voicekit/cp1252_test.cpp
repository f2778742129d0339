// UTF-8 to Windows-1252, and the conversion of the kit's text files.
#include "voicekit/cp1252.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/testing/scratch_folder.h"
#include "voicekit/file_io.h"

namespace voicekit {
namespace {

TEST(Utf8ToCp1252, ConvertsPortugueseAndTheHighControls) {
    struct Case {
        std::string utf8;
        std::string cp1252;
    };
    const Case cases[] = {
        {"abc", "abc"},
        {"ma\xC3\xA7\xC3\xA3", "ma\xE7\xE3"},  // maçã
        {"\xC3\x81gua", "\xC1gua"},            // Água
        {"\xE2\x82\xAC", "\x80"},              // euro sign
        {"\xE2\x80\xA6", "\x85"},              // ellipsis
        {"\xC5\xB8", "\x9F"},                  // Y with diaeresis
        {"\xC3\xBF", "\xFF"},                  // y with diaeresis
        {"", ""},
    };
    for (const Case& c : cases) {
        const Cp1252Text out = Utf8ToCp1252(c.utf8);
        EXPECT_TRUE(out.ok) << c.utf8;
        EXPECT_EQ(out.bytes, c.cp1252) << c.utf8;
    }
}

TEST(Utf8ToCp1252, RefusesWhatItCannotCarryAndSaysWhere) {
    struct Case {
        std::string utf8;
        size_t offset;
    };
    const Case cases[] = {
        {"ab\xC4\x81", 2},        // U+0101 has no Windows-1252 byte
        {"a\x80", 1},             // continuation byte without a lead
        {"ab\xC3", 2},            // sequence cut short
        {"\xC0\x80", 0},          // overlong NUL
        {"x\xED\xA0\x80", 1},     // surrogate
        {"\xF4\x90\x80\x80", 0},  // beyond U+10FFFF
        {"\xC2\x81", 0},          // U+0081 is one of the unassigned bytes, not a character
    };
    for (const Case& c : cases) {
        const Cp1252Text out = Utf8ToCp1252(c.utf8);
        EXPECT_FALSE(out.ok);
        EXPECT_EQ(out.bad_offset, c.offset);
    }
}

TEST(Cp1252, UnassignedBytes) {
    for (int b = 0; b < 256; ++b) {
        const bool unassigned = b == 129 || b == 141 || b == 143 || b == 144 || b == 157;
        EXPECT_EQ(IsAssignedCp1252(static_cast<uint8_t>(b)), !unassigned) << b;
    }
}

// Each test has a folder of its own: ctest runs the tests of this fixture side by side.
class ConvertTextFileTest : public testing::Test {
  protected:
    std::string Path(const char* name) const { return scratch_.Path() + "/" + name; }
    platform::testing::ScratchFolder scratch_;
};

TEST_F(ConvertTextFileTest, WritesWindowsLinesInTheCodePage) {
    ASSERT_TRUE(WriteWholeFile(Path("in.txt"), "\xEF\xBB\xBFmesa\nl\xC3\xA1pis\r\navi\xC3\xA3o"));
    const TextFileResult result = ConvertTextFile(Path("in.txt"), Path("sub/out.txt"));
    ASSERT_TRUE(result.ok) << result.error;
    std::string out;
    ASSERT_TRUE(ReadWholeFile(Path("sub/out.txt"), out));
    EXPECT_EQ(out, "mesa\r\nl\xE1pis\r\navi\xE3o\r\n");
}

TEST_F(ConvertTextFileTest, ACharacterOutsideTheCodePageStopsTheBuild) {
    ASSERT_TRUE(WriteWholeFile(Path("in.txt"), "mesa\ncadeira\nx\xE2\x86\x92y\n"));
    const TextFileResult result = ConvertTextFile(Path("in.txt"), Path("out.txt"));
    EXPECT_FALSE(result.ok);
    EXPECT_NE(result.error.find(":3:"), std::string::npos) << result.error;
    EXPECT_FALSE(std::filesystem::exists(Path("out.txt")));
}

TEST_F(ConvertTextFileTest, APlatformKeepsItsBlocksAndAMisplacedMarkerSaysItsLine) {
    ASSERT_TRUE(WriteWholeFile(Path("in.txt"),
                               ";@linux\nLinux\n;@end\n;@windows\nWindows\n;@end\nVOZ=0\n"));
    ASSERT_TRUE(ConvertTextFile(Path("in.txt"), Path("out.txt"), Platform::kWindows).ok);
    std::string out;
    ASSERT_TRUE(ReadWholeFile(Path("out.txt"), out));
    EXPECT_EQ(out, "Windows\r\nVOZ=0\r\n");
    // Without a platform the markers are text like any other.
    ASSERT_TRUE(ConvertTextFile(Path("in.txt"), Path("out.txt")).ok);
    ASSERT_TRUE(ReadWholeFile(Path("out.txt"), out));
    EXPECT_EQ(out.substr(0, 9), ";@linux\r\n");

    ASSERT_TRUE(WriteWholeFile(Path("bad.txt"), "a\n;@end\n"));
    const TextFileResult bad =
        ConvertTextFile(Path("bad.txt"), Path("bad-out.txt"), Platform::kLinux);
    EXPECT_FALSE(bad.ok);
    EXPECT_NE(bad.error.find(":2:"), std::string::npos) << bad.error;
    EXPECT_FALSE(std::filesystem::exists(Path("bad-out.txt")));
}

TEST_F(ConvertTextFileTest, MissingSource) {
    EXPECT_FALSE(ConvertTextFile(Path("none.txt"), Path("out.txt")).ok);
}

}  // namespace
}  // namespace voicekit
