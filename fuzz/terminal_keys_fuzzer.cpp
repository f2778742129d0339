// The terminal's key bytes: any bytes as what a terminal sends, read by the terminal front
// end's key decoder into window messages (with the input going idle now and then), and those
// messages taken by the console into its key queue and read back as the game reads keys.
#include "fuzz_support.h"
#include "platform/tty/key_decoder.h"

namespace {

bool IsKeyMessage(platform::MessageKind kind) {
    using platform::MessageKind;
    return kind == MessageKind::KeyDown || kind == MessageKind::SysKeyDown ||
           kind == MessageKind::KeyUp || kind == MessageKind::SysKeyUp;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    // The first byte picks the terminal's erase byte and how often the input goes idle.
    const uint8_t erase = (data[0] & 1) ? 8 : 127;
    const size_t idle_every = 1 + (data[0] >> 1);
    platform::tty::KeyDecoder decoder(erase);
    std::vector<platform::Message> messages;
    for (size_t i = 1; i < size; ++i) {
        decoder.Feed(data[i], messages);
        if (i % idle_every == 0) decoder.Idle(messages);
    }
    decoder.Idle(messages);
    fuzz::Check(!decoder.Pending(), "idle input leaves no sequence half-read");
    for (const platform::Message& m : messages) {
        if (IsKeyMessage(m.kind)) {
            fuzz::Check(m.wparam > 0 && m.wparam < 256, "a virtual-key code is one byte");
        } else if (m.kind == platform::MessageKind::Char) {
            fuzz::Check(m.wparam < 256, "a character is one byte");
        }
    }

    platform::virt::VirtualBackend backend;
    console::Console console(backend.Host(), backend.Window(), backend.Tones());
    backend.Run(
        [&] {
            for (const platform::Message& m : messages) {
                backend.Host().Post(m);
                console.PumpMessages();
                while (console.KeyWaiting())
                    (void)console.GetKey();
            }
        },
        false);
    return 0;
}
