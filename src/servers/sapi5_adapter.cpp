// The SAPI 5 adapter over its engine.
#include "servers/sapi5_adapter.h"

#include <algorithm>
#include <string>

#include "platform/message.h"
#include "platform/text_encoding.h"

namespace servers {
namespace {

constexpr uint32_t kDonePollMs = 20;
constexpr uint16_t kAfterPurgeMs = 50;
constexpr uint16_t kClosePollMs = 300;

}  // namespace

Sapi5Adapter::Sapi5Adapter(console::Console& console, const platform::Paths& paths,
                           Sapi5Engine& engine)
    : console_(console), paths_(paths), engine_(engine) {}

bool Sapi5Adapter::Start(int voice, int speed, int, std::string_view output_file) {
    if (!engine_.Create()) return false;
    // Whatever fails once the voice object exists (no voice, no output file) fails the start,
    // with the object released.
    if (!Configure(voice, speed, output_file)) {
        engine_.Release();
        return false;
    }
    return true;
}

bool Sapi5Adapter::Configure(int voice, int speed, std::string_view output_file) {
    const size_t count = engine_.CountVoices(static_cast<size_t>(std::max(voice, 1)));
    if (count == 0) return false;
    // A voice number out of range picks the first voice at the normal rate.
    if (voice < 1 || static_cast<size_t>(voice) > count) {
        voice = 1;
        speed = 0;
    }
    if (!engine_.SelectVoice(static_cast<size_t>(voice) - 1)) return false;
    engine_.SetRate(speed);  // a rejected rate leaves the engine's own
    if (!output_file.empty() && !engine_.OpenOutputFile(paths_.ToNative(output_file))) return false;
    return true;
}

void Sapi5Adapter::Speak(std::string_view text) {
    // An empty text still passes through the engine, so that the done event follows it.
    const std::string utf8 = text.empty() ? std::string(" ") : platform::Cp1252ToUtf8(text);
    if (!engine_.Speak(utf8)) console_.MessageBeep();
}

bool Sapi5Adapter::Busy(int) {
    if (engine_.WaitDone(kDonePollMs)) return false;
    platform::Message wake;
    wake.kind = platform::MessageKind::Wake;
    wake.wparam = platform::kWakeServer;
    console_.PostMessage(wake);
    return true;
}

void Sapi5Adapter::Stop() {
    engine_.Purge();
    console_.DelayMs(kAfterPurgeMs);
}

void Sapi5Adapter::Close() {
    while (Busy(0))
        console_.DelayMs(kClosePollMs);
    engine_.Release();
}

}  // namespace servers
