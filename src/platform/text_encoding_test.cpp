// Windows-1252 <-> UTF-8 conversion, UTF-8 validity and the case folding of Windows-1252 names.
#include "platform/text_encoding.h"

#include <gtest/gtest.h>

namespace platform {
namespace {

// One row of the table: a Windows-1252 byte, its code point and its UTF-8 bytes.
struct ByteCase {
    uint8_t byte;
    char32_t codePoint;
    const char* utf8;
};

TEST(TextEncodingTest, BytesMapToTheirCharacters) {
    const ByteCase cases[] = {
        {0x41, U'A', "A"},
        {0x80, 0x20AC, "\xE2\x82\xAC"},  // euro sign
        {0x81, 0x0081, "\xC2\x81"},      // unassigned: its own value
        {0x8A, 0x0160, "\xC5\xA0"},
        {0x8D, 0x008D, "\xC2\x8D"},
        {0x8F, 0x008F, "\xC2\x8F"},
        {0x90, 0x0090, "\xC2\x90"},
        {0x93, 0x201C, "\xE2\x80\x9C"},
        {0x96, 0x2013, "\xE2\x80\x93"},
        {0x99, 0x2122, "\xE2\x84\xA2"},
        {0x9D, 0x009D, "\xC2\x9D"},
        {0x9F, 0x0178, "\xC5\xB8"},
        {0xA0, 0x00A0, "\xC2\xA0"},
        {0xE7, 0x00E7, "\xC3\xA7"},  // c cedilla
        {0xFF, 0x00FF, "\xC3\xBF"},
    };
    // Each row is checked in four directions: byte to code point, byte to UTF-8, UTF-8 back to the
    // byte, and code point back to the byte.
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.byte));
        EXPECT_EQ(Cp1252ToCodePoint(c.byte), c.codePoint);
        const std::string one(1, static_cast<char>(c.byte));
        const std::string utf8 = c.utf8;
        EXPECT_EQ(Cp1252ToUtf8(one), utf8);
        EXPECT_EQ(Utf8ToCp1252(utf8), one);
        EXPECT_EQ(CodePointToCp1252(c.codePoint), c.byte);
    }
}

// All 256 bytes, including NUL and the five unassigned ones, must give well-formed UTF-8 and come
// back unchanged.
TEST(TextEncodingTest, EveryByteSurvivesTheRoundTrip) {
    std::string all;
    for (int b = 0; b < 256; ++b)
        all.push_back(static_cast<char>(b));
    const std::string utf8 = Cp1252ToUtf8(all);
    EXPECT_TRUE(IsValidUtf8(utf8));
    EXPECT_EQ(Utf8ToCp1252(utf8), all);
}

// 0x80 and 0x9F are C1 controls whose bytes hold € and Ÿ instead. 0x0100 and up lie outside the
// code page, and 0x110000 lies beyond Unicode.
TEST(TextEncodingTest, CharactersOutsideTheCodePageHaveNoByte) {
    for (char32_t cp : {char32_t{0x0080}, char32_t{0x009F}, char32_t{0x0100}, char32_t{0x65E5},
                        char32_t{0x1F600}, char32_t{0x110000}}) {
        EXPECT_FALSE(CodePointToCp1252(cp).has_value()) << static_cast<uint32_t>(cp);
    }
}

struct Utf8Case {
    const char* name;
    std::string utf8;
    bool valid;
    std::string cp1252;  // what survives the conversion
};

// Well-formed text can still lose characters, as "C1 control" does, because U+0080 has no byte.
// Malformed bytes make the text invalid and are skipped. Literals such as "a\x80" "b" are split so
// that the hex escape stops before the b.
TEST(TextEncodingTest, Utf8InputIsCheckedAndBadSequencesDropped) {
    const Utf8Case cases[] = {
        {"plain", "a\xC3\xA7\xC3\xA3o", true, "a\xE7\xE3o"},
        {"empty", "", true, ""},
        {"outside code page", "x\xE6\x97\xA5y", true, "xy"},
        {"four bytes", "\xF0\x9F\x98\x80!", true, "!"},
        {"C1 control", "\xC2\x80", true, ""},
        {"overlong two", "\xC0\x80z", false, "z"},
        {"overlong three", "\xE0\x80\x80z", false, "z"},
        {"surrogate", "\xED\xA0\x80z", false, "z"},
        {"beyond unicode", "\xF4\x90\x80\x80z", false, "z"},
        {"lone continuation",
         "a\x80"
         "b",
         false, "ab"},
        {"bad lead",
         "a\xFF"
         "b",
         false, "ab"},
        {"broken sequence",
         "\xC3"
         "b",
         false, "b"},
        {"cut off at end", "ab\xE2\x82", false, "ab"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(IsValidUtf8(c.utf8), c.valid);
        EXPECT_EQ(Utf8ToCp1252(c.utf8), c.cp1252);
    }
}

// A valid prefix cut short gives 0, a non-continuation byte gives -1, and a complete sequence
// gives its length even when more text follows.
TEST(TextEncodingTest, DecodeTellsIncompleteFromMalformed) {
    char32_t cp = 0;
    EXPECT_EQ(DecodeUtf8("", cp), 0);
    EXPECT_EQ(DecodeUtf8("\xE2\x82", cp), 0);
    EXPECT_EQ(DecodeUtf8("\xE2\x41", cp), -1);
    EXPECT_EQ(DecodeUtf8("\xE2\x82\xAC rest", cp), 3);
    EXPECT_EQ(cp, 0x20AC);
}

TEST(TextEncodingTest, CaseFoldingCoversAccentedLetters) {
    struct Case {
        std::string a, b;
        bool equal;
    };
    // "[" and "{" differ by 0x20 like a case pair, but only a-z are shifted, so they stay unequal.
    // ÷ is kept out of the shift, so it never matches ×.
    const Case cases[] = {
        {"Duplora", "dUPLORA", true},
        {"a\xE7\xE3o", "A\xC7\xC3O", true},  // ação / AÇÃO
        {"\x9A\x9C\x9E\xFF", "\x8A\x8C\x8E\x9F", true},
        {"\xF7", "\xD7", false},  // division and multiplication signs are not letters
        {"\xDF", "\xFF", false},  // sharp s has no upper case here
        {"[", "{", false},
        {"ab", "abc", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.a + " / " + c.b);
        EXPECT_EQ(EqualNoCase(c.a, c.b), c.equal);
    }
    EXPECT_EQ(UpperCp1252('\xE9'), '\xC9');
    EXPECT_EQ(UpperCp1252('1'), '1');
}

}  // namespace
}  // namespace platform
