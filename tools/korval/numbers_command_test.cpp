/*
 * Tests the numbers command: the exact words printed for each number, including the trailing blank
 * where the words end in one. It also checks that any argument that is not plain decimal digits
 * within fifteen significant digits is refused.
 */
#include <gtest/gtest.h>

#include "korval/test_drive.h"

namespace korval {
namespace {

using testing::TestDrive;

TEST(NumbersCommand, PrintsTheWordsOfEachNumberExactly) {
    TestDrive drive;
    // "007" is accepted because leading zeros do not count toward the fifteen digits, and it reads
    // as seven.
    EXPECT_EQ(drive.Run({"numbers", "21", "1000", "0", "007", "1000000", "999999999999999"}),
              kExitOk);
    EXPECT_EQ(drive.Out(),
              "vinte e um\n"
              "mil \n"
              "zero\n"
              "sete\n"
              "um milh\xC3\xA3o \n"
              "novecentos e noventa e nove trilh\xC3\xB5"
              "es novecentos e noventa e nove "
              "bilh\xC3\xB5"
              "es novecentos e noventa e nove milh\xC3\xB5"
              "es novecentos e "
              "noventa e nove mil e novecentos e noventa e nove\n");
}

TEST(NumbersCommand, RefusesWhatIsNotANumberItCanSay) {
    // Each bad value follows a good 5, yet nothing is printed, because every argument is checked
    // before any words are written. Signs, spaces and exponents are refused, and 10^15 has sixteen
    // digits.
    for (const char* bad : {"", "-1", "+5", "12x", "1e3", " 7", "1000000000000000"}) {
        TestDrive drive;
        EXPECT_EQ(drive.Run({"numbers", "5", bad}), kExitUsage) << '"' << bad << '"';
        EXPECT_EQ(drive.Out(), "") << bad;
        EXPECT_NE(drive.Err().find("not a number"), std::string::npos) << bad;
    }
    TestDrive drive;
    EXPECT_EQ(drive.Run({"numbers"}), kExitUsage);
    // A lone "--" only ends the options, which leaves no number to say.
    EXPECT_EQ(drive.Run({"numbers", "--"}), kExitUsage);
    EXPECT_EQ(drive.Run({"numbers", "--", "5"}), kExitOk) << drive.Err();
    EXPECT_EQ(drive.Out(), "cinco\n");
}

}  // namespace
}  // namespace korval
