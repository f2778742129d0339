// What every command shares: its options and arguments, the conversion of texts between the
// terminal's UTF-8 and the program's Windows-1252, and the paths of a run over the game's drives.
#pragma once

#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/paths.h"

namespace korval {

struct CommandLine {
    std::map<std::string, std::string> options;  // "--rules" -> "FILE"
    std::vector<std::string> arguments;          // what is left, in order

    std::optional<std::string> Option(const std::string& name) const;
    // The arguments joined by single blanks, in Windows-1252.
    std::string Text() const;
};

// Splits `args` into the options named in `allowed` (each with a value, "--name VALUE" or
// "--name=VALUE") and the arguments; "--" ends the options. False with a message for an unknown
// option or a missing value.
bool ParseCommandLine(const std::vector<std::string>& args, const std::set<std::string>& allowed,
                      CommandLine& line, std::string& error);

// A text from the terminal or a file: converted when it is valid UTF-8, taken as Windows-1252
// bytes otherwise (the way the game reads its lists).
std::string ProgramText(std::string_view text);
// The program's text for the terminal: UTF-8, control bytes as they are.
std::string TerminalText(std::string_view text);

// The bytes of a regular file at a native path; false when it cannot be read whole.
bool ReadFileBytes(const std::string& path, std::string& bytes);

// The game's paths over `drives`, with the current directory where the game starts.
platform::Paths GamePaths(std::map<char, std::string> drives);

}  // namespace korval
