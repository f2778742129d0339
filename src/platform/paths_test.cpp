// Windows paths over a temporary folder tree: drives, current directories, "." and "..",
// names found without regard to case, and the way back from native names.
#include "platform/paths.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/testing/scratch_folder.h"

namespace platform {
namespace {
namespace fs = std::filesystem;

// C: holds TARVEL\Som\Duplora\ACERTO.wav, two folders differing only in case, an accented
// folder name and the Windows folder; D: holds dados\notas.txt.
class PathsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        root_ = scratch_.Path();
        c_ = root_ + "/c";
        d_ = root_ + "/d";
        fs::create_directories(c_ + "/TARVEL/Som/Duplora");
        fs::create_directories(c_ + "/Dados");
        fs::create_directories(c_ + "/dados");
        fs::create_directories(c_ + "/A\xC3\xA7\xC3\xA3o");  // "Ação" in UTF-8
        fs::create_directories(c_ + "/WINDOWS");
        fs::create_directories(d_ + "/dados");
        std::ofstream(c_ + "/TARVEL/Som/Duplora/ACERTO.wav") << "x";
        std::ofstream(d_ + "/dados/notas.txt") << "x";
    }
    Paths MakePaths() const { return Paths({{'C', c_}, {'d', d_}}); }

    testing::ScratchFolder scratch_;
    std::string root_, c_, d_;
};

TEST_F(PathsTest, AbsoluteFormResolvesDrivesAndDots) {
    Paths paths = MakePaths();
    ASSERT_TRUE(paths.SetCurrentDirectory("D:\\dados"));
    ASSERT_TRUE(paths.SetCurrentDirectory("C:\\TARVEL"));
    struct Case {
        std::string path, absolute;
    };
    const Case cases[] = {
        {"C:\\a\\b", "C:\\a\\b"},
        {"c:/a/b/", "C:\\a\\b"},
        {"\\a\\.\\b\\..\\c", "C:\\a\\c"},
        {"a\\b", "C:\\TARVEL\\a\\b"},
        {"a//b\\\\c", "C:\\TARVEL\\a\\b\\c"},
        {".", "C:\\TARVEL"},
        {"..", "C:\\"},
        {"..\\..\\..\\x", "C:\\x"},
        {"C:", "C:\\TARVEL"},
        {"D:x", "D:\\dados\\x"},
        {"d:", "D:\\dados"},
        {"D:\\", "D:\\"},
        {"1:x", "C:\\TARVEL\\1:x"},
        {std::string("som\0\\x", 6), "C:\\TARVEL\\som"},
        {"E:\\x", ""},
        {"", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(paths.Absolute(c.path), c.absolute);
    }
}

TEST_F(PathsTest, NativeNamesAreFoundWithoutRegardToCase) {
    Paths paths = MakePaths();
    struct Case {
        std::string path, native;
    };
    const Case cases[] = {
        {"C:\\tarvel\\som\\duplora\\acerto.wav", c_ + "/TARVEL/Som/Duplora/ACERTO.wav"},
        {"/TARVEL/Som/Duplora", c_ + "/TARVEL/Som/Duplora"},
        {"C:\\dados", c_ + "/dados"},  // the exact name comes first
        {"C:\\DADOS", c_ + "/Dados"},  // several case matches: the smallest name
        {"C:\\A\xC7\xC3O", c_ + "/A\xC3\xA7\xC3\xA3o"},
        {"C:\\tarvel\\Novo\\Arq.txt", c_ + "/TARVEL/Novo/Arq.txt"},
        {"C:\\..\\..\\etc", c_ + "/etc"},
        {"C:\\", c_},
        {"D:\\DADOS\\NOTAS.TXT", d_ + "/dados/notas.txt"},
        {"E:\\x", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(paths.ToNative(c.path), c.native);
    }
}

// A text of line ends asks for the same missing recording thousands of times: the folder is
// scanned once while it stays as it was, and scanned again as soon as a file is added.
TEST_F(PathsTest, AFolderIsScannedAgainOnlyWhenItChanges) {
    const std::string folder = c_ + "/TARVEL/Som/Duplora";
    const auto age_folder = [&folder] {
        const struct timespec long_ago[2] = {{1'000'000'000, 0}, {1'000'000'000, 0}};
        ASSERT_EQ(::utimensat(AT_FDCWD, folder.c_str(), long_ago, 0), 0);
    };
    age_folder();
    Paths paths = MakePaths();
    for (int i = 0; i < 100; ++i) {
        EXPECT_EQ(paths.ToNative("C:\\TARVEL\\Som\\Duplora\\_9.wav"), folder + "/_9.wav");
        EXPECT_EQ(paths.ToNative("C:\\TARVEL\\Som\\Duplora\\acerto.WAV"), folder + "/ACERTO.wav");
    }
    EXPECT_EQ(paths.FolderScans(), 1u);

    std::ofstream(folder + "/Ganhou.wav") << "x";
    EXPECT_EQ(paths.ToNative("C:\\TARVEL\\Som\\Duplora\\GANHOU.WAV"), folder + "/Ganhou.wav");
    // Changed just now, the folder is scanned on every lookup until its change is old enough
    // not to hide a later one made in the same tick of the file system's clock.
    std::ofstream(folder + "/Fim.wav") << "x";
    EXPECT_EQ(paths.ToNative("C:\\TARVEL\\Som\\Duplora\\FIM.WAV"), folder + "/Fim.wav");
    age_folder();
    const size_t scans = paths.FolderScans();
    EXPECT_EQ(paths.ToNative("C:\\TARVEL\\Som\\Duplora\\fim.wav"), folder + "/Fim.wav");
    EXPECT_EQ(paths.ToNative("C:\\TARVEL\\Som\\Duplora\\fim.wav"), folder + "/Fim.wav");
    EXPECT_EQ(paths.FolderScans(), scans + 1);
}

TEST_F(PathsTest, ExistenceTellsFilesFromFolders) {
    Paths paths = MakePaths();
    struct Case {
        std::string path;
        bool file, directory;
    };
    const Case cases[] = {
        {"C:\\tarvel\\som\\duplora\\Acerto.WAV", true, false},
        {"c:\\TARVEL\\SOM", false, true},
        {"C:\\", false, true},
        {"C:\\tarvel\\som\\duplora\\ganhou.wav", false, false},
        {"C:\\tarvel\\som\\duplora\\acerto.wav\\x", false, false},
        {"E:\\", false, false},
        {"", false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(paths.FileExists(c.path), c.file);
        EXPECT_EQ(paths.DirectoryExists(c.path), c.directory);
    }
}

TEST_F(PathsTest, EachDriveKeepsItsOwnCurrentDirectory) {
    Paths paths = MakePaths();
    EXPECT_EQ(paths.CurrentDirectory(), "C:\\");
    EXPECT_EQ(paths.CurrentDirectoryOf('D'), "D:\\");

    ASSERT_TRUE(paths.SetCurrentDirectory("\\tarvel\\som\\"));
    EXPECT_EQ(paths.CurrentDirectory(), "C:\\tarvel\\som");
    ASSERT_TRUE(paths.SetCurrentDirectory("D:dados"));
    EXPECT_EQ(paths.CurrentDirectory(), "D:\\dados");
    EXPECT_EQ(paths.CurrentDirectoryOf('c'), "C:\\tarvel\\som");

    // A relative name on drive C: goes against C:'s own current directory.
    EXPECT_TRUE(paths.FileExists("C:duplora\\acerto.wav"));
    EXPECT_TRUE(paths.FileExists("notas.txt"));
    ASSERT_TRUE(paths.SetCurrentDirectory("C:.."));
    EXPECT_EQ(paths.CurrentDirectory(), "C:\\tarvel");
}

TEST_F(PathsTest, ChangingToAMissingFolderChangesNothing) {
    Paths paths = MakePaths();
    ASSERT_TRUE(paths.SetCurrentDirectory("C:\\TARVEL"));
    for (const char* bad :
         {"C:\\nada", "D:\\nada", "E:\\", "C:\\TARVEL\\Som\\Duplora\\ACERTO.wav", ""}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(paths.SetCurrentDirectory(bad));
        EXPECT_EQ(paths.CurrentDirectory(), "C:\\TARVEL");
        EXPECT_EQ(paths.CurrentDirectoryOf('D'), "D:\\");
    }
}

TEST_F(PathsTest, NativeNamesInsideADriveComeBackAsWindowsPaths) {
    Paths paths = MakePaths();
    struct Case {
        std::string native;
        std::optional<std::string> windows;
    };
    const Case cases[] = {
        {c_ + "/TARVEL/Som", "C:\\TARVEL\\Som"},
        {c_, "C:\\"},
        {c_ + "/", "C:\\"},
        {c_ + "/TARVEL/../Dados/./x", "C:\\Dados\\x"},
        {c_ + "/A\xC3\xA7\xC3\xA3o", "C:\\A\xE7\xE3o"},
        {d_ + "/dados", "D:\\dados"},
        {root_ + "/c2/x", std::nullopt},  // shares a prefix with C:'s folder only
        {c_ + "/\xE6\x97\xA5", std::nullopt},
        {c_ + "/a\\b", std::nullopt},
        {"/", std::nullopt},
        {"c/TARVEL", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.native);
        EXPECT_EQ(paths.FromNative(c.native), c.windows);
    }
}

// Sets or clears one environment variable for the life of the object.
class EnvironmentVariable {
  public:
    EnvironmentVariable(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        if (value != nullptr) {
            ::setenv(name, value, 1);
        } else {
            ::unsetenv(name);
        }
    }
    ~EnvironmentVariable() {
        if (old_) {
            ::setenv(name_, old_->c_str(), 1);
        } else {
            ::unsetenv(name_);
        }
    }

  private:
    const char* name_;
    std::optional<std::string> old_;
};

TEST(PathsEnvironmentTest, DrivesComeFromTheEnvironment) {
    EnvironmentVariable q("KORVAL_DRIVE_Q", "/tmp/q");
    {
        EnvironmentVariable c("KORVAL_DRIVE_C", nullptr);
        auto drives = Paths::DrivesFromEnvironment("/opt/drive");
        EXPECT_EQ(drives['C'], "/opt/drive");
        EXPECT_EQ(drives['Q'], "/tmp/q");
        EXPECT_EQ(drives.count('D'), 0u);
    }
    EnvironmentVariable c("KORVAL_DRIVE_C", "/srv/c");
    EXPECT_EQ(Paths::DrivesFromEnvironment("/opt/drive")['C'], "/srv/c");
}

}  // namespace
}  // namespace platform
