// units: what the synthesizer makes of a text, unit by unit, so a voice author sees which
// recordings a word uses and which are missing (a missing unit is followed by the smaller units
// it falls back to).
#include <ostream>

#include "command_line.h"
#include "commands.h"
#include "diphone/translator.h"
#include "rule_files.h"
#include "voice_session.h"

namespace korval {

//   $KA 1234        a unit found: its name and the samples copied (cut as the speed says)
//   $KAZ 0 missing  a unit not found in the index or the letters folder
int UnitsCommand(const Arguments& args, Context& context) {
    CommandLine line;
    std::string error;
    if (!ParseCommandLine(args, {"--rules", "--exceptions"}, line, error)) {
        return Fail(context, error, kExitUsage);
    }
    if (line.arguments.empty()) return Fail(context, "units: give a text", kExitUsage);
    diphone::RuleTables tables;
    if (!LoadRuleFiles(ChooseRuleFiles(GamePaths(context.drives), line), tables, error)) {
        return Fail(context, error, kExitNoFile);
    }
    VoiceSession session(context.drives);
    if (!session.Start(error))
        return Fail(context, "the voice did not load:\n" + error, kExitNoFile);

    diphone::Synthesizer& synthesizer = session.SilentSynthesizer();
    std::vector<diphone::UnitEvent> events;
    synthesizer.SetUnitObserver(&events);
    synthesizer.SpeakPhonetic(diphone::TranslateText(tables, line.Text()), false);
    synthesizer.SetUnitObserver(nullptr);
    for (const diphone::UnitEvent& event : events) {
        context.out << TerminalText(event.name) << ' ' << event.samples
                    << (event.missing ? " missing" : "") << '\n';
    }
    return kExitOk;
}

}  // namespace korval
