// korval voices [TYPE]: the voices of each speech-server type, numbered as VOZ takes them.
#include <ostream>
#include <string>
#include <vector>

#include "commands.h"
#include "platform/sound.h"
#ifdef _WIN32
#include <objbase.h>

#include "servers/win32/com_sapi4_engine.h"
#include "servers/win32/com_sapi5_engine.h"
#else
#include "servers/espeak_engine.h"
#include "servers/speechd_sapi5_engine.h"
#endif
#include "speech/config.h"

namespace korval {
namespace {

#ifdef _WIN32
// The voices of the SAPI 5 and SAPI 5.4 libraries, and the SAPI 4 engines' modes for the other
// types.
std::vector<std::string> VoicesOf(int type) {
    if (type == 3) return {};
    const HRESULT com = CoInitialize(nullptr);
    std::vector<std::string> voices;
    if (type == 5 || type == 54) {
        servers::win32::ComSapi5Engine engine(type == 5 ? servers::win32::kSapi5
                                                        : servers::win32::kSapi54);
        if (engine.Create()) voices = engine.VoiceNames();
    } else {
        voices = servers::win32::ComSapi4Engine().ModeNames();
    }
    if (SUCCEEDED(com)) CoUninitialize();
    return voices;
}
#else
// espeak-ng lists its voices without playing anything.
class SilentStream : public platform::EngineStream {
  public:
    uint32_t Begin(uint32_t) override { return 0; }
    void Write(uint32_t, const int16_t*, size_t) override {}
    void End(uint32_t) override {}
    void Clear() override {}
    bool WaitIdle(uint32_t) override { return true; }
};

// The voices of a server type in VOZ's order; empty when the server cannot be reached.
std::vector<std::string> VoicesOf(int type) {
    if (type == 3) return {};
    if (type == 5) {
        SilentStream stream;
        servers::EspeakEngine engine(stream);
        return engine.Create() ? engine.VoiceNames() : std::vector<std::string>{};
    }
    // Type 54 and the SAPI 4 types all speak through speech-dispatcher, with one list.
    servers::SpeechdSapi5Engine engine;
    return engine.Create() ? engine.VoiceNames() : std::vector<std::string>{};
}
#endif

}  // namespace

int VoicesCommand(const Arguments& args, Context& context) {
    std::vector<int> types;
    for (const std::string& arg : args) {
        bool valid = false;
        const long type = speech::ParseInteger(arg, valid);
        if (!valid) return Fail(context, "voices: TYPE is a number (5, 54, 4, ...)", kExitUsage);
        types.push_back(static_cast<int>(type));
    }
    if (types.empty()) types = {5, 54, 4};
    for (const int type : types) {
        context.out << "TIPOSAPI=" << type << '\n';
        const std::vector<std::string> voices = VoicesOf(type);
        if (voices.empty()) {
            context.out << (type == 3 ? "  the text-to-speech engine has no numbered voices\n"
                                      : "  no voices: the server cannot be reached\n");
        }
        for (size_t i = 0; i < voices.size(); ++i)
            context.out << "  VOZ=" << i + 1 << "  " << voices[i] << '\n';
    }
    return kExitOk;
}

}  // namespace korval
