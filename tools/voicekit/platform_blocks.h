// Per-platform blocks of a text template (KORVAL.INI.in): the lines between a ";@linux" or
// ";@windows" line and the next ";@end" line go only into that platform's file, and the marker
// lines into none, so one template gives each platform its own wording with the same keys.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace voicekit {

enum class Platform { kLinux, kWindows };

// "linux" or "windows"; nothing for any other name.
std::optional<Platform> PlatformNamed(std::string_view name);

// Reads a template line by line for one platform. Blocks do not nest.
class PlatformBlocks {
  public:
    explicit PlatformBlocks(Platform platform) : platform_(platform) {}
    // Whether `line` (without its line end) goes into the platform's file. A marker out of place
    // (an unknown one, a block opened inside a block, an end outside one) keeps nothing from
    // then on and leaves its reason in Error().
    bool Keeps(std::string_view line);
    // After the last line: false when a block was left open or a marker was out of place.
    bool Finish();
    const std::string& Error() const { return error_; }

  private:
    bool Fail(std::string reason);
    Platform platform_;
    std::optional<Platform> block_;  // the platform of the block the lines are in
    std::string error_;
};

}  // namespace voicekit
