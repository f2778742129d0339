// Where a player's own files go on Linux, by the XDG base directory rules: the state folder
// (logs) and the data folder (the player's drive C:).
#pragma once

#include <string>
#include <string_view>

namespace platform {

// The base folder named by an XDG variable: its value when that is an absolute path, else
// `home` followed by `default_under_home` (".local/state"); empty when neither gives one.
std::string XdgBaseFolder(const char* variable_value, const char* home,
                          std::string_view default_under_home);

// $XDG_STATE_HOME/duplora, else ~/.local/state/duplora; empty without either.
std::string StateFolder();
// $XDG_DATA_HOME/duplora, else ~/.local/share/duplora; empty without either.
std::string DataFolder();

}  // namespace platform
