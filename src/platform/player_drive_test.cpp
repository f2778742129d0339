// The player's own drive folder: laid out from the installed one with the player's files
// copied and the rest linked, completed on later starts without touching the player's
// changes; and which drive a run plays from.
#include "platform/player_drive.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/testing/case_name.h"
#include "platform/testing/scratch_folder.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

std::string Read(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// An installed drive as the package lays it out: read-only files.
class PlayerDriveTest : public ::testing::Test {
  protected:
    void SetUp() override {
        installed_ = scratch_.MakeFolder("share/games/duplora/drive");
        for (const char* name : {"WINDOWS/KORVAL.INI", "tarvel/duplora.mem",
                                 "tarvel/som/letras/_65.wav", "tarvel/irematts/br4"}) {
            const std::string file =
                scratch_.Write(std::string("share/games/duplora/drive/") + name, name);
            chmod(file.c_str(), 0444);
        }
        own_ = scratch_.Path() + "/data/duplora/drive";
    }

    testing::ScratchFolder scratch_;
    std::string installed_;
    std::string own_;
};

TEST_F(PlayerDriveTest, FilesAreThePlayersAndFoldersBelowAreTheInstalledOnes) {
    ASSERT_TRUE(LayOutPlayerDrive(installed_, own_));
    const fs::path own(own_);
    for (const char* name : {"WINDOWS/KORVAL.INI", "tarvel/duplora.mem"}) {
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(own / name))) << name;
        EXPECT_EQ(Read(own / name), name);
    }
    for (const char* name : {"tarvel/som", "tarvel/irematts"}) {
        EXPECT_TRUE(fs::is_symlink(own / name)) << name;
        EXPECT_TRUE(fs::equivalent(own / name, fs::path(installed_) / name)) << name;
    }
    EXPECT_EQ(Read(own / "tarvel/som/letras/_65.wav"), "tarvel/som/letras/_65.wav");

    // The player writes their own object list; the installed one stays as it was.
    std::ofstream(own / "tarvel/duplora.mem", std::ios::trunc) << "gato\r\npato\r\n";
    EXPECT_EQ(Read(fs::path(installed_) / "tarvel/duplora.mem"), "tarvel/duplora.mem");
}

TEST_F(PlayerDriveTest, ALaterStartKeepsThePlayersChangesAndAddsWhatIsNew) {
    ASSERT_TRUE(LayOutPlayerDrive(installed_, own_));
    const fs::path own(own_);
    std::ofstream(own / "WINDOWS/KORVAL.INI", std::ios::trunc) << "[TRADUTOR]\r\nVELOCIDADE=5\r\n";
    fs::remove(own / "tarvel/irematts");
    fs::create_directory(own / "tarvel/irematts");  // the player's own folder in its place
    scratch_.Write("share/games/duplora/drive/WINDOWS/REGISTRY.REG", "REGEDIT4");
    scratch_.MakeFolder("share/games/duplora/drive/tarvel/novos");

    ASSERT_TRUE(LayOutPlayerDrive(installed_, own_));
    EXPECT_EQ(Read(own / "WINDOWS/KORVAL.INI"), "[TRADUTOR]\r\nVELOCIDADE=5\r\n");
    EXPECT_FALSE(fs::is_symlink(own / "tarvel/irematts"));
    EXPECT_EQ(Read(own / "WINDOWS/REGISTRY.REG"), "REGEDIT4");
    EXPECT_TRUE(fs::is_symlink(own / "tarvel/novos"));
}

TEST_F(PlayerDriveTest, NoDriveIsLaidOutWhereNoneCanBe) {
    EXPECT_FALSE(LayOutPlayerDrive(scratch_.Path() + "/missing", own_));
    EXPECT_FALSE(LayOutPlayerDrive(installed_, ""));
    // A file where the player's folder would go.
    const std::string blocked = scratch_.Write("blocked", "");
    EXPECT_FALSE(LayOutPlayerDrive(installed_, blocked + "/drive"));
}

struct DriveCase {
    const char* name;
    bool buildDrive;    // the build's drive beside the executable
    bool sharedDrive;   // the installed drive in share/games/duplora
    const char* data;   // the player's data folder, under the scratch folder ("" none)
    const char* drive;  // the drive played from, under the scratch folder
};

class DriveCForTest : public ::testing::TestWithParam<DriveCase> {};

TEST_P(DriveCForTest, PicksTheDriveOfTheRun) {
    const DriveCase& c = GetParam();
    testing::ScratchFolder scratch;
    const std::string exe = scratch.MakeFolder("games");
    if (c.buildDrive) scratch.Write("games/drive/WINDOWS/KORVAL.INI", "build");
    if (c.sharedDrive) scratch.Write("share/games/duplora/drive/WINDOWS/KORVAL.INI", "shared");
    scratch.Write("data-file", "");
    const std::string data = *c.data ? scratch.Path() + "/" + c.data : "";
    EXPECT_EQ(fs::path(DriveCFor(exe, data)).lexically_normal(),
              fs::path(scratch.Path() + "/" + c.drive).lexically_normal());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DriveCForTest,
    ::testing::Values(DriveCase{"Build", true, true, "data", "games/drive"},
                      DriveCase{"InstalledGivesThePlayersOwn", false, true, "data", "data/drive"},
                      DriveCase{"NoDataFolderPlaysTheInstalledOne", false, true, "",
                                "share/games/duplora/drive"},
                      DriveCase{"UnmakeableOwnPlaysTheInstalledOne", false, true, "data-file",
                                "share/games/duplora/drive"},
                      DriveCase{"NoDriveAtAll", false, false, "data", "games/drive"}),
    testing::CaseName<DriveCase>);

}  // namespace
}  // namespace platform
