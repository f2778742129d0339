// korval: the command-line tool of voice authors, for checking the speech layer outside the
// game. Every command reads KORVAL.INI and the voice from the drive folders it is given, takes
// its texts in UTF-8 (or Windows-1252) and writes UTF-8.
//
//   korval [--drive DIR] translate [--rules FILE] [--exceptions FILE] [TEXT...]
//   korval [--drive DIR] numbers N...
//   korval [--drive DIR] units [--rules FILE] [--exceptions FILE] TEXT...
//   korval [--drive DIR] say [--wav FILE] TEXT...
//   korval [--drive DIR] coverage [--rules FILE] [--exceptions FILE] WORDLIST
//   korval [--drive DIR] tts [--nrl FILE] ... STAGE [TEXT...]
#pragma once

#include <iosfwd>
#include <map>
#include <string>
#include <vector>

namespace korval {

// Exit codes.
constexpr int kExitOk = 0;
constexpr int kExitUsage = 1;    // unknown command, bad option or argument
constexpr int kExitNoFile = 2;   // a file the command needs is missing or broken, or the voice
                                 // did not load
constexpr int kExitNoSound = 3;  // the sound could not be played or written

struct Context {
    // Drive letters mapped to native folders, as the game maps them.
    std::map<char, std::string> drives;
    std::istream& in;
    std::ostream& out;
    std::ostream& err;
};

// Runs one command line (the arguments after the program name); returns the exit code.
int RunKorval(const std::vector<std::string>& args, Context& context);

}  // namespace korval
