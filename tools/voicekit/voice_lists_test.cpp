// The character list, the word list and the file names of number words.
#include "voicekit/voice_lists.h"

#include <gtest/gtest.h>

namespace voicekit {
namespace {

// Each expected name follows NumberWordFile's steps: "dezesseis" becomes "_dezesseis" and is cut
// to 8 characters, "_dezesse"; "trilhões" turns its õ into o, giving "_trilhoes", cut to
// "_trilhoe"; short words such as "e" keep their whole name.
TEST(NumberWordFile, NamesTheProgramLooksFor) {
    const std::pair<const char*, const char*> cases[] = {
        {"zero", "_zero"},
        {"tres", "_tres"},
        {"dezesseis", "_dezesse"},
        {"dezessete", "_dezeset"},
        {"quatorze", "_quatorz"},
        {"trezentos", "_trezent"},
        {"quatrocentos", "_quatroc"},
        {"mil", "_mil"},
        {"milh\xC3\xA3o", "_milhao"},
        {"milh\xC3\xB5"
         "es",
         "_milhoes"},
        {"trilh\xC3\xB5"
         "es",
         "_trilhoe"},
        {"e", "_e"},
    };
    for (const auto& [word, file] : cases) {
        EXPECT_EQ(NumberWordFile(word), std::optional<std::string>(file)) << word;
    }
}

// "" gives "_", which is too short; "três" keeps ê, which is not an ASCII letter; "\xFF" alone is
// not valid UTF-8, so the conversion fails; the blank and the slash are not letters.
TEST(NumberWordFile, RefusesNamesThatAreNotPlainLetters) {
    for (const char* word : {"", "tr\xC3\xAAs", "a b", "x/y", "\xFF"}) {
        EXPECT_EQ(NumberWordFile(word), std::nullopt) << word;
    }
}

// Covers comments, blank lines, a CR LF ending and blanks around both fields, which are trimmed
// away.
TEST(ParseCharacterList, ReadsCodesAndNames) {
    const ListResult list = ParseCharacterList(
        "# comment\n"
        "\n"
        "65=\xC3\xA1\r\n"
        "  231 = c\xC3\xAA cedilha  \n"
        "61=igual\n");
    ASSERT_TRUE(list.ok()) << list.error;
    ASSERT_EQ(list.utterances.size(), 3u);
    EXPECT_EQ(list.utterances[0].file, "_65");
    EXPECT_EQ(list.utterances[0].spoken, "\xC3\xA1");
    EXPECT_EQ(list.utterances[1].file, "_231");
    EXPECT_EQ(list.utterances[1].spoken, "c\xC3\xAA cedilha");
    EXPECT_EQ(list.utterances[2].spoken, "igual");
}

// Each error names the line it was found on. "00065" has more than 3 digits; 129 passes the range
// check but is not an assigned Windows-1252 byte; a repeated code is reported at its second line;
// "\xC3" is cut-off UTF-8; "\x01" is a control byte.
TEST(ParseCharacterList, RefusesBadLinesWithTheirNumber) {
    const std::pair<const char*, const char*> cases[] = {
        {"65\n", "line 1:"},
        {"# a\n300=x\n", "line 2:"},
        {"31=x\n", "line 1:"},
        {"127=x\n", "line 1:"},
        {"129=x\n", "line 1:"},
        {"6a=x\n", "line 1:"},
        {"00065=x\n", "line 1:"},
        {"65=\n", "line 1:"},
        {"65=a\n66=b\n65=c\n", "line 3:"},
        {"65=\xC3\n", "line 1:"},
        {"65=a\x01"
         "b\n",
         "line 1:"},
    };
    for (const auto& [text, where] : cases) {
        const ListResult list = ParseCharacterList(text);
        EXPECT_FALSE(list.ok()) << text;
        EXPECT_TRUE(list.error.starts_with(where)) << text << " -> " << list.error;
    }
}

// "_hora" has no "=", so it is spoken as the key without its underscore; "e=i" is stored under
// "_e" but spoken as "i".
TEST(ParseWordList, WordsNamedSoundsAndSpokenForms) {
    const ListResult list = ParseWordList(
        "# numbers\n"
        "trezentos\n"
        "tres=tr\xC3\xAAs\n"
        "e=i\n"
        "_MENOS=menos\n"
        "_hora\n");
    ASSERT_TRUE(list.ok()) << list.error;
    ASSERT_EQ(list.utterances.size(), 5u);
    const std::pair<const char*, const char*> expected[] = {{"_trezent", "trezentos"},
                                                            {"_tres", "tr\xC3\xAAs"},
                                                            {"_e", "i"},
                                                            {"_MENOS", "menos"},
                                                            {"_hora", "hora"}};
    for (size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(list.utterances[i].file, expected[i].first);
        EXPECT_EQ(list.utterances[i].spoken, expected[i].second);
    }
}

// "_" has no letters, "_toolongname" is longer than 8 characters and "_a1" has a digit; "cem=" has
// an "=" but no spoken text.
TEST(ParseWordList, RefusesWordsThatCollideOrCannotBeNamed) {
    const char* cases[] = {
        "dezesseis\n_dezesse=x\n",  // two recordings for one file
        "tr\xC3\xAAs\n",            // "_três" is no plain name: the word needs its own
        "_\n",
        "_toolongname\n",
        "_a1\n",
        "cem=\n",
    };
    for (const char* text : cases)
        EXPECT_FALSE(ParseWordList(text).ok()) << text;
}

}  // namespace
}  // namespace voicekit
