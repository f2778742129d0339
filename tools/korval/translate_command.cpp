// translate: text to the phonetic string the synthesizer speaks, with the voice's rules or with
// rule files being written. Without a text it translates its input line by line, so that a
// script can pass thousands of words through one process.
#include <istream>
#include <ostream>

#include "command_line.h"
#include "commands.h"
#include "diphone/translator.h"
#include "rule_files.h"

namespace korval {

int TranslateCommand(const Arguments& args, Context& context) {
    CommandLine line;
    std::string error;
    if (!ParseCommandLine(args, {"--rules", "--exceptions"}, line, error)) {
        return Fail(context, error, kExitUsage);
    }
    const platform::Paths paths = GamePaths(context.drives);
    diphone::RuleTables tables;
    if (!LoadRuleFiles(ChooseRuleFiles(paths, line), tables, error)) {
        return Fail(context, error, kExitNoFile);
    }
    if (!line.arguments.empty()) {
        context.out << TerminalText(diphone::TranslateText(tables, line.Text())) << '\n';
        return kExitOk;
    }
    std::string input;
    while (std::getline(context.in, input)) {
        if (!input.empty() && input.back() == '\r') input.pop_back();
        context.out << TerminalText(diphone::TranslateText(tables, ProgramText(input))) << '\n';
    }
    return kExitOk;
}

}  // namespace korval
