// tts: the Portuguese text-to-speech engine's stages, one at a time, for checking a text or the
// engine's data files. Each stage prints what it made, one line each; without a text, every
// input line is one text. The data files are those the engine is configured with ([IREMATTS]
// of KORVAL.INI), or those given with --nrl, --exc, --abr, --pro and --dfn.
#include <istream>
#include <ostream>

#include "command_line.h"
#include "commands.h"
#include "platform/profile.h"
#include "platform/registry.h"
#include "speech/config.h"
#include "tts/galdor_driver.h"
#include "tts/pipeline.h"
#include "tts/stress.h"

namespace korval {
namespace {

// The five data files: those of the command line, the configured ones for the others.
tts::DataFiles ChooseDataFiles(const platform::Paths& paths, const CommandLine& line) {
    const platform::Profile profile(paths);
    const speech::Config config(paths, profile, paths.CurrentDirectory());
    const platform::Registry registry(paths);
    const tts::MbrolaRegistry voices(registry, paths);
    const tts::GaldorConfig configured = tts::ConfigureGaldor(
        [&config](std::string_view key) { return config.ReadConfig("IREMATTS", key); }, voices);
    const auto choose = [&](const char* option, const std::string& file) {
        const auto given = line.Option(option);
        return given ? *given : tts::NativePath(paths, file);
    };
    return {choose("--nrl", configured.nrl), choose("--exc", configured.exc),
            choose("--abr", configured.abr), choose("--pro", configured.pro),
            choose("--dfn", configured.dfn)};
}

void PrintLines(Context& context, const tts::Lines& lines) {
    for (const std::string& line : lines)
        context.out << TerminalText(line) << '\n';
}

int RunStage(Context& context, const tts::VoiceTables& tables, tts::Stage stage,
             const CommandLine& line) {
    tts::Pipeline pipeline(tables);
    const auto run = [&](const std::string& text) {
        tts::Utterance utterance;
        utterance.text = text;
        pipeline.Run(utterance, stage);
        PrintLines(context, tts::Pipeline::Output(utterance, stage));
    };
    if (!line.arguments.empty()) {
        run(line.Text());
        return kExitOk;
    }
    std::string input;
    while (std::getline(context.in, input)) {
        if (!input.empty() && input.back() == '\r') input.pop_back();
        run(ProgramText(input));
    }
    return kExitOk;
}

}  // namespace

int TtsCommand(const Arguments& args, Context& context) {
    CommandLine line;
    std::string error;
    if (!ParseCommandLine(args, {"--nrl", "--exc", "--abr", "--pro", "--dfn", "--wav"}, line,
                          error)) {
        return Fail(context, error, kExitUsage);
    }
    if (line.arguments.empty()) return Fail(context, "tts: give a stage", kExitUsage);
    const std::string stageName = line.arguments.front();
    line.arguments.erase(line.arguments.begin());

    if (stageName == "say") return TtsSayCommand(line, context);
    if (stageName == "stress") {
        // The stress rule alone needs no data file.
        for (const std::string& word : line.arguments) {
            context.out << word << ' ' << tts::StressPosition(ProgramText(word)) << '\n';
        }
        return kExitOk;
    }
    tts::Stage stage = tts::Stage::Pho;
    if (!tts::Pipeline::FindStage(stageName, stage)) {
        return Fail(context, "tts: unknown stage " + stageName, kExitUsage);
    }
    const platform::Paths paths = GamePaths(context.drives);
    const tts::DataFiles files = ChooseDataFiles(paths, line);
    tts::VoiceTables tables;
    const tts::MessageSink show = [&context](const std::string& message) {
        context.err << "korval: " << TerminalText(message) << '\n';
    };
    if (!tts::LoadVoiceTables(tables, files, show, error)) {
        return Fail(context,
                    TerminalText(error) + " (" + files.nrl + ", " + files.exc + ", " + files.abr +
                        ", " + files.pro + ", " + files.dfn + ")",
                    kExitNoFile);
    }
    return RunStage(context, tables, stage, line);
}

}  // namespace korval
