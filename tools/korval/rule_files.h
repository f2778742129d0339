// The rule and exception files a command translates with: those named on its command line
// (native paths), else those of the units folder that KORVAL.INI names, as the synthesizer
// finds them.
#pragma once

#include <string>

#include "command_line.h"
#include "diphone/rule_tables.h"
#include "platform/paths.h"

namespace korval {

struct RuleFiles {
    std::string rules;  // native paths
    std::string exceptions;
};

// "--rules" and "--exceptions" of `line`, the configured files for those not given.
RuleFiles ChooseRuleFiles(const platform::Paths& paths, const CommandLine& line);

// Loads both files into `tables`; false with a message that names the file that did not load.
bool LoadRuleFiles(const RuleFiles& files, diphone::RuleTables& tables, std::string& error);
// Whether any rule was loaded: without rules every word is spelled letter by letter.
bool HasRules(const diphone::RuleTables& tables);

}  // namespace korval
