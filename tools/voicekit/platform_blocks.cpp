/*
 * Decides, line by line, whether a template line belongs to one platform's file, with block_
 * holding the platform of the open block. Fail records the first misplaced marker, after which
 * Keeps refuses every line. Finish also fails when a block is left open.
 */
#include "voicekit/platform_blocks.h"

namespace voicekit {
namespace {

constexpr std::string_view kMarker = ";@";

}  // namespace

std::optional<Platform> PlatformNamed(std::string_view name) {
    if (name == "linux") return Platform::kLinux;
    if (name == "windows") return Platform::kWindows;
    return std::nullopt;
}

bool PlatformBlocks::Fail(std::string reason) {
    if (error_.empty()) error_ = std::move(reason);
    return false;
}

bool PlatformBlocks::Keeps(std::string_view line) {
    if (!error_.empty()) return false;
    if (!line.starts_with(kMarker)) return !block_ || *block_ == platform_;
    // The rest of the line is compared exactly, so ";@Linux" or a trailing blank makes the marker
    // unknown.
    const std::string_view name = line.substr(kMarker.size());
    if (name == "end") {
        if (!block_) return Fail("\";@end\" outside a block");
        block_.reset();
        return false;
    }
    const std::optional<Platform> opened = PlatformNamed(name);
    if (!opened) return Fail("unknown marker \"" + std::string(line) + "\"");
    if (block_) return Fail("a block opened inside a block");
    block_ = opened;
    return false;
}

bool PlatformBlocks::Finish() {
    if (block_) Fail("a block is not closed with \";@end\"");
    return error_.empty();
}

}  // namespace voicekit
