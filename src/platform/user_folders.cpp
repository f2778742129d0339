/*
 * Builds the player's folders from an XDG variable, falling back to the home folder, then appends
 * the program's own folder name to whichever base was found. Either source counts only when it is
 * an absolute path; when neither gives one, the result is empty.
 */
#include "platform/user_folders.h"

#include <cstdlib>

namespace platform {
namespace {

constexpr std::string_view kProgramFolder = "/duplora";

}  // namespace

std::string XdgBaseFolder(const char* variable_value, const char* home,
                          std::string_view default_under_home) {
    // The rules ignore a relative value: it would depend on the folder the program starts in.
    if (variable_value != nullptr && variable_value[0] == '/') return variable_value;
    // An empty or relative home gives no base. An empty string fails this check too, since its
    // first byte is not '/'.
    if (home == nullptr || home[0] != '/') return {};
    std::string folder = home;
    // A home of "/" gets no second slash, so it becomes "/.local/state".
    if (folder.back() != '/') folder += '/';
    folder += default_under_home;
    return folder;
}

std::string StateFolder() {
    const std::string base =
        XdgBaseFolder(std::getenv("XDG_STATE_HOME"), std::getenv("HOME"), ".local/state");
    // An empty base stays empty instead of becoming kProgramFolder alone at the root.
    return base.empty() ? base : base + std::string(kProgramFolder);
}

std::string DataFolder() {
    const std::string base =
        XdgBaseFolder(std::getenv("XDG_DATA_HOME"), std::getenv("HOME"), ".local/share");
    return base.empty() ? base : base + std::string(kProgramFolder);
}

}  // namespace platform
