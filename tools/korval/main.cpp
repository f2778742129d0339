// korval: the command line, with drive C: where the game finds it (KORVAL_DRIVE_C, else the
// build's drive folder beside the executable, else the player's own of an installed game).
#include <iostream>
#include <string>
#include <vector>

#include "korval.h"
#include "platform/player_drive.h"

int main(int argc, char** argv) {
    std::ios::sync_with_stdio(false);
    const std::vector<std::string> args(argv + 1, argv + argc);
    korval::Context context{platform::RunDrives(), std::cin, std::cout, std::cerr};
    const int code = korval::RunKorval(args, context);
    std::cout.flush();
    return code;
}
