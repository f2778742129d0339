// Turns the bytes a terminal sends for keys into the window messages a real window would give:
// key down / character / key up with Windows virtual-key codes. A pure state machine: it never
// looks at a clock, so a lone Esc is told apart from an escape sequence only when the caller
// says the input has gone idle.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/message.h"

namespace platform::tty {

class KeyDecoder {
  public:
    // `erase_byte` is the terminal's erase character: 8 makes byte 8 a plain Backspace; any
    // other value leaves 8 as Ctrl+Backspace. Byte 127 is always Backspace.
    explicit KeyDecoder(uint8_t erase_byte = 127) : eraseByte_(erase_byte == 8 ? 8 : 127) {}

    void Feed(uint8_t byte, std::vector<Message>& out);
    void Feed(std::string_view bytes, std::vector<Message>& out);
    // No further byte arrived for a while: whatever is half-read is finished (a lone ESC is the
    // Esc key, an incomplete sequence is dropped).
    void Idle(std::vector<Message>& out);
    // True while a sequence is half-read and only Idle (or more bytes) can finish it.
    bool Pending() const { return state_ != State::Ground; }

  private:
    enum class State { Ground, Escape, EscapeEscape, Csi, CsiLinux, Ss3, Utf8 };

    void FeedGround(uint8_t byte, bool alt, std::vector<Message>& out);
    void FeedEscape(uint8_t byte, std::vector<Message>& out);
    void FeedCsi(uint8_t byte, std::vector<Message>& out);
    void FeedSs3(uint8_t byte, std::vector<Message>& out);
    void FeedUtf8(uint8_t byte, std::vector<Message>& out);
    void StartSequence(State state, bool alt);

    void EmitByteKey(uint8_t byte, bool alt, std::vector<Message>& out);
    void EmitFinal(uint8_t final_byte, std::vector<Message>& out);
    void EmitTilde(std::vector<Message>& out);
    // Key down (or system key down), then the character when there is one, then key up.
    void EmitKey(uint32_t vk, uint8_t mods, int character, std::vector<Message>& out);
    void EmitEscape(std::vector<Message>& out) { EmitKey(vk::kEscape, 0, 27, out); }
    // The numbers of a CSI sequence's parameters ("1;5" gives 1 and 5); missing ones are 0.
    int Param(size_t index) const;
    uint8_t ModsFromParam(size_t index) const;

    uint8_t eraseByte_;
    State state_ = State::Ground;
    bool alt_ = false;          // the sequence or character came after an Alt prefix (ESC)
    std::string params_;        // parameter bytes of the sequence, at most kMaxParams
    bool unknownForm_ = false;  // intermediate bytes or too many parameters: ignore it
    std::string utf8_;          // bytes of a multi-byte character so far
};

}  // namespace platform::tty
