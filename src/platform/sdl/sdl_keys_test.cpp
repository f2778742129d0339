// SDL events in, window messages out: the keys the console's tables need, the Windows order of
// key and character messages, text input in Windows-1252, and window and mouse events.
#include "platform/sdl/sdl_keys.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace platform::sdl {
namespace {

using K = MessageKind;

// Sets only type, state, sym, scancode and mod; repeat stays 0 from the zeroed event, so every key
// counts as a first press, which is what lets the Alt+F4 case expect a Close.
SDL_Event KeyEvent(bool down, SDL_Keycode sym, SDL_Scancode place, uint16_t mod = KMOD_NONE) {
    SDL_Event event{};
    event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    event.key.keysym.sym = sym;
    event.key.keysym.scancode = place;
    event.key.keysym.mod = mod;
    return event;
}
// Down and Up differ only in the event type and state they set.
SDL_Event Down(SDL_Keycode sym, SDL_Scancode place, uint16_t mod = KMOD_NONE) {
    return KeyEvent(true, sym, place, mod);
}
SDL_Event Up(SDL_Keycode sym, SDL_Scancode place, uint16_t mod = KMOD_NONE) {
    return KeyEvent(false, sym, place, mod);
}

// Copies the bytes without a terminating NUL; the zeroed event supplies it for any string shorter
// than the buffer, while a string of the buffer's full size would be cut to it and end with no
// NUL, the case the full-buffer test covers.
SDL_Event Text(const std::string& utf8) {
    SDL_Event event{};
    event.type = SDL_TEXTINPUT;
    std::memcpy(event.text.text, utf8.data(), std::min(utf8.size(), sizeof event.text.text));
    return event;
}

// Only the sub-event id matters to the translator.
SDL_Event WindowEvent(SDL_WindowEventID id) {
    SDL_Event event{};
    event.type = SDL_WINDOWEVENT;
    event.window.event = id;
    return event;
}

// The translator turns only the right button into messages; any other button gives none.
SDL_Event Button(bool down, uint8_t button, int x, int y) {
    SDL_Event event{};
    event.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    event.button.button = button;
    event.button.x = x;
    event.button.y = y;
    return event;
}

SDL_Event Motion(int x, int y) {
    SDL_Event event{};
    event.type = SDL_MOUSEMOTION;
    event.motion.x = x;
    event.motion.y = y;
    return event;
}

// Fields left out default to 0, and the comparison covers all five fields, so an expected message
// with no mods or position also asserts that the translator left them at 0.
Message M(K kind, uint32_t wparam = 0, uint8_t mods = 0, int x = 0, int y = 0) {
    Message m;
    m.kind = kind;
    m.wparam = wparam;
    m.mods = mods;
    m.x = x;
    m.y = y;
    return m;
}

// Prints kind as its number; used only in a failure message to show both lists.
std::string Show(const std::vector<Message>& messages) {
    std::string text;
    for (const Message& m : messages) {
        text += "{kind " + std::to_string(static_cast<int>(m.kind)) + ", wparam " +
                std::to_string(m.wparam) + ", mods " + std::to_string(m.mods) + ", at " +
                std::to_string(m.x) + "," + std::to_string(m.y) + "} ";
    }
    return text;
}

// name labels the case in failure output; expected may be empty for events that give no message.
struct Case {
    const char* name;
    SDL_Event event;
    std::vector<Message> expected;
};

constexpr uint8_t kShift = kModShift;
constexpr uint8_t kCtrl = kModCtrl;
constexpr uint8_t kAlt = kModAlt;

// Each case uses a new EventTranslator, so heldMods_ starts at 0 and the text cases give
// characters with no modifiers. The Char messages that follow Enter, Esc, Backspace, Tab and Ctrl
// with a letter come from the platform's keyboard rules the translator calls; these cases fix the
// values those rules give, such as 3 for Ctrl+C and 26 for Ctrl+Shift+Z.
TEST(SdlKeys, TranslatesEventsAsWindowsWould) {
    // Traces through VirtualKeyOf: F8 is kF1 + (F8 - F1) = kF1 + 7. AZERTY '&' sits on
    // SDL_SCANCODE_1 and is no letter, keypad or fixed key, so the digit-row scancode rule gives
    // k0 + 1. Cyrillic 0x444 is at least 0x80 on scancode A, giving kA. ABNT2 Ç (0xE7) is at least
    // 0x80 but on the semicolon's place, outside A to Z, so OemKeyOf gives 0xBA. Keypad 7 with
    // KMOD_NUM is kVkNumpad0 + 7 = 0x60 + 7 = 0x67; without it, kNavigation[6] is vk::kHome.
    const Case cases[] = {
        // Special keys, alone and with Ctrl or Shift.
        {"Up", Down(SDLK_UP, SDL_SCANCODE_UP), {M(K::KeyDown, vk::kUp)}},
        {"Ctrl+Up", Down(SDLK_UP, SDL_SCANCODE_UP, KMOD_LCTRL), {M(K::KeyDown, vk::kUp, kCtrl)}},
        {"Left", Down(SDLK_LEFT, SDL_SCANCODE_LEFT), {M(K::KeyDown, vk::kLeft)}},
        {"Right", Down(SDLK_RIGHT, SDL_SCANCODE_RIGHT), {M(K::KeyDown, vk::kRight)}},
        {"Down", Down(SDLK_DOWN, SDL_SCANCODE_DOWN), {M(K::KeyDown, vk::kDown)}},
        {"Page Down", Down(SDLK_PAGEDOWN, SDL_SCANCODE_PAGEDOWN), {M(K::KeyDown, vk::kNext)}},
        {"Shift+Insert",
         Down(SDLK_INSERT, SDL_SCANCODE_INSERT, KMOD_LSHIFT),
         {M(K::KeyDown, vk::kInsert, kShift)}},
        {"Delete", Down(SDLK_DELETE, SDL_SCANCODE_DELETE), {M(K::KeyDown, vk::kDelete)}},
        {"F1", Down(SDLK_F1, SDL_SCANCODE_F1), {M(K::KeyDown, vk::kF1)}},
        {"F8", Down(SDLK_F8, SDL_SCANCODE_F8), {M(K::KeyDown, vk::kF1 + 7)}},
        {"F11", Down(SDLK_F11, SDL_SCANCODE_F11), {M(K::KeyDown, vk::kF11)}},
        {"F12", Down(SDLK_F12, SDL_SCANCODE_F12), {M(K::KeyDown, vk::kF12)}},
        {"Ctrl+Alt+F11",
         Down(SDLK_F11, SDL_SCANCODE_F11, KMOD_LCTRL | KMOD_LALT),
         {M(K::KeyDown, vk::kF11, kCtrl | kAlt)}},
        // F10 is a system key on its own; with Ctrl it is not.
        {"F10", Down(SDLK_F10, SDL_SCANCODE_F10), {M(K::SysKeyDown, vk::kF10)}},
        {"F10 up", Up(SDLK_F10, SDL_SCANCODE_F10), {M(K::SysKeyUp, vk::kF10)}},
        {"Ctrl+F10",
         Down(SDLK_F10, SDL_SCANCODE_F10, KMOD_RCTRL),
         {M(K::KeyDown, vk::kF10, kCtrl)}},
        // Letters give no character here: it comes as text input.
        {"F key", Down(SDLK_f, SDL_SCANCODE_F), {M(K::KeyDown, vk::kA + 5)}},
        {"F key up", Up(SDLK_f, SDL_SCANCODE_F), {M(K::KeyUp, vk::kA + 5)}},
        {"Space", Down(SDLK_SPACE, SDL_SCANCODE_SPACE), {M(K::KeyDown, vk::kSpace)}},
        {"Shift",
         Down(SDLK_LSHIFT, SDL_SCANCODE_LSHIFT, KMOD_LSHIFT),
         {M(K::KeyDown, vk::kShift, kShift)}},
        // Keys SDL sends no text for bring their character with them.
        {"Enter",
         Down(SDLK_RETURN, SDL_SCANCODE_RETURN),
         {M(K::KeyDown, vk::kReturn), M(K::Char, 13)}},
        {"Ctrl+Enter",
         Down(SDLK_RETURN, SDL_SCANCODE_RETURN, KMOD_LCTRL),
         {M(K::KeyDown, vk::kReturn, kCtrl), M(K::Char, 13, kCtrl)}},
        {"keypad Enter",
         Down(SDLK_KP_ENTER, SDL_SCANCODE_KP_ENTER),
         {M(K::KeyDown, vk::kReturn), M(K::Char, 13)}},
        {"Esc",
         Down(SDLK_ESCAPE, SDL_SCANCODE_ESCAPE),
         {M(K::KeyDown, vk::kEscape), M(K::Char, 27)}},
        {"Backspace",
         Down(SDLK_BACKSPACE, SDL_SCANCODE_BACKSPACE),
         {M(K::KeyDown, vk::kBack), M(K::Char, 8)}},
        {"Ctrl+Backspace",
         Down(SDLK_BACKSPACE, SDL_SCANCODE_BACKSPACE, KMOD_LCTRL),
         {M(K::KeyDown, vk::kBack, kCtrl), M(K::Char, 8, kCtrl)}},
        {"Tab", Down(SDLK_TAB, SDL_SCANCODE_TAB), {M(K::KeyDown, vk::kTab), M(K::Char, 9)}},
        {"Ctrl+C",
         Down(SDLK_c, SDL_SCANCODE_C, KMOD_LCTRL),
         {M(K::KeyDown, vk::kA + 2, kCtrl), M(K::Char, 3, kCtrl)}},
        {"Ctrl+Shift+Z",
         Down(SDLK_z, SDL_SCANCODE_Z, KMOD_RCTRL | KMOD_LSHIFT),
         {M(K::KeyDown, vk::kA + 25, kCtrl | kShift), M(K::Char, 26, kCtrl | kShift)}},
        // Alt makes system keys and no characters.
        {"Alt+Q", Down(SDLK_q, SDL_SCANCODE_Q, KMOD_LALT), {M(K::SysKeyDown, vk::kA + 16, kAlt)}},
        {"Alt+Enter",
         Down(SDLK_RETURN, SDL_SCANCODE_RETURN, KMOD_LALT),
         {M(K::SysKeyDown, vk::kReturn, kAlt)}},
        {"Alt+Left",
         Down(SDLK_LEFT, SDL_SCANCODE_LEFT, KMOD_LALT),
         {M(K::SysKeyDown, vk::kLeft, kAlt)}},
        {"Alt", Down(SDLK_LALT, SDL_SCANCODE_LALT, KMOD_LALT), {M(K::SysKeyDown, vk::kMenu, kAlt)}},
        {"Alt up", Up(SDLK_LALT, SDL_SCANCODE_LALT), {M(K::SysKeyUp, vk::kMenu)}},
        {"Alt+Q up", Up(SDLK_q, SDL_SCANCODE_Q, KMOD_LALT), {M(K::SysKeyUp, vk::kA + 16, kAlt)}},
        {"Alt+F4",
         Down(SDLK_F4, SDL_SCANCODE_F4, KMOD_LALT),
         {M(K::SysKeyDown, vk::kF1 + 3, kAlt), M(K::Close)}},
        // Ctrl with Alt, and AltGr, are ordinary keys with both modifiers.
        {"Ctrl+Alt+Q",
         Down(SDLK_q, SDL_SCANCODE_Q, KMOD_LCTRL | KMOD_LALT),
         {M(K::KeyDown, vk::kA + 16, kCtrl | kAlt)}},
        {"AltGr",
         Down(SDLK_RALT, SDL_SCANCODE_RALT, KMOD_RALT),
         {M(K::KeyDown, vk::kControl, kCtrl | kAlt), M(K::KeyDown, vk::kMenu, kCtrl | kAlt)}},
        {"AltGr up",
         Up(SDLK_RALT, SDL_SCANCODE_RALT),
         {M(K::KeyUp, vk::kMenu), M(K::KeyUp, vk::kControl)}},
        {"AltGr+Q",
         Down(SDLK_q, SDL_SCANCODE_Q, KMOD_RALT),
         {M(K::KeyDown, vk::kA + 16, kCtrl | kAlt)}},
        {"AltGr+7 as mode switch",
         Down(SDLK_7, SDL_SCANCODE_7, KMOD_MODE),
         {M(K::KeyDown, vk::k0 + 7, kCtrl | kAlt)}},
        // Ctrl+Break.
        {"Ctrl+Pause",
         Down(SDLK_PAUSE, SDL_SCANCODE_PAUSE, KMOD_LCTRL),
         {M(K::KeyDown, vk::kCancel, kCtrl)}},
        {"Cancel", Down(SDLK_CANCEL, SDL_SCANCODE_CANCEL), {M(K::KeyDown, vk::kCancel)}},
        {"Pause", Down(SDLK_PAUSE, SDL_SCANCODE_PAUSE), {M(K::KeyDown, vk::kPause)}},
        // Keys named by their place: the digit row, a Brazilian keyboard's Ç, a Cyrillic letter.
        {"AZERTY 1", Down('&', SDL_SCANCODE_1), {M(K::KeyDown, vk::k0 + 1)}},
        {"digit 0", Down(SDLK_0, SDL_SCANCODE_0), {M(K::KeyDown, vk::k0)}},
        {"ABNT2 Ç", Down(0xE7, SDL_SCANCODE_SEMICOLON), {M(K::KeyDown, 0xBA)}},
        {"Cyrillic ef", Down(0x444, SDL_SCANCODE_A), {M(K::KeyDown, vk::kA)}},
        {"keypad 7, Num Lock on",
         Down(SDLK_KP_7, SDL_SCANCODE_KP_7, KMOD_NUM),
         {M(K::KeyDown, 0x67)}},
        {"keypad 7, Num Lock off", Down(SDLK_KP_7, SDL_SCANCODE_KP_7), {M(K::KeyDown, vk::kHome)}},
        {"unknown key", Down(SDLK_UNKNOWN, SDL_SCANCODE_UNKNOWN), {}},
        // Text input in Windows-1252; what it cannot hold is dropped.
        {"text a", Text("a"), {M(K::Char, 'a')}},
        {"text ç", Text("ç"), {M(K::Char, 0xE7)}},
        {"text €", Text("€"), {M(K::Char, 0x80)}},
        {"text outside Windows-1252", Text("a☃b😀"), {M(K::Char, 'a'), M(K::Char, 'b')}},
        {"malformed text", Text("\xC3x\xFF"), {M(K::Char, 'x')}},
        // Window and mouse.
        {"focus gained", WindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED), {M(K::SetFocus)}},
        {"focus lost", WindowEvent(SDL_WINDOWEVENT_FOCUS_LOST), {M(K::KillFocus)}},
        {"close button", WindowEvent(SDL_WINDOWEVENT_CLOSE), {M(K::Close)}},
        {"exposed", WindowEvent(SDL_WINDOWEVENT_EXPOSED), {M(K::Paint)}},
        {"resized", WindowEvent(SDL_WINDOWEVENT_SIZE_CHANGED), {M(K::Paint)}},
        {"moved", WindowEvent(SDL_WINDOWEVENT_MOVED), {}},
        {"right button down",
         Button(true, SDL_BUTTON_RIGHT, 10, 20),
         {M(K::RButtonDown, 0, 0, 10, 20)}},
        {"right button up",
         Button(false, SDL_BUTTON_RIGHT, 30, 40),
         {M(K::RButtonUp, 0, 0, 30, 40)}},
        {"left button", Button(true, SDL_BUTTON_LEFT, 10, 20), {}},
        {"mouse move", Motion(5, 6), {M(K::MouseMove, 0, 0, 5, 6)}},
    };
    // Lists are compared in order, so the cases also hold the order of messages: KeyDown before
    // its Char, and AltGr's Control then Menu going down but Menu then Control going up. AltGr
    // down carries Ctrl and Alt because ModifiersOf counts KMOD_RALT as Ctrl; AltGr up, with no
    // modifier held, carries none.
    for (const Case& c : cases) {
        std::vector<Message> got;
        EventTranslator().Translate(c.event, got);
        // A size mismatch fails the case at once and the loop below never runs.
        bool same = got.size() == c.expected.size();
        for (size_t i = 0; same && i < got.size(); ++i) {
            const Message& a = got[i];
            const Message& b = c.expected[i];
            same = a.kind == b.kind && a.wparam == b.wparam && a.mods == b.mods && a.x == b.x &&
                   a.y == b.y;
        }
        // EXPECT rather than ASSERT, so one failing case reports its name and the remaining cases
        // still run.
        EXPECT_TRUE(same) << c.name << ": got " << Show(got) << "; expected " << Show(c.expected);
    }
}

// A held key repeats its key-down events; with repeat at 1 the repeat == 0 check in
// TranslateKeyDown fails, so only the SysKeyDown comes out and holding Alt+F4 asks the window to
// close just once.
TEST(SdlKeys, AltF4HeldDownClosesOnlyOnce) {
    SDL_Event repeat = Down(SDLK_F4, SDL_SCANCODE_F4, KMOD_LALT);
    repeat.key.repeat = 1;
    std::vector<Message> got;
    EventTranslator().Translate(repeat, got);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].kind, K::SysKeyDown);
}

// Every byte is 'x' and none is NUL, so TranslateText stops at SDL_TEXTINPUTEVENT_TEXT_SIZE, the
// size of the text array, and each byte gives one Char.
TEST(SdlKeys, FullTextBufferWithoutEndIsReadOnlyToItsEnd) {
    SDL_Event event{};
    event.type = SDL_TEXTINPUT;
    std::memset(event.text.text, 'x', sizeof event.text.text);
    std::vector<Message> got;
    EventTranslator().Translate(event, got);
    EXPECT_EQ(got.size(), sizeof event.text.text);
}

// SDL_QUIT, which SDL sends when the program is asked to end, becomes exactly one Quit message.
TEST(SdlKeys, QuitEndsTheProgram) {
    SDL_Event event{};
    event.type = SDL_QUIT;
    std::vector<Message> got;
    EventTranslator().Translate(event, got);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].kind, K::Quit);
}

}  // namespace
}  // namespace platform::sdl
