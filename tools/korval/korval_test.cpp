/*
 * Tests RunKorval's dispatch: the usage text and exit codes for no command, an unknown command and
 * --help. It also checks that --drive, in both its spellings, replaces a drive C that leads
 * nowhere.
 */
#include "korval/korval.h"

#include <gtest/gtest.h>

#include "korval/test_drive.h"

namespace korval {
namespace {

using testing::TestDrive;

TEST(RunKorval, UsageAndUnknownCommands) {
    TestDrive drive;
    EXPECT_EQ(drive.Run({}), kExitUsage);
    EXPECT_NE(drive.Err().find("usage: korval"), std::string::npos);
    EXPECT_EQ(drive.Run({"fale", "casa"}), kExitUsage);
    EXPECT_NE(drive.Err().find("unknown command fale"), std::string::npos);
    EXPECT_EQ(drive.Run({"--help"}), kExitOk);
    EXPECT_NE(drive.Out().find("coverage"), std::string::npos);
}

TEST(RunKorval, DriveOptionMapsDriveC) {
    TestDrive drive;
    std::istringstream in;
    std::ostringstream out;
    std::ostringstream err;
    Context context{{{'C', drive.Path() + "/nowhere"}}, in, out, err};
    // The context's own drive C points at a folder that does not exist, so the rule files are not
    // found. The next two runs succeed only because --drive replaces it.
    EXPECT_EQ(RunKorval({"translate", "casa"}, context), kExitNoFile);
    EXPECT_EQ(RunKorval({"--drive", drive.Path(), "translate", "casa"}, context), kExitOk)
        << err.str();
    EXPECT_EQ(RunKorval({"--drive=" + drive.Path(), "translate", "casa"}, context), kExitOk);
    // Both successful runs write to the same out stream, so it holds two translations.
    EXPECT_EQ(out.str(), "[k/A/za]\n[k/A/za]\n");
    EXPECT_EQ(RunKorval({"--drive"}, context), kExitUsage);
}

}  // namespace
}  // namespace korval
