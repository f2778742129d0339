/*
 * Runs the coverage command on word lists written to a test drive whose voice holds the single
 * unit $KAZA. The tests check the printed report, the exit codes for bad input, and the refusal of
 * a rule file without rules.
 */
#include <gtest/gtest.h>

#include "korval/test_drive.h"

namespace korval {
namespace {

using diphone::testing::MakeUnit;
using testing::TestDrive;

TEST(CoverageCommand, CountsCompleteWordsAndTheMostFrequentMissingUnits) {
    TestDrive drive;
    drive.WriteVoice({MakeUnit("$KAZA", 800)});
    // "ca" asks for $KA, then falls back to $K and $A: three missing units. Blank lines are
    // not words.
    const std::string list = drive.Write("lista.txt", "casa\r\nca\r\n\r\n  \r\nbebe\r\nca");
    // Four words remain (casa, ca, bebe, ca), so 2 of 4 gives 50.0%. The three missing units tie
    // at 2 each, so the report orders them by name.
    EXPECT_EQ(drive.Run({"coverage", list}), kExitOk) << drive.Err();
    EXPECT_EQ(drive.Out(),
              "words read: 4\n"
              "words with no missing unit: 2 (50.0%)\n"
              "most frequent missing units:\n"
              "  $A 2\n"
              "  $K 2\n"
              "  $KA 2\n");
}

TEST(CoverageCommand, ReadsListsInUtf8AndInWindows1252Alike) {
    TestDrive drive;
    drive.WriteVoice({MakeUnit("$KAZA", 800)});
    // The literal is split so that the hex escape ends before the "a"; otherwise the escape would
    // take that letter as another hex digit.
    const std::string utf8 = drive.Write("utf8.txt",
                                         "c\xC3\xA1\nca\xC3\xA7"
                                         "a\n");
    const std::string cp1252 = drive.Write("cp1252.txt",
                                           "c\xE1\nca\xE7"
                                           "a\n");
    ASSERT_EQ(drive.Run({"coverage", cp1252}), kExitOk) << drive.Err();
    const std::string expected = drive.Out();
    // The same words in either encoding must give the very same report, line for line.
    EXPECT_EQ(drive.Run({"coverage", utf8}), kExitOk);
    EXPECT_EQ(drive.Out(), expected);
    EXPECT_NE(expected.find("words read: 2\n"), std::string::npos) << expected;
}

TEST(CoverageCommand, EmptyListAndErrors) {
    TestDrive drive;
    drive.WriteVoice({MakeUnit("$KAZA", 800)});
    const std::string empty = drive.Write("vazia.txt", "");
    EXPECT_EQ(drive.Run({"coverage", empty}), kExitOk);
    // With no words the share prints as 0.0% instead of dividing by zero, and an empty unit list
    // prints "none".
    EXPECT_EQ(drive.Out(),
              "words read: 0\nwords with no missing unit: 0 (0.0%)\n"
              "most frequent missing units: none\n");

    EXPECT_EQ(drive.Run({"coverage", drive.Path() + "/nada.txt"}), kExitNoFile);
    EXPECT_NE(drive.Err().find("nada.txt"), std::string::npos);
    // A directory is not a regular file, so reading it fails just like a missing path.
    EXPECT_EQ(drive.Run({"coverage", drive.Path()}), kExitNoFile);
    EXPECT_EQ(drive.Run({"coverage"}), kExitUsage);
    EXPECT_EQ(drive.Run({"coverage", empty, empty}), kExitUsage);
}

// Without rules every word is spelled from recorded characters and would count as covered.
TEST(CoverageCommand, RefusesARuleFileWithoutRules) {
    TestDrive drive;
    drive.WriteVoice({MakeUnit("$KAZA", 800)});
    const std::string list = drive.Write("lista.txt", "casa\n");
    const std::string rules = drive.Write("vazia.rgr", "; nada aqui\n\n");
    EXPECT_EQ(drive.Run({"coverage", "--rules", rules, list}), kExitNoFile);
    EXPECT_NE(drive.Err().find("vazia.rgr holds no rules"), std::string::npos) << drive.Err();
    // The rule check comes before any report, so nothing reaches the output.
    EXPECT_EQ(drive.Out(), "");
}

}  // namespace
}  // namespace korval
