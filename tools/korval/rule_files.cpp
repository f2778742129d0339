// Finding and loading the translator's files.
#include "rule_files.h"

#include "platform/profile.h"

namespace korval {
namespace {

// TRADUTOR DIRDIFONES of the Windows folder's KORVAL.INI, read as the synthesizer reads it.
std::string UnitsFolder(const platform::Paths& paths) {
    const platform::Profile profile(paths);
    // When KORVAL.INI does not set the key, the default units folder on C: is used, written in
    // Windows form.
    std::string folder =
        profile.GetString("KORVAL.INI", "TRADUTOR", "DIRDIFONES", "c:\\tarvel\\som\\difones", 80);
    // A trailing backslash is added so that file names can be appended: "c:\voz" becomes
    // "c:\voz\", and an empty value becomes "\".
    if (folder.empty() || folder.back() != '\\') folder += '\\';
    return folder;
}

// An empty path would print as nothing, so the message names it as lying on a drive that is not
// mapped.
std::string Named(const std::string& path) {
    return path.empty() ? "(on a drive that is not mapped)" : path;
}

}  // namespace

RuleFiles ChooseRuleFiles(const platform::Paths& paths, const CommandLine& line) {
    RuleFiles files;
    const auto rules = line.Option("--rules");
    const auto exceptions = line.Option("--exceptions");
    // KORVAL.INI is read only when at least one of the two files is not given on the command line.
    const std::string folder = rules && exceptions ? std::string() : UnitsFolder(paths);
    files.rules = rules ? *rules : paths.ToNative(folder + "regras.rgr");
    files.exceptions = exceptions ? *exceptions : paths.ToNative(folder + "portug.exc");
    return files;
}

bool LoadRuleFiles(const RuleFiles& files, diphone::RuleTables& tables, std::string& error) {
    // The rules first: loading them also empties the exception table.
    if (!tables.LoadTranslatorRules(files.rules)) {
        error = "cannot read the rule file " + Named(files.rules);
        return false;
    }
    // Runs only after the rules have loaded, so the exceptions are not emptied again by the rule
    // load.
    if (!tables.LoadTranslatorExceptions(files.exceptions)) {
        error = "cannot read the exception file " + Named(files.exceptions);
        return false;
    }
    return true;
}

bool HasRules(const diphone::RuleTables& tables) {
    // Keys run over kListCount consecutive codes starting at 32. Any key that has a list means at
    // least one rule was loaded.
    for (int key = 32; key < 32 + diphone::kListCount; ++key) {
        if (tables.List(static_cast<unsigned char>(key)) != nullptr) return true;
    }
    return false;
}

}  // namespace korval
