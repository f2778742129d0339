// The command line: --help and --version alone are understood, everything else is refused by
// name; the texts say what the player needs.
#include "app/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/testing/case_name.h"

namespace app {
namespace {

// One argument list and what parsing it must give: the request, and the argument the refusal
// names; name labels the instantiated case.
struct ArgumentCase {
    const char* name;
    std::vector<std::string> args;
    Request request;
    std::string unknown;
};

class ParseArgumentsTest : public ::testing::TestWithParam<ArgumentCase> {};

TEST_P(ParseArgumentsTest, UnderstandsOneOptionAlone) {
    const ArgumentCase& c = GetParam();
    const Arguments parsed = ParseArguments(c.args);
    EXPECT_EQ(parsed.request, c.request);
    EXPECT_EQ(parsed.unknown, c.unknown);
}

// With two options the second is the one reported: --help alone means Help, but a following
// --version makes the whole request Unknown, naming --version.
INSTANTIATE_TEST_SUITE_P(
    Cases, ParseArgumentsTest,
    ::testing::Values(ArgumentCase{"None", {}, Request::Play, ""},
                      ArgumentCase{"Help", {"--help"}, Request::Help, ""},
                      ArgumentCase{"ShortHelp", {"-h"}, Request::Help, ""},
                      ArgumentCase{"Version", {"--version"}, Request::Version, ""},
                      ArgumentCase{"UnknownOption", {"--janela"}, Request::Unknown, "--janela"},
                      ArgumentCase{"Word", {"jogar"}, Request::Unknown, "jogar"},
                      ArgumentCase{"Empty", {""}, Request::Unknown, ""},
                      ArgumentCase{
                          "TwoOptions", {"--help", "--version"}, Request::Unknown, "--version"}),
    platform::testing::CaseName<ArgumentCase>);

// The help text must mention each option, environment variable, file and key the player may need;
// a missing one is reported by name.
TEST(CommandLineTexts, SayWhatThePlayerNeeds) {
    const std::string help = HelpText();
    for (const char* needed : {"--help", "--version", "DUPLORA_FRONTEND", "KORVAL_DRIVE_C",
                               "duplora.mem", "KORVAL.INI", "duplora.log", "Ctrl+Shift+F11"}) {
        EXPECT_NE(help.find(needed), std::string::npos) << needed;
    }
    // rfind from position 0 can only match at the start, so this checks that the version text
    // begins with the program name.
    EXPECT_EQ(VersionText().rfind("Duplora ", 0), 0u);
    EXPECT_NE(UnknownArgumentText("-x").find("-x"), std::string::npos);
}

}  // namespace
}  // namespace app
