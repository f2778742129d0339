// The registry's REGEDIT4 file: keys and values found as RegQueryValueExA finds them, with
// their types kept.
#include "platform/registry.h"

#include <gtest/gtest.h>

#include "platform/testing/scratch_folder.h"

namespace platform {
namespace {

// Each test writes its own registry file into a fresh scratch folder and reads it back through a
// Registry that uses the default file path, with drive C mapped to that folder.
class RegistryTest : public ::testing::Test {
  protected:
    void WriteFile(const std::string& text) { scratch_.Write("WINDOWS/REGISTRY.REG", text); }
    std::optional<RegistryValue> Query(std::string_view key, std::string_view name,
                                       std::string_view root = "HKEY_LOCAL_MACHINE") const {
        return registry_.QueryValue(root, key, name);
    }

    testing::ScratchFolder scratch_;
    // Members are built in declaration order, and registry_ keeps a reference to paths_, so paths_
    // must stay declared before registry_.
    Paths paths_{{{'C', scratch_.Path()}}};
    Registry registry_{paths_};
};

// Uses CRLF line endings, a comment line, a hex value continued over two lines by a trailing
// backslash, an escaped quote, an unparseable dword and a value name given twice.
const char kFile[] =
    "REGEDIT4\r\n"
    "\r\n"
    "; MBROLA voices\r\n"
    "[HKEY_LOCAL_MACHINE\\SOFTWARE\\TCTS\\Mbrola\\databases\\br4]\r\n"
    "@=\"C:\\\\mbrola\\\\br4\\\\br4\"\r\n"
    "\"Rate\"=dword:00003e80\r\n"
    "\"Expand\"=hex(2):25,41,25,00\r\n"
    "\"Bytes\"=hex:01,ff,\\\r\n"
    "  7f\r\n"
    "\"Quote\"=\"a\\\"b\"\r\n"
    "\"Broken\"=dword:xyz\r\n"
    "\r\n"
    "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Outro]\r\n"
    "\"Nome\"=\"primeiro\"\r\n"
    "\"Nome\"=\"segundo\"\r\n";

TEST_F(RegistryTest, ValuesKeepTheirTypeAndBytes) {
    WriteFile(kFile);
    struct Case {
        const char* key;
        const char* name;
        std::optional<RegistryValue> expected;
    };
    // The data keeps the string's terminating zero byte, which the brace form with a length spells
    // out. The default value's doubled backslashes come back single: 17 characters plus the zero
    // make 18. Dword 00003e80 comes back little-endian as 80 3e 00 00.
    const Case cases[] = {
        {"SOFTWARE\\TCTS\\Mbrola\\databases\\br4", "",
         RegistryValue{kRegSz, {"C:\\mbrola\\br4\\br4\0", 18}}},
        {"software\\tcts\\MBROLA\\databases\\BR4\\", "",
         RegistryValue{kRegSz, {"C:\\mbrola\\br4\\br4\0", 18}}},
        {"SOFTWARE\\TCTS\\Mbrola\\databases\\br4", "rate",
         RegistryValue{kRegDword, {"\x80\x3e\0\0", 4}}},
        {"SOFTWARE\\TCTS\\Mbrola\\databases\\br4", "Expand",
         RegistryValue{kRegExpandSz, {"%A%\0", 4}}},
        {"SOFTWARE\\TCTS\\Mbrola\\databases\\br4", "Bytes",
         RegistryValue{kRegBinary, "\x01\xff\x7f"}},
        {"SOFTWARE\\TCTS\\Mbrola\\databases\\br4", "Quote", RegistryValue{kRegSz, {"a\"b\0", 4}}},
        {"SOFTWARE\\TCTS\\Mbrola\\databases\\br4", "Broken", std::nullopt},
        {"SOFTWARE\\TCTS\\Mbrola\\databases\\br4", "Missing", std::nullopt},
        {"SOFTWARE\\TCTS\\Mbrola\\databases\\en1", "", std::nullopt},
        {"SOFTWARE\\Outro", "Nome", RegistryValue{kRegSz, {"segundo\0", 8}}},
        {"SOFTWARE\\Outro", "", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " / " + c.name);
        const std::optional<RegistryValue> value = Query(c.key, c.name);
        // ASSERT ends the whole test at the first case whose presence differs; SCOPED_TRACE names
        // that case.
        ASSERT_EQ(value.has_value(), c.expected.has_value());
        if (!value) continue;
        EXPECT_EQ(value->type, c.expected->type);
        EXPECT_EQ(value->data, c.expected->data);
    }
    // Registry lookups accept HKLM as the short form of HKEY_LOCAL_MACHINE, but any other or
    // unknown root finds nothing.
    EXPECT_TRUE(Query("SOFTWARE\\Outro", "Nome", "HKLM"));
    EXPECT_FALSE(Query("SOFTWARE\\Outro", "Nome", "HKEY_CURRENT_USER"));
    EXPECT_FALSE(Query("SOFTWARE\\Outro", "Nome", "HKEY_NOWHERE"));
    EXPECT_TRUE(registry_.KeyExists("HKLM", "SOFTWARE\\Outro"));
    EXPECT_FALSE(registry_.KeyExists("HKLM", "SOFTWARE\\Outro\\Sub"));
}

TEST_F(RegistryTest, FileWithoutHeaderOrMissingHoldsNoKey) {
    // Nothing has been written yet, so this query runs against a missing file.
    EXPECT_FALSE(Query("SOFTWARE\\Outro", "Nome"));
    WriteFile("[HKEY_LOCAL_MACHINE\\SOFTWARE\\Outro]\n\"Nome\"=\"x\"\n");
    EXPECT_FALSE(Query("SOFTWARE\\Outro", "Nome"));
    // The header is still recognised after a leading blank line.
    WriteFile("\nREGEDIT4\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Outro]\n\"Nome\"=\"x\"\n");
    EXPECT_TRUE(Query("SOFTWARE\\Outro", "Nome"));
}

TEST_F(RegistryTest, DeletionsAndBrokenLinesCountAsMissing) {
    // This file deletes one value and one key, leaves a key header unclosed, and gives key D a
    // string without its closing quote, a hex byte with three digits and a non-numeric hex type.
    // The length 11 passed to std::string keeps the embedded NUL, which a plain literal would cut
    // off.
    WriteFile(
        "REGEDIT4\n"
        "[HKEY_LOCAL_MACHINE\\A]\n\"v\"=\"1\"\n\"w\"=\"2\"\n\"w\"=-\n"
        "[HKEY_LOCAL_MACHINE\\B]\n\"v\"=\"1\"\n[-HKEY_LOCAL_MACHINE\\B]\n"
        "[HKEY_LOCAL_MACHINE\\C\n\"v\"=\"1\"\n"
        "[HKEY_LOCAL_MACHINE\\D]\n\"v\"=\"unclosed\n\"w\"=hex:1,2,345\n\"x\"=hex(zz):00\n" +
        std::string("\"nul\"=\"a\0b\"\n", 11));
    EXPECT_TRUE(Query("A", "v"));
    EXPECT_FALSE(Query("A", "w"));
    EXPECT_FALSE(Query("B", "v"));
    EXPECT_FALSE(Query("C", "v"));
    EXPECT_FALSE(Query("D", "v"));
    EXPECT_FALSE(Query("D", "w"));
    EXPECT_FALSE(Query("D", "x"));
    const auto nul = Query("D", "nul");
    ASSERT_TRUE(nul);
    // The embedded NUL stays in the data, and the terminating zero follows it.
    EXPECT_EQ(nul->data, std::string("a\0b\0", 4));
}

// Bytes written by hand for a typed value are held to the shape the type promises its readers.
TEST_F(RegistryTest, HexValuesTakeTheShapeOfTheirType) {
    // Dword data must be exactly 4 bytes. String types get a terminating zero appended only when
    // the last byte is not already zero, so 41,00 stays two bytes and an empty hex(2) becomes one
    // zero byte. Binary data stays as listed, even when empty.
    WriteFile(
        "REGEDIT4\n[HKEY_LOCAL_MACHINE\\H]\n"
        "\"d4\"=hex(4):80,3e,00,00\n\"d2\"=hex(4):80,3e\n\"d0\"=hex(4):\n"
        "\"s\"=hex(1):41,42\n\"e\"=hex(2):\n\"z\"=hex(2):41,00\n\"b\"=hex:\n");
    const auto d4 = Query("H", "d4");
    ASSERT_TRUE(d4);
    EXPECT_EQ(d4->type, kRegDword);
    EXPECT_EQ(d4->data, std::string("\x80\x3e\0\0", 4));
    EXPECT_FALSE(Query("H", "d2"));
    EXPECT_FALSE(Query("H", "d0"));
    struct Case {
        const char* name;
        uint32_t type;
        std::string data;
    };
    const Case cases[] = {
        {"s", kRegSz, std::string("AB\0", 3)},
        {"e", kRegExpandSz, std::string(1, '\0')},
        {"z", kRegExpandSz, std::string("A\0", 2)},
        {"b", kRegBinary, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto value = Query("H", c.name);
        ASSERT_TRUE(value);
        EXPECT_EQ(value->type, c.type);
        EXPECT_EQ(value->data, c.data);
    }
}

}  // namespace
}  // namespace platform
