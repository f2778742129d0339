// Finding and loading the translator's files.
#include "rule_files.h"

#include <filesystem>
#include <system_error>

#include "platform/profile.h"

namespace korval {
namespace {

// TRADUTOR DIRDIFONES of the Windows folder's KORVAL.INI, read as the synthesizer reads it.
std::string UnitsFolder(const platform::Paths& paths) {
    const platform::Profile profile(paths);
    std::string folder =
        profile.GetString("KORVAL.INI", "TRADUTOR", "DIRDIFONES", "c:\\tarvel\\som\\difones", 80);
    if (folder.empty() || folder.back() != '\\') folder += '\\';
    return folder;
}

// A folder opens like a file on Linux but holds no lines: it is refused as missing.
bool IsFile(const std::string& path) {
    std::error_code error;
    return !path.empty() && std::filesystem::is_regular_file(path, error);
}

std::string Named(const std::string& path) {
    return path.empty() ? "(on a drive that is not mapped)" : path;
}

}  // namespace

RuleFiles ChooseRuleFiles(const platform::Paths& paths, const CommandLine& line) {
    RuleFiles files;
    const auto rules = line.Option("--rules");
    const auto exceptions = line.Option("--exceptions");
    const std::string folder = rules && exceptions ? std::string() : UnitsFolder(paths);
    files.rules = rules ? *rules : paths.ToNative(folder + "regras.rgr");
    files.exceptions = exceptions ? *exceptions : paths.ToNative(folder + "portug.exc");
    return files;
}

bool LoadRuleFiles(const RuleFiles& files, diphone::RuleTables& tables, std::string& error) {
    // The rules first: loading them also empties the exception table.
    if (!IsFile(files.rules) || !tables.LoadTranslatorRules(files.rules)) {
        error = "cannot read the rule file " + Named(files.rules);
        return false;
    }
    if (!IsFile(files.exceptions) || !tables.LoadTranslatorExceptions(files.exceptions)) {
        error = "cannot read the exception file " + Named(files.exceptions);
        return false;
    }
    return true;
}

}  // namespace korval
