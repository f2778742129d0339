// The XDG base folders: an absolute variable wins, a relative one is ignored, and the home
// folder's default stands in.
#include "platform/user_folders.h"

#include <gtest/gtest.h>

#include "platform/testing/case_name.h"

namespace platform {
namespace {

// One case: the variable and home as the environment gives them, with nullptr for unset, and the
// folder expected.
struct FolderCase {
    const char* name;
    const char* variable;
    const char* home;
    std::string expected;
};

class XdgBaseFolderTest : public ::testing::TestWithParam<FolderCase> {};

TEST_P(XdgBaseFolderTest, FollowsTheBaseDirectoryRules) {
    const FolderCase& c = GetParam();
    // Every case passes the state folder's default, so each fallback ends in ".local/state".
    EXPECT_EQ(XdgBaseFolder(c.variable, c.home, ".local/state"), c.expected);
}

// An empty variable is not absolute, so it falls back like a missing one. A home with or without a
// trailing slash gives the same folder. A relative or missing home gives no folder.
INSTANTIATE_TEST_SUITE_P(
    Cases, XdgBaseFolderTest,
    ::testing::Values(FolderCase{"Variable", "/var/x", "/home/ana", "/var/x"},
                      FolderCase{"VariableWithoutHome", "/var/x", nullptr, "/var/x"},
                      FolderCase{"NoVariable", nullptr, "/home/ana", "/home/ana/.local/state"},
                      FolderCase{"EmptyVariable", "", "/home/ana", "/home/ana/.local/state"},
                      FolderCase{"RelativeVariable", "state", "/home/ana",
                                 "/home/ana/.local/state"},
                      FolderCase{"HomeWithSlash", nullptr, "/home/ana/", "/home/ana/.local/state"},
                      FolderCase{"RootHome", nullptr, "/", "/.local/state"},
                      FolderCase{"NoHome", nullptr, nullptr, ""},
                      FolderCase{"RelativeHome", nullptr, "ana", ""}),
    testing::CaseName<FolderCase>);

}  // namespace
}  // namespace platform
