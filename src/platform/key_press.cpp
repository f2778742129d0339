/*
 * Applies the keyboard rules of key_press.h. IsSystemKey splits system keys from plain ones, and
 * ControlCharacterOf gives the characters that do not depend on the layout. AppendKeyDown emits
 * the down message, then either that control character or the layout's character through
 * AppendTypedText, which lets it through only for allowed modifiers. Every message carries the
 * modifiers it was given.
 */
#include "platform/key_press.h"

namespace platform {
namespace {

bool Ctrl(uint8_t mods) {
    return (mods & kModCtrl) != 0;
}

bool Alt(uint8_t mods) {
    return (mods & kModAlt) != 0;
}

bool IsLetter(uint32_t virtual_key) {
    // The letters are the 26 consecutive codes from vk::kA.
    return virtual_key >= vk::kA && virtual_key < vk::kA + 26;
}

Message Make(MessageKind kind, uint32_t wparam, uint8_t mods) {
    Message m;
    m.kind = kind;
    m.wparam = wparam;
    m.mods = mods;
    return m;
}

}  // namespace

bool IsSystemKey(uint32_t virtual_key, uint8_t mods) {
    return !Ctrl(mods) && (Alt(mods) || virtual_key == vk::kF10);
}

std::optional<uint8_t> ControlCharacterOf(uint32_t virtual_key, uint8_t mods) {
    // This is checked first, so Alt+Enter or F10 gives no character even though Enter and the
    // others are in the switch.
    if (IsSystemKey(virtual_key, mods)) return std::nullopt;
    switch (virtual_key) {
        case vk::kReturn:
            return uint8_t{13};
        case vk::kBack:
            return uint8_t{8};
        case vk::kEscape:
            return uint8_t{27};
        case vk::kTab:
            return uint8_t{9};
        default:
            break;
    }
    if (Ctrl(mods) && !Alt(mods) && IsLetter(virtual_key)) {
        // Ctrl+A is 1, so Ctrl+S (kA + 18) is 19.
        return static_cast<uint8_t>(virtual_key - vk::kA + 1);
    }
    return std::nullopt;
}

// The character is ignored. With no modifier, with Shift alone, or with Ctrl and Alt together, it
// gets through.
bool TypesCharacter(uint8_t, uint8_t mods) {
    // Alt alone is the system's, Ctrl alone types only control characters; both are AltGr.
    return Alt(mods) == Ctrl(mods);
}

void AppendKeyDown(uint32_t virtual_key, uint8_t mods, std::optional<uint8_t> typed,
                   std::vector<Message>& out) {
    const bool system = IsSystemKey(virtual_key, mods);
    out.push_back(Make(system ? MessageKind::SysKeyDown : MessageKind::KeyDown, virtual_key, mods));
    // A system key gets no character at all, even where the layout has one for it.
    if (system) return;
    if (const auto control = ControlCharacterOf(virtual_key, mods)) {
        out.push_back(Make(MessageKind::Char, *control, mods));
    } else if (typed) {
        AppendTypedText(*typed, mods, out);
    }
}

void AppendKeyUp(uint32_t virtual_key, uint8_t mods, std::vector<Message>& out) {
    // Alt's own release no longer has Alt among the modifiers, and is a system key still.
    const bool system = IsSystemKey(virtual_key, mods) || (!Ctrl(mods) && virtual_key == vk::kMenu);
    out.push_back(Make(system ? MessageKind::SysKeyUp : MessageKind::KeyUp, virtual_key, mods));
}

void AppendTypedText(uint8_t character, uint8_t mods, std::vector<Message>& out) {
    if (TypesCharacter(character, mods)) out.push_back(Make(MessageKind::Char, character, mods));
}

}  // namespace platform
