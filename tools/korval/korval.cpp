// The command dispatch and the options every command takes.
#include "korval.h"

#include <ostream>

#include "commands.h"

namespace korval {
namespace {

constexpr const char* kUsage =
    "usage: korval [--drive DIR] COMMAND ...\n"
    "  translate [--rules FILE] [--exceptions FILE] [TEXT...]\n"
    "      the phonetic string of TEXT (of each input line when no TEXT is given)\n"
    "  numbers N...\n"
    "      the number words of each N (0 to 999999999999999)\n"
    "  units [--rules FILE] [--exceptions FILE] TEXT...\n"
    "      every unit the synthesizer plays for TEXT: name, samples, \"missing\"\n"
    "  say [--wav FILE] TEXT...\n"
    "      speaks TEXT on the sound device, or writes what it would play to FILE\n"
    "  coverage [--rules FILE] [--exceptions FILE] WORDLIST\n"
    "      how many words of the list the unit database speaks without a missing unit\n"
    "  voices [TYPE...]\n"
    "      the voices of each speech-server type (TIPOSAPI 5, 54, 4 by default), as VOZ numbers "
    "them\n"
    "  tts [--nrl FILE] [--exc FILE] [--abr FILE] [--pro FILE] [--dfn FILE] STAGE [TEXT...]\n"
    "      what the Portuguese text-to-speech engine's STAGE makes of TEXT (of each input line\n"
    "      when no TEXT is given): normalise, tokens, patterns, phonemes or pho (the MBROLA\n"
    "      lines); \"stress WORD...\" gives the stressed letter of each word\n"
    "  tts say [--wav FILE] TEXT...\n"
    "      speaks TEXT with the text-to-speech engine (server type 3) on the sound device, or\n"
    "      writes it to FILE (16-bit, 16 000 Hz)\n"
    "--drive DIR maps drive C: to DIR (default: KORVAL_DRIVE_C, else the drive folder beside\n"
    "korval in a build, else the player's own drive folder of the installed game, as duplora\n"
    "uses it). FILE and WORDLIST are paths of this system; TEXT is UTF-8 or Windows-1252.\n"
    "\"--\" ends a command's options: a TEXT after it may begin with \"--\".\n";

struct Command {
    const char* name;
    int (*run)(const Arguments&, Context&);
};

// RunKorval looks a command up here by its exact name, and a name missing from this list is
// reported as unknown. "tts say" has no entry of its own: the tts command receives "say" as its
// stage.
constexpr Command kCommands[] = {
    {"translate", TranslateCommand},
    {"numbers", NumbersCommand},
    {"units", UnitsCommand},
    {"say", SayCommand},
    {"coverage", CoverageCommand},
    {"voices", VoicesCommand},
    {"tts", TtsCommand},
};

}  // namespace

// Writes "korval: " and the message as one line on the error stream and gives back code, so a
// command can return Fail(...) directly.
int Fail(Context& context, const std::string& message, int code) {
    context.err << "korval: " << message << '\n';
    return code;
}

int RunKorval(const std::vector<std::string>& args, Context& context) {
    size_t next = 0;
    // Every leading --drive option is taken before the command name. A later one wins, since each
    // rewrites drive C. An argument that only begins with --drive, such as "--drivex", falls to
    // the last branch and is a usage error.
    for (; next < args.size() && args[next].starts_with("--drive"); ++next) {
        if (args[next].starts_with("--drive=")) {
            // 8 is the length of "--drive=", so "--drive=/tmp/c" maps C: to "/tmp/c". An empty
            // value after the "=" is taken as it stands.
            context.drives['C'] = args[next].substr(8);
        } else if (args[next] == "--drive" && next + 1 < args.size()) {
            context.drives['C'] = args[++next];
        } else {
            context.err << "korval: option --drive needs a folder\n";
            return kExitUsage;
        }
    }
    // Help is recognised only in the command's place, after any --drive options. It goes to the
    // output stream and succeeds, whereas a missing command prints the same text on the error
    // stream as a usage error.
    if (next < args.size() && (args[next] == "--help" || args[next] == "-h")) {
        context.out << kUsage;
        return kExitOk;
    }
    if (next == args.size()) {
        context.err << kUsage;
        return kExitUsage;
    }
    for (const Command& command : kCommands) {
        if (args[next] == command.name) {
            // The command receives only the arguments after its own name; neither the drive
            // options nor the name is passed on. next is cast because iterator arithmetic takes a
            // signed difference.
            return command.run(Arguments(args.begin() + static_cast<long>(next) + 1, args.end()),
                               context);
        }
    }
    context.err << "korval: unknown command " << args[next] << '\n' << kUsage;
    return kExitUsage;
}

}  // namespace korval
