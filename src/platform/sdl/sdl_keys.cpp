// SDL events to window messages. The console's key tables run on Windows virtual-key codes;
// which messages a key gives is the platform's keyboard rules, so this file only names keys and
// characters.
#include "platform/sdl/sdl_keys.h"

#include <string_view>

#include "platform/key_press.h"
#include "platform/text_encoding.h"

namespace platform::sdl {
namespace {

// Windows virtual-key codes that only this file needs.
constexpr uint32_t kVkClear = 0x0C;
constexpr uint32_t kVkCapital = 0x14;
constexpr uint32_t kVkSelect = 0x29;
constexpr uint32_t kVkExecute = 0x2B;
constexpr uint32_t kVkSnapshot = 0x2C;
constexpr uint32_t kVkHelp = 0x2F;
constexpr uint32_t kVkLeftWin = 0x5B;
constexpr uint32_t kVkRightWin = 0x5C;
constexpr uint32_t kVkApps = 0x5D;
constexpr uint32_t kVkNumpad0 = 0x60;
constexpr uint32_t kVkMultiply = 0x6A;
constexpr uint32_t kVkAdd = 0x6B;
constexpr uint32_t kVkSeparator = 0x6C;
constexpr uint32_t kVkSubtract = 0x6D;
constexpr uint32_t kVkDecimal = 0x6E;
constexpr uint32_t kVkDivide = 0x6F;
constexpr uint32_t kVkF13 = 0x7C;
constexpr uint32_t kVkF4 = 0x73;
constexpr uint32_t kVkNumLock = 0x90;
constexpr uint32_t kVkScroll = 0x91;

// Keys whose code depends on the layout are named by their place on the keyboard, as Windows
// names them (VK_OEM_*), so that a Brazilian keyboard's Ç key is the same key everywhere.
uint32_t OemKeyOf(SDL_Scancode scancode) {
    switch (scancode) {
        case SDL_SCANCODE_SEMICOLON:
            return 0xBA;
        case SDL_SCANCODE_EQUALS:
            return 0xBB;
        case SDL_SCANCODE_COMMA:
            return 0xBC;
        case SDL_SCANCODE_MINUS:
            return 0xBD;
        case SDL_SCANCODE_PERIOD:
            return 0xBE;
        case SDL_SCANCODE_SLASH:
            return 0xBF;
        case SDL_SCANCODE_GRAVE:
            return 0xC0;
        case SDL_SCANCODE_INTERNATIONAL1:
            return 0xC1;  // the ABNT2 keyboard's "/?" key
        case SDL_SCANCODE_KP_COMMA:
            return 0xC2;
        case SDL_SCANCODE_LEFTBRACKET:
            return 0xDB;
        case SDL_SCANCODE_BACKSLASH:
            return 0xDC;
        case SDL_SCANCODE_NONUSHASH:
            return 0xDC;
        case SDL_SCANCODE_RIGHTBRACKET:
            return 0xDD;
        case SDL_SCANCODE_APOSTROPHE:
            return 0xDE;
        case SDL_SCANCODE_NONUSBACKSLASH:
            return 0xE2;
        default:
            return 0;
    }
}

// The keypad gives digits with Num Lock on and the navigation keys with it off.
uint32_t KeypadKeyOf(SDL_Keycode key, bool num_lock) {
    if (key >= SDLK_KP_1 && key <= SDLK_KP_9) {
        static constexpr uint32_t kNavigation[9] = {vk::kEnd,  vk::kDown, vk::kNext,
                                                    vk::kLeft, kVkClear,  vk::kRight,
                                                    vk::kHome, vk::kUp,   vk::kPrior};
        const int digit = static_cast<int>(key - SDLK_KP_1) + 1;
        return num_lock ? kVkNumpad0 + digit : kNavigation[digit - 1];
    }
    switch (key) {
        case SDLK_KP_0:
            return num_lock ? kVkNumpad0 : vk::kInsert;
        case SDLK_KP_PERIOD:
            return num_lock ? kVkDecimal : vk::kDelete;
        case SDLK_KP_ENTER:
            return vk::kReturn;
        case SDLK_KP_DIVIDE:
            return kVkDivide;
        case SDLK_KP_MULTIPLY:
            return kVkMultiply;
        case SDLK_KP_MINUS:
            return kVkSubtract;
        case SDLK_KP_PLUS:
            return kVkAdd;
        default:
            return 0;
    }
}

// Keys that are the same on every layout, but for Pause and the function keys.
struct FixedKey {
    SDL_Keycode key;
    uint32_t virtualKey;
};
constexpr FixedKey kFixedKeys[] = {
    {SDLK_RETURN, vk::kReturn},
    {SDLK_RETURN2, vk::kReturn},
    {SDLK_ESCAPE, vk::kEscape},
    {SDLK_BACKSPACE, vk::kBack},
    {SDLK_TAB, vk::kTab},
    {SDLK_SPACE, vk::kSpace},
    {SDLK_DELETE, vk::kDelete},
    {SDLK_INSERT, vk::kInsert},
    {SDLK_HOME, vk::kHome},
    {SDLK_END, vk::kEnd},
    {SDLK_PAGEUP, vk::kPrior},
    {SDLK_PAGEDOWN, vk::kNext},
    {SDLK_LEFT, vk::kLeft},
    {SDLK_RIGHT, vk::kRight},
    {SDLK_UP, vk::kUp},
    {SDLK_DOWN, vk::kDown},
    {SDLK_LSHIFT, vk::kShift},
    {SDLK_RSHIFT, vk::kShift},
    {SDLK_LCTRL, vk::kControl},
    {SDLK_RCTRL, vk::kControl},
    {SDLK_LALT, vk::kMenu},
    {SDLK_RALT, vk::kMenu},
    {SDLK_MODE, vk::kMenu},
    {SDLK_CANCEL, vk::kCancel},
    {SDLK_CAPSLOCK, kVkCapital},
    {SDLK_NUMLOCKCLEAR, kVkNumLock},
    {SDLK_SCROLLLOCK, kVkScroll},
    {SDLK_PRINTSCREEN, kVkSnapshot},
    {SDLK_APPLICATION, kVkApps},
    {SDLK_MENU, kVkApps},
    {SDLK_LGUI, kVkLeftWin},
    {SDLK_RGUI, kVkRightWin},
    {SDLK_CLEAR, kVkClear},
    {SDLK_HELP, kVkHelp},
    {SDLK_SELECT, kVkSelect},
    {SDLK_EXECUTE, kVkExecute},
    {SDLK_SEPARATOR, kVkSeparator},
};

// Keys that are the same on every layout.
uint32_t FixedKeyOf(SDL_Keycode key, bool ctrl) {
    if (key >= SDLK_F1 && key <= SDLK_F12) return vk::kF1 + static_cast<uint32_t>(key - SDLK_F1);
    if (key >= SDLK_F13 && key <= SDLK_F24) return kVkF13 + static_cast<uint32_t>(key - SDLK_F13);
    // Ctrl+Break: Windows gives VK_CANCEL for the Pause key while Ctrl is held.
    if (key == SDLK_PAUSE) return ctrl ? vk::kCancel : vk::kPause;
    for (const FixedKey& fixed : kFixedKeys) {
        if (fixed.key == key) return fixed.virtualKey;
    }
    return 0;
}

bool IsCharacterKeycode(SDL_Keycode key) {
    return key > 0 && (key & SDLK_SCANCODE_MASK) == 0;
}

// AltGr: the right Alt key of layouts that have one. Windows reports it as Ctrl and Alt
// together, and the console's Alt codes come from exactly that combination.
bool IsAltGr(SDL_Keycode key) {
    return key == SDLK_RALT || key == SDLK_MODE;
}

void Push(std::vector<Message>& out, MessageKind kind, uint32_t wparam, uint8_t mods) {
    Message m;
    m.kind = kind;
    m.wparam = wparam;
    m.mods = mods;
    out.push_back(m);
}

void TranslateKeyDown(const SDL_KeyboardEvent& key, std::vector<Message>& out) {
    const uint32_t virtual_key = VirtualKeyOf(key.keysym);
    if (virtual_key == 0) return;
    const uint8_t mods = ModifiersOf(key.keysym.mod);
    if (IsAltGr(key.keysym.sym)) {
        Push(out, MessageKind::KeyDown, vk::kControl, mods);
        Push(out, MessageKind::KeyDown, vk::kMenu, mods);
        return;
    }
    // A letter's character comes as text input, after this.
    AppendKeyDown(virtual_key, mods, std::nullopt, out);
    // What Windows' default processing makes of Alt+F4 when no window manager took it.
    if (IsSystemKey(virtual_key, mods) && virtual_key == kVkF4 && (mods & kModAlt) != 0 &&
        key.repeat == 0) {
        Push(out, MessageKind::Close, 0, 0);
    }
}

void TranslateKeyUp(const SDL_KeyboardEvent& key, std::vector<Message>& out) {
    const uint32_t virtual_key = VirtualKeyOf(key.keysym);
    if (virtual_key == 0) return;
    const uint8_t mods = ModifiersOf(key.keysym.mod);
    if (IsAltGr(key.keysym.sym)) {
        Push(out, MessageKind::KeyUp, vk::kMenu, mods);
        Push(out, MessageKind::KeyUp, vk::kControl, mods);
        return;
    }
    AppendKeyUp(virtual_key, mods, out);
}

void TranslateText(const char* text, uint8_t mods, std::vector<Message>& out) {
    // The text is NUL-terminated within its fixed buffer; a full buffer stops at its end.
    size_t length = 0;
    while (length < SDL_TEXTINPUTEVENT_TEXT_SIZE && text[length] != '\0')
        ++length;
    std::string_view rest(text, length);
    while (!rest.empty()) {
        char32_t code_point = 0;
        const int taken = DecodeUtf8(rest, code_point);
        if (taken <= 0) {
            rest.remove_prefix(1);
            continue;
        }
        rest.remove_prefix(static_cast<size_t>(taken));
        if (code_point < 0x20 || (code_point >= 0x7F && code_point < 0xA0)) continue;
        if (const auto byte = CodePointToCp1252(code_point)) AppendTypedText(*byte, mods, out);
    }
}

void TranslateWindowEvent(const SDL_WindowEvent& window, std::vector<Message>& out) {
    switch (window.event) {
        case SDL_WINDOWEVENT_FOCUS_GAINED:
            Push(out, MessageKind::SetFocus, 0, 0);
            break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
            Push(out, MessageKind::KillFocus, 0, 0);
            break;
        case SDL_WINDOWEVENT_CLOSE:
            Push(out, MessageKind::Close, 0, 0);
            break;
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_MAXIMIZED:
            Push(out, MessageKind::Paint, 0, 0);
            break;
        default:
            break;
    }
}

void PushMouse(std::vector<Message>& out, MessageKind kind, int x, int y) {
    Message m;
    m.kind = kind;
    m.x = x;
    m.y = y;
    out.push_back(m);
}

}  // namespace

uint8_t ModifiersOf(uint16_t mod) {
    uint8_t mods = 0;
    if (mod & KMOD_SHIFT) mods |= kModShift;
    if (mod & (KMOD_CTRL | KMOD_RALT | KMOD_MODE)) mods |= kModCtrl;
    if (mod & (KMOD_ALT | KMOD_MODE)) mods |= kModAlt;
    return mods;
}

uint32_t VirtualKeyOf(const SDL_Keysym& key) {
    const SDL_Keycode sym = key.sym;
    if (sym >= SDLK_a && sym <= SDLK_z) return vk::kA + static_cast<uint32_t>(sym - SDLK_a);
    if (const uint32_t keypad = KeypadKeyOf(sym, (key.mod & KMOD_NUM) != 0)) return keypad;
    const bool ctrl = (key.mod & KMOD_CTRL) != 0;
    if (const uint32_t fixed = FixedKeyOf(sym, ctrl)) return fixed;
    // The digit row gives '0'..'9' on every layout, whatever it types.
    const SDL_Scancode place = key.scancode;
    if (place >= SDL_SCANCODE_1 && place <= SDL_SCANCODE_9) {
        return vk::k0 + 1 + static_cast<uint32_t>(place - SDL_SCANCODE_1);
    }
    if (place == SDL_SCANCODE_0) return vk::k0;
    if (sym >= SDLK_0 && sym <= SDLK_9) return vk::k0 + static_cast<uint32_t>(sym - SDLK_0);
    // A letter key of a non-Latin layout keeps the Latin letter of its place, as on Windows.
    if (IsCharacterKeycode(sym) && sym >= 0x80 && place >= SDL_SCANCODE_A &&
        place <= SDL_SCANCODE_Z) {
        return vk::kA + static_cast<uint32_t>(place - SDL_SCANCODE_A);
    }
    return OemKeyOf(place);
}

void EventTranslator::Translate(const SDL_Event& event, std::vector<Message>& out) {
    switch (event.type) {
        case SDL_KEYDOWN:
            heldMods_ = ModifiersOf(event.key.keysym.mod);
            TranslateKeyDown(event.key, out);
            break;
        case SDL_KEYUP:
            heldMods_ = ModifiersOf(event.key.keysym.mod);
            TranslateKeyUp(event.key, out);
            break;
        case SDL_TEXTINPUT:
            TranslateText(event.text.text, heldMods_, out);
            break;
        case SDL_WINDOWEVENT:
            TranslateWindowEvent(event.window, out);
            break;
        case SDL_QUIT:
            Push(out, MessageKind::Quit, 0, 0);
            break;
        // The picture's texture may be gone; a repaint draws it again.
        case SDL_RENDER_TARGETS_RESET:
        case SDL_RENDER_DEVICE_RESET:
            Push(out, MessageKind::Paint, 0, 0);
            break;
        case SDL_MOUSEBUTTONDOWN:
            if (event.button.button == SDL_BUTTON_RIGHT) {
                PushMouse(out, MessageKind::RButtonDown, event.button.x, event.button.y);
            }
            break;
        case SDL_MOUSEBUTTONUP:
            if (event.button.button == SDL_BUTTON_RIGHT) {
                PushMouse(out, MessageKind::RButtonUp, event.button.x, event.button.y);
            }
            break;
        case SDL_MOUSEMOTION:
            PushMouse(out, MessageKind::MouseMove, event.motion.x, event.motion.y);
            break;
        default:
            break;
    }
}

}  // namespace platform::sdl
