// Window messages: the only way events reach the program. Backends translate their native
// events (terminal bytes, SDL events, a test script) into these, the console's window procedure
// consumes them, and other threads (the sound device) only ever post them.
#pragma once

#include <cstdint>

namespace platform {

enum class MessageKind : uint8_t {
    KeyDown,     // wparam: Windows virtual-key code
    SysKeyDown,  // wparam: virtual-key code; a key pressed with Alt, or F10
    KeyUp,       // wparam: virtual-key code
    SysKeyUp,    // wparam: virtual-key code
    Char,        // wparam: one Windows-1252 byte
    SetFocus,
    KillFocus,
    Paint,        // the window needs repainting; the update region is the window's
    Close,        // the close button, Alt+F4, a closed terminal
    RButtonDown,  // x, y: client point
    MouseMove,    // x, y: client point
    RButtonUp,    // x, y: client point
    WaveDone,     // wparam: number of the wave block the device gave back (1..4)
    Quit,         // ends the program with exit code 255 when a pump finds it
    Wake,         // wparam: 1123 or 2980; posted only to end a wait
    ServerEvent,  // wparam: a speech engine's event code, x: the engine's own tag; posted by
                  // the engine's thread and handed to the speech server on the program's thread
};

// Modifier keys held when a key message was generated (what GetKeyState answers while the
// message is handled).
enum Modifier : uint8_t {
    kModShift = 1,
    kModCtrl = 2,
    kModAlt = 4,
};

struct Message {
    MessageKind kind = MessageKind::Wake;
    uint32_t wparam = 0;
    int x = 0;
    int y = 0;
    uint8_t mods = 0;
};

// Windows virtual-key codes used by the key tables.
namespace vk {
constexpr uint32_t kBack = 0x08;
constexpr uint32_t kTab = 0x09;
constexpr uint32_t kReturn = 0x0D;
constexpr uint32_t kShift = 0x10;
constexpr uint32_t kControl = 0x11;
constexpr uint32_t kMenu = 0x12;  // Alt
constexpr uint32_t kPause = 0x13;
constexpr uint32_t kCancel = 0x03;  // Ctrl+Break
constexpr uint32_t kEscape = 0x1B;
constexpr uint32_t kSpace = 0x20;
constexpr uint32_t kPrior = 0x21;  // Page Up
constexpr uint32_t kNext = 0x22;   // Page Down
constexpr uint32_t kEnd = 0x23;
constexpr uint32_t kHome = 0x24;
constexpr uint32_t kLeft = 0x25;
constexpr uint32_t kUp = 0x26;
constexpr uint32_t kRight = 0x27;
constexpr uint32_t kDown = 0x28;
constexpr uint32_t kInsert = 0x2D;
constexpr uint32_t kDelete = 0x2E;
constexpr uint32_t k0 = 0x30;   // '0'..'9' are 0x30..0x39
constexpr uint32_t kA = 0x41;   // 'A'..'Z' are 0x41..0x5A
constexpr uint32_t kF1 = 0x70;  // F1..F12 are 0x70..0x7B
constexpr uint32_t kF10 = 0x79;
constexpr uint32_t kF11 = 0x7A;
constexpr uint32_t kF12 = 0x7B;
}  // namespace vk

// Numbered wake-up messages of the speech layer and the speech servers.
constexpr uint32_t kWakeStopSpeech = 1123;
constexpr uint32_t kWakeServer = 2980;

}  // namespace platform
