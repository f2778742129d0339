// Routing by server type, and the idle wait after a start.
#include "servers/dispatcher.h"

namespace servers {
namespace {

constexpr uint16_t kIdlePollMs = 50;

}  // namespace

Dispatcher::Dispatcher(console::Console& console, const ServerAdapters& adapters)
    : console_(console), adapters_(adapters) {}

// Chooses by the type of the last start, even a failed one; before any start it is 4, so 4, 0 and
// every type but 3, 5 and 54 reach the SAPI 4 adapter.
ServerAdapter& Dispatcher::Current() {
    if (currentServerType_ == 3) return adapters_.textToSpeech;
    if (currentServerType_ == 5) return adapters_.sapi5;
    if (currentServerType_ == 54) return adapters_.sapi54;
    return adapters_.sapi4;
}

bool Dispatcher::ServerStart(int voice, int speed, int pitch, std::string_view output_file,
                             int type) {
    // Stored before Start, so a failed start still redirects all later calls.
    currentServerType_ = type;
    const bool started = Current().Start(voice, speed, pitch, output_file);
    if (started) {
        // Each poll pumps messages first, so a notification posted at 120 ms is seen by the poll
        // at 150 ms.
        while (ServerBusy(1))
            console_.DelayMs(kIdlePollMs);
    }
    return started;
}

void Dispatcher::ServerSpeak(std::string_view text) {
    Current().Speak(text);
}

bool Dispatcher::ServerBusy(int mode) {
    console_.PumpMessages();
    return Current().Busy(mode);
}

void Dispatcher::ServerStop() {
    Current().Stop();
}

void Dispatcher::ServerClose() {
    Current().Close();
}

}  // namespace servers
