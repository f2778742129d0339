// korval: the command line, with drive C: where the game finds it (KORVAL_DRIVE_C, else the
// drive folder beside the executable).
#include <iostream>
#include <string>
#include <vector>

#include "korval.h"
#include "platform/paths.h"

int main(int argc, char** argv) {
    std::ios::sync_with_stdio(false);
    const std::vector<std::string> args(argv + 1, argv + argc);
    korval::Context context{
        platform::Paths::DrivesFromEnvironment(platform::Paths::InstalledDriveC()), std::cin,
        std::cout, std::cerr};
    const int code = korval::RunKorval(args, context);
    std::cout.flush();
    return code;
}
