/*
 * Runs PlatformBlocks over short templates through Select, which joins the lines Keeps accepts and
 * replaces them with the error when Finish fails. The tests check each platform's output and the
 * error text of each misplaced marker.
 */
#include "voicekit/platform_blocks.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace voicekit {
namespace {

// The template's lines run through the reader: what it keeps, joined with "|", or the error.
std::string Select(const std::vector<std::string>& lines, Platform platform) {
    PlatformBlocks blocks(platform);
    std::string kept;
    for (const std::string& line : lines) {
        if (blocks.Keeps(line)) kept += line + "|";
    }
    return blocks.Finish() ? kept : "error: " + blocks.Error();
}

TEST(PlatformBlocks, EachPlatformKeepsItsOwnBlocksAndTheSharedLines) {
    const std::vector<std::string> lines = {
        "[SERVFALA]", ";@linux", "; speech-dispatcher", ";@end", ";@windows",
        "; SAPI 4",   ";@end",   "TIPOSAPI=3",
    };
    // Marker lines are never kept, and the other platform's block is dropped, so the shared lines
    // stay in order around the kept block.
    EXPECT_EQ(Select(lines, Platform::kLinux), "[SERVFALA]|; speech-dispatcher|TIPOSAPI=3|");
    EXPECT_EQ(Select(lines, Platform::kWindows), "[SERVFALA]|; SAPI 4|TIPOSAPI=3|");
}

TEST(PlatformBlocks, AMarkerOutOfPlaceIsAnError) {
    struct Case {
        std::vector<std::string> lines;
        std::string error;
    };
    const Case cases[] = {
        {{";@linux", "a"}, "a block is not closed"},           {{"a", ";@end"}, "outside a block"},
        {{";@linux", ";@windows", ";@end"}, "inside a block"}, {{";@mac", "a"}, "unknown marker"},
        {{";@Linux", "a", ";@end"}, "unknown marker"},
    };
    for (const Case& c : cases) {
        // Every error case runs for Windows. The open ";@linux" block fails only at Finish, and
        // ";@Linux" is unknown because names are matched exactly.
        const std::string result = Select(c.lines, Platform::kWindows);
        EXPECT_NE(result.find(c.error), std::string::npos) << c.lines.front() << ": " << result;
    }
}

TEST(PlatformBlocks, OnlyTheTwoPlatformsHaveNames) {
    EXPECT_EQ(PlatformNamed("linux"), Platform::kLinux);
    EXPECT_EQ(PlatformNamed("windows"), Platform::kWindows);
    EXPECT_FALSE(PlatformNamed("Windows"));
    EXPECT_FALSE(PlatformNamed(""));
}

}  // namespace
}  // namespace voicekit
