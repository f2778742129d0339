/*
 * Tests the translate command against the test drive. Parameterised cases compare the printed
 * phonetic strings for configured and given rule files, exceptions, UTF-8 and Windows-1252 input,
 * UTF-8 output and the end of options. Further tests cover the units folder named in KORVAL.INI,
 * input read line by line, missing files and unknown options.
 */
#include <gtest/gtest.h>

#include "korval/test_drive.h"

namespace korval {
namespace {

using testing::TestDrive;

struct TranslateCase {
    const char* name;
    std::vector<std::string> args;
    const char* expected;
};

class TranslateTest : public ::testing::TestWithParam<TranslateCase> {};

TEST_P(TranslateTest, PrintsThePhoneticString) {
    TestDrive drive;
    // An empty rule file loads but holds no rules, so every letter is spelled out, as the
    // RuleFileGiven case expects.
    drive.Write("empty.rgr", "");
    drive.Write("accent.rgr", "(X)=\xE7\n(A)=a\n");
    const std::string native = drive.Path() + "/";
    std::vector<std::string> args = {"translate"};
    for (const std::string& arg : GetParam().args)
        args.push_back(arg.starts_with("@") ? native + arg.substr(1) : arg);
    EXPECT_EQ(drive.Run(args), kExitOk) << drive.Err();
    EXPECT_EQ(drive.Out(), GetParam().expected);
}

// Each case's name becomes the test's name, so names must be unique and usable as test names.
INSTANTIATE_TEST_SUITE_P(
    Cases, TranslateTest,
    ::testing::Values(
        TranslateCase{"ConfiguredFolder", {"casa, BR"}, "[k/A/za][ /_,][ /_b][ /_r]\n"},
        TranslateCase{"WordsJoined", {"casa,", "BR"}, "[k/A/za][ /_,][ /_b][ /_r]\n"},
        TranslateCase{"Exception", {"bebe"}, "[k/A/za]\n"},
        TranslateCase{
            "RuleFileGiven", {"--rules", "@empty.rgr", "casa"}, "[ /_C/ /_A/ /_S/ /_A]\n"},
        TranslateCase{"ExceptionFileGiven",
                      {"--exceptions", "@empty.rgr", "bebe"},
                      "[ /_B/ /_E/ /_B/ /_E]\n"},
        // "ã" arrives in UTF-8 and is read as the letter a with its tilde.
        TranslateCase{"Utf8Argument", {"c\xC3\xA3o"}, "[k/a/ /_~/ /_O]\n"},
        TranslateCase{"Cp1252Argument", {"c\xE3o"}, "[k/a/ /_~/ /_O]\n"},
        // The rule's "ç" leaves in UTF-8; the tab's code 1 leaves as it is.
        TranslateCase{
            "Utf8Output", {"--rules", "@accent.rgr", "xa\tb"}, "[\xC3\xA7/a][ /_\x01][ /_b]\n"},
        TranslateCase{"OptionsEnd", {"--", "--casa"}, "[ /_-][ /_-][k/A/za]\n"}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

TEST(TranslateCommand, FollowsTheUnitsFolderOfKorvalIni) {
    TestDrive drive;
    // DIRDIFONES has no trailing backslash, yet regras.rgr is still found in C:\outra\voz because
    // a backslash is appended to the folder.
    drive.WriteIni("[TRADUTOR]\r\nDIRDIFONES=C:\\outra\\voz\r\n");
    drive.Write("outra/voz/regras.rgr", "(C)=s\n");
    drive.Write("outra/voz/portug.exc", "");
    EXPECT_EQ(drive.Run({"translate", "casa"}), kExitOk) << drive.Err();
    // Only C has a rule here, so the other letters are spelled out.
    EXPECT_EQ(drive.Out(), "[s/ /_A/ /_S/ /_A]\n");
}

TEST(TranslateCommand, TranslatesEveryInputLineWithoutText) {
    TestDrive drive;
    // The CR of "casa\r\n" is dropped before translation, and the empty line gives an empty output
    // line.
    EXPECT_EQ(drive.Run({"translate"}, "casa\r\nbebe\n\nc\xC3\xA3o\n"), kExitOk);
    EXPECT_EQ(drive.Out(), "[k/A/za]\n[k/A/za]\n\n[k/a/ /_~/ /_O]\n");
}

TEST(TranslateCommand, MissingFilesAreErrors) {
    TestDrive drive;
    const std::string missing = drive.Path() + "/nada.rgr";
    EXPECT_EQ(drive.Run({"translate", "--rules", missing, "casa"}), kExitNoFile);
    EXPECT_NE(drive.Err().find(missing), std::string::npos) << drive.Err();
    EXPECT_EQ(drive.Out(), "");

    // The drive folder itself is given as the exception file, so the default rules load but the
    // exceptions do not.
    EXPECT_EQ(drive.Run({"translate", "--exceptions", drive.Path(), "casa"}), kExitNoFile);
    EXPECT_NE(drive.Err().find("exception file"), std::string::npos) << drive.Err();

    // The units folder does not exist. The rule file is tried first, so its name appears in the
    // message.
    drive.WriteIni("[TRADUTOR]\r\nDIRDIFONES=C:\\sem\\voz\r\n");
    EXPECT_EQ(drive.Run({"translate", "casa"}), kExitNoFile);
    EXPECT_NE(drive.Err().find("regras.rgr"), std::string::npos) << drive.Err();
}

TEST(TranslateCommand, RefusesUnknownOptions) {
    TestDrive drive;
    EXPECT_EQ(drive.Run({"translate", "--wav", "x.wav", "casa"}), kExitUsage);
    // A trailing --rules lacks its file. Both runs fail before anything is printed.
    EXPECT_EQ(drive.Run({"translate", "casa", "--rules"}), kExitUsage);
    EXPECT_EQ(drive.Out(), "");
}

}  // namespace
}  // namespace korval
