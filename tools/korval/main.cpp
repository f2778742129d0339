// korval: the command line, with drive C: where the game finds it (KORVAL_DRIVE_C, else the
// drive folder beside the executable).
#include <filesystem>
#include <iostream>
#include <string>
#include <system_error>
#include <vector>

#include "korval.h"
#include "platform/paths.h"

namespace {

std::string DefaultDriveC() {
    std::error_code error;
    const auto exe = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) return "drive";
    return (exe.parent_path() / "drive").string();
}

}  // namespace

int main(int argc, char** argv) {
    std::ios::sync_with_stdio(false);
    const std::vector<std::string> args(argv + 1, argv + argc);
    korval::Context context{platform::Paths::DrivesFromEnvironment(DefaultDriveC()), std::cin,
                            std::cout, std::cerr};
    const int code = korval::RunKorval(args, context);
    std::cout.flush();
    return code;
}
