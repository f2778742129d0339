// KORVAL.INI lookup: where the file is found (the Windows folder first, then the start folder),
// the "@" expansion of values, and the number and switch rules every reader of it shares.
#pragma once

#include <string>
#include <string_view>

#include "platform/paths.h"
#include "platform/profile.h"

namespace speech {

class Config {
  public:
    // `start_folder` is the current directory at program start (a Windows path).
    Config(const platform::Paths& paths, const platform::Profile& profile,
           std::string start_folder);

    // The value of `key` in `section` after "@" expansion; empty when missing. An empty section
    // means KORVAL. The value is read with a 255-byte buffer (at most 254 characters); the
    // expansion may lengthen it. The expansion stops after 16 replacements.
    std::string ReadConfig(std::string_view section, std::string_view key) const;

    const std::string& StartFolder() const { return startFolder_; }
    const platform::Profile& Profile() const { return profile_; }

  private:
    std::string FileName() const;
    std::string Replacement(const std::string& file) const;
    const platform::Paths& paths_;
    const platform::Profile& profile_;
    std::string startFolder_;
};

// The run-time library's decimal conversion: leading blanks, an optional sign, "$" or "0x"
// hexadecimal. `valid` is false on any error (an empty text included); the result is then the
// number formed before the first bad character. Values are 32-bit: a digit that would leave
// that range is an error.
long ParseInteger(std::string_view text, bool& valid);
// A switch is on when its value is not empty and does not begin with "N" or "n".
bool IsSwitchOn(std::string_view value);

}  // namespace speech
