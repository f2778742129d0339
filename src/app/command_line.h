// What the command line asks of duplora. The game itself takes no arguments; --help and
// --version answer on standard output without opening a window or a terminal screen.
#pragma once

#include <string>
#include <vector>

namespace app {

enum class Request { Play, Help, Version, Unknown };

struct Arguments {
    Request request = Request::Play;
    std::string unknown;  // the first argument not understood, for Unknown
};

// `args` without the program's name. One option alone is understood; anything else is not.
Arguments ParseArguments(const std::vector<std::string>& args);

// The help text (UTF-8), in the players' language.
std::string HelpText();
// "Duplora " and the version.
std::string VersionText();
// What is said of an argument the program does not know (UTF-8).
std::string UnknownArgumentText(const std::string& argument);

}  // namespace app
