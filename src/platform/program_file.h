// The running program's own file: where it was started from, for the drive folder installed
// beside it and for the window's title.
#pragma once

#include <string>

namespace platform {

// The full native path of the running executable; empty when the system does not tell.
std::string ProgramFile();
// The same path as Windows-1252 text, the form the program shows.
std::string ProgramFileText();

}  // namespace platform
