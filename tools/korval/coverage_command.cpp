// coverage: every word of a list translated and synthesized into a sink that discards the
// sound, counting the words that need no missing unit and the missing units most often asked
// for. Fast enough for a whole dictionary: nothing is played and nothing waits.
#include <algorithm>
#include <cstdio>
#include <ostream>
#include <unordered_map>

#include "command_line.h"
#include "commands.h"
#include "diphone/translator.h"
#include "game/object_list.h"
#include "rule_files.h"
#include "voice_session.h"

namespace korval {
namespace {

constexpr size_t kTranslateLimit = 999;  // what the speech layer hands the translator at once
constexpr size_t kMostFrequentShown = 20;

struct Coverage {
    uint64_t words = 0;
    uint64_t complete = 0;
    std::unordered_map<std::string, uint64_t> missing;  // unit name -> times asked for
};

bool IsBlank(const std::string& line) {
    return line.find_first_not_of(" \t") == std::string::npos;
}

void Measure(const std::vector<std::string>& lines, const diphone::RuleTables& tables,
             diphone::Synthesizer& synthesizer, Coverage& coverage) {
    std::vector<diphone::UnitEvent> events;
    synthesizer.SetUnitObserver(&events);
    for (const std::string& word : lines) {
        if (IsBlank(word)) continue;
        events.clear();
        synthesizer.SpeakPhonetic(
            diphone::TranslateText(tables, std::string_view(word).substr(0, kTranslateLimit)),
            false);
        ++coverage.words;
        bool complete = true;
        for (const diphone::UnitEvent& event : events) {
            if (!event.missing) continue;
            complete = false;
            ++coverage.missing[event.name];
        }
        if (complete) ++coverage.complete;
    }
    synthesizer.SetUnitObserver(nullptr);
}

//   words read: 3
//   words with no missing unit: 2 (66.7%)
//   most frequent missing units:
//     $KAZ 2
void Report(const Coverage& coverage, std::ostream& out) {
    const double percent = coverage.words == 0 ? 0.0
                                               : 100.0 * static_cast<double>(coverage.complete) /
                                                     static_cast<double>(coverage.words);
    char share[32];
    std::snprintf(share, sizeof share, "%.1f%%", percent);
    out << "words read: " << coverage.words << '\n'
        << "words with no missing unit: " << coverage.complete << " (" << share << ")\n";
    std::vector<std::pair<std::string, uint64_t>> units(coverage.missing.begin(),
                                                        coverage.missing.end());
    std::sort(units.begin(), units.end(), [](const auto& a, const auto& b) {
        return a.second != b.second ? a.second > b.second : a.first < b.first;
    });
    if (units.size() > kMostFrequentShown) units.resize(kMostFrequentShown);
    out << "most frequent missing units:" << (units.empty() ? " none" : "") << '\n';
    for (const auto& [name, count] : units)
        out << "  " << TerminalText(name) << ' ' << count << '\n';
}

}  // namespace

int CoverageCommand(const Arguments& args, Context& context) {
    CommandLine line;
    std::string error;
    if (!ParseCommandLine(args, {"--rules", "--exceptions"}, line, error)) {
        return Fail(context, error, kExitUsage);
    }
    if (line.arguments.size() != 1)
        return Fail(context, "coverage: give one word list", kExitUsage);
    std::string bytes;
    if (!ReadFileBytes(line.arguments[0], bytes)) {
        return Fail(context, "cannot read the word list " + line.arguments[0], kExitNoFile);
    }

    diphone::RuleTables tables;
    const RuleFiles files = ChooseRuleFiles(GamePaths(context.drives), line);
    if (!LoadRuleFiles(files, tables, error)) return Fail(context, error, kExitNoFile);
    // Spelled letter by letter from recorded characters, every word would count as covered.
    if (!HasRules(tables)) {
        return Fail(context, "the rule file " + files.rules + " holds no rules", kExitNoFile);
    }
    VoiceSession session(context.drives);
    if (!session.Start(error))
        return Fail(context, "the voice did not load:\n" + error, kExitNoFile);

    Coverage coverage;
    Measure(game::ReadObjectLines(bytes), tables, session.SilentSynthesizer(), coverage);
    Report(coverage, context.out);
    return kExitOk;
}

}  // namespace korval
