// The profile functions: reading a value of an INI file the way GetPrivateProfileStringA does.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/paths.h"

namespace platform {

class Profile {
  public:
    explicit Profile(const Paths& paths) : paths_(paths) {}

    // The value of `key` in `section` of `file`. A file name without a folder is looked for in
    // the Windows folder. Section and key names match without regard to case, the first match
    // wins, blanks around the value are removed, a value in matching quotes is unquoted, and the
    // result is cut to buffer_size - 1 characters. `default_value` (cut the same way) comes back
    // when the file, the section or the key is missing.
    std::string GetString(std::string_view file, std::string_view section, std::string_view key,
                          std::string_view default_value, size_t buffer_size) const;

    // Whether `file` exists where GetString would look for it.
    bool FileExists(std::string_view file) const;

  private:
    std::string Locate(std::string_view file) const;
    const Paths& paths_;
};

}  // namespace platform
