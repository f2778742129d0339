// The commands of korval, one source each. Each takes the arguments after its name and returns
// the exit code; output goes to the context's streams.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "korval.h"

namespace app {
class Program;
}  // namespace app

namespace korval {

using Arguments = std::vector<std::string>;

// translate [--rules FILE] [--exceptions FILE] [TEXT...]: the phonetic string of the text, or of
// every line of the input when no text is given.
int TranslateCommand(const Arguments& args, Context& context);
// numbers N...: the number words of each N, one a line, exactly as the speech layer has them.
int NumbersCommand(const Arguments& args, Context& context);
// units [--rules FILE] [--exceptions FILE] TEXT...: every unit the synthesizer plays for it.
int UnitsCommand(const Arguments& args, Context& context);
// say [--wav FILE] TEXT...: the text spoken by the speech layer as configured.
int SayCommand(const Arguments& args, Context& context);
// coverage [--rules FILE] [--exceptions FILE] WORDLIST: how much of a word list the unit
// database covers.
int CoverageCommand(const Arguments& args, Context& context);
// voices [TYPE...]: the voices of each speech-server type (5, 54, 4 when none is given),
// numbered as SERVFALA's VOZ takes them.
int VoicesCommand(const Arguments& args, Context& context);

// tts [--nrl FILE] [--exc FILE] [--abr FILE] [--pro FILE] [--dfn FILE] STAGE [TEXT...]: what
// the text-to-speech engine's stage makes of the text (normalise, tokens, patterns, phonemes,
// pho), or the stressed letter of each word (stress WORD...).
int TtsCommand(const Arguments& args, Context& context);
struct CommandLine;
// tts say [--wav FILE] TEXT...: the text spoken by the text-to-speech engine (server type 3) on
// the sound device, or written to FILE (the arguments after "say").
int TtsSayCommand(const CommandLine& line, Context& context);

// Runs `speak` with a program whose sound goes to the system's sound device (no window), then
// lets the device play what its buffer still holds; returns what `speak` returns.
int SpeakOnDevice(Context& context, const std::function<int(app::Program&)>& speak);

// "korval: <message>" on the error stream; returns `code`.
int Fail(Context& context, const std::string& message, int code);

}  // namespace korval
