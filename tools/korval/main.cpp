// korval: the command line, with drive C: where the game finds it (KORVAL_DRIVE_C, else the
// build's drive folder beside the executable, else the player's own of an installed game; on
// Windows, the real drive C:).
#include <iostream>
#include <map>
#include <string>
#include <vector>

#include "korval.h"
#ifdef _WIN32
#include "platform/win32/win32_host.h"
#else
#include "platform/player_drive.h"
#endif

namespace {

std::map<char, std::string> Drives() {
#ifdef _WIN32
    return platform::win32::SystemDrives();
#else
    return platform::RunDrives();
#endif
}

}  // namespace

int main(int argc, char** argv) {
    std::ios::sync_with_stdio(false);
    const std::vector<std::string> args(argv + 1, argv + argc);
    korval::Context context{Drives(), std::cin, std::cout, std::cerr};
    const int code = korval::RunKorval(args, context);
    std::cout.flush();
    return code;
}
