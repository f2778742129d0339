// Typing in the SDL window, end to end: SDL's key and text events, pushed into SDL's own event
// queue as a keyboard would send them, come out of the console's key queue as the key bytes the
// game reads. One table of key presses, each with the text SDL sends for it.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <cstring>
#include <string>
#include <vector>

#include "console/console.h"
#include "platform/sdl/sdl_host.h"
#include "platform/virtual/virtual_backend.h"

namespace platform::sdl {
namespace {

// The SDL host for the messages, with a sleep that does not wait: the mode keys' tones pause
// the program, and the clock is no concern here.
class MessagesOnlyHost : public Host {
  public:
    explicit MessagesOnlyHost(SdlHost& sdl) : sdl_(sdl) {}
    void Post(const Message& message) override { sdl_.Post(message); }
    bool Peek(Message& message) override { return sdl_.Peek(message); }
    void WaitMessage() override { sdl_.WaitMessage(); }
    void Sleep(uint32_t) override {}
    uint32_t TickCount() override { return 0; }
    uint64_t PerformanceCounter() override { return 0; }
    LocalTime Now() override { return {}; }
    void AddExitStep(std::function<void()>) override {}
    [[noreturn]] void ExitProcess(int code) override {
        ADD_FAILURE() << "the program ended with " << code;
        std::abort();
    }

  private:
    SdlHost& sdl_;
};

struct Key {
    SDL_Keycode sym;
    SDL_Scancode place;
    uint16_t mod;  // the modifier this key holds down, if it is one
};
constexpr Key kLeftAlt{SDLK_LALT, SDL_SCANCODE_LALT, KMOD_LALT};
constexpr Key kAltGr{SDLK_RALT, SDL_SCANCODE_RALT, KMOD_RALT};
constexpr Key kCtrl{SDLK_LCTRL, SDL_SCANCODE_LCTRL, KMOD_LCTRL};
constexpr Key kShift{SDLK_LSHIFT, SDL_SCANCODE_LSHIFT, KMOD_LSHIFT};

Key Letter(char c) {
    return {c, static_cast<SDL_Scancode>(SDL_SCANCODE_A + (c - 'a')), 0};
}
Key Digit(char c) {
    return {c, c == '0' ? SDL_SCANCODE_0 : static_cast<SDL_Scancode>(SDL_SCANCODE_1 + (c - '1')),
            0};
}
Key Plain(SDL_Keycode sym, SDL_Scancode place) {
    return {sym, place, 0};
}

SDL_Event KeyEvent(bool down, const Key& key, uint16_t mod) {
    SDL_Event event{};
    event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    event.key.keysym.sym = key.sym;
    event.key.keysym.scancode = key.place;
    event.key.keysym.mod = mod;
    return event;
}

// The events of pressing `key` while `held` are down: the held keys go down first and up last,
// and SDL's text for the key (none when empty) follows its key down.
std::vector<SDL_Event> Press(const std::vector<Key>& held, const Key& key,
                             const std::string& text = "") {
    std::vector<SDL_Event> events;
    uint16_t mod = 0;
    for (const Key& h : held) {
        mod |= h.mod;
        events.push_back(KeyEvent(true, h, mod));
    }
    events.push_back(KeyEvent(true, key, mod));
    if (!text.empty()) {
        SDL_Event typed{};
        typed.type = SDL_TEXTINPUT;
        std::strncpy(typed.text.text, text.c_str(), sizeof typed.text.text - 1);
        events.push_back(typed);
    }
    events.push_back(KeyEvent(false, key, mod));
    for (auto h = held.rbegin(); h != held.rend(); ++h) {
        mod &= static_cast<uint16_t>(~h->mod);
        events.push_back(KeyEvent(false, *h, mod));
    }
    return events;
}

class SdlTypingTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(sdl_.Ready()) << SDL_GetError();
        console_.OpenConsole();
        console_.PumpMessages();
    }

    // The bytes the console queues for `events`.
    std::vector<uint8_t> Typed(std::vector<SDL_Event> events) {
        for (SDL_Event& event : events)
            EXPECT_EQ(SDL_PushEvent(&event), 1);
        console_.PumpMessages();
        std::vector<uint8_t> bytes;
        while (console_.State().keyCount > 0)
            bytes.push_back(console_.GetKey());
        return bytes;
    }

    SdlHost sdl_;
    MessagesOnlyHost host_{sdl_};
    virt::VirtualBackend virtual_;
    console::Console console_{host_, virtual_.Window(), virtual_.Tones()};
};

struct TypingCase {
    const char* name;
    std::vector<SDL_Event> events;
    std::vector<uint8_t> queued;
};

TEST_F(SdlTypingTest, KeyPressesBecomeTheGamesKeyBytes) {
    const TypingCase cases[] = {
        {"letter", Press({}, Letter('s'), "s"), {'s'}},
        {"Shift+letter", Press({kShift}, Letter('s'), "S"), {'S'}},
        {"digit", Press({}, Digit('2'), "2"), {'2'}},
        {"Brazilian c cedilla", Press({}, Plain(0xE7, SDL_SCANCODE_SEMICOLON), "ç"), {0xE7}},
        // Alt belongs to the system: SDL sends the letter's text, and nothing is typed.
        {"Alt+S", Press({kLeftAlt}, Letter('s'), "s"), {}},
        {"Alt+1", Press({kLeftAlt}, Digit('1'), "1"), {}},
        {"Alt+Enter", Press({kLeftAlt}, Plain(SDLK_RETURN, SDL_SCANCODE_RETURN)), {}},
        {"Alt+Left is Left", Press({kLeftAlt}, Plain(SDLK_LEFT, SDL_SCANCODE_LEFT)), {0, 75}},
        // Ctrl types control characters only.
        {"Ctrl+S", Press({kCtrl}, Letter('s')), {19}},
        {"Ctrl+1", Press({kCtrl}, Digit('1'), "1"), {}},
        {"Ctrl+Up", Press({kCtrl}, Plain(SDLK_UP, SDL_SCANCODE_UP)), {0, 113}},
        // AltGr is Ctrl+Alt: the Alt code of the key, then the layout's character.
        {"AltGr+Q on a Brazilian keyboard", Press({kAltGr}, Letter('q'), "/"), {0, 16, '/'}},
        {"Enter", Press({}, Plain(SDLK_RETURN, SDL_SCANCODE_RETURN)), {13}},
        {"Ctrl+Enter", Press({kCtrl}, Plain(SDLK_RETURN, SDL_SCANCODE_RETURN)), {10}},
        {"Backspace", Press({}, Plain(SDLK_BACKSPACE, SDL_SCANCODE_BACKSPACE)), {8}},
        {"Ctrl+Backspace", Press({kCtrl}, Plain(SDLK_BACKSPACE, SDL_SCANCODE_BACKSPACE)), {127}},
        {"Esc", Press({}, Plain(SDLK_ESCAPE, SDL_SCANCODE_ESCAPE)), {27}},
        {"Tab", Press({}, Plain(SDLK_TAB, SDL_SCANCODE_TAB)), {9}},
        {"F8", Press({}, Plain(SDLK_F8, SDL_SCANCODE_F8)), {0, 66}},
        {"F10 is the system's", Press({}, Plain(SDLK_F10, SDL_SCANCODE_F10)), {}},
        {"Shift+Insert", Press({kShift}, Plain(SDLK_INSERT, SDL_SCANCODE_INSERT)), {0, 254}},
        {"keypad Enter", Press({}, Plain(SDLK_KP_ENTER, SDL_SCANCODE_KP_ENTER)), {13}},
        // The Braille mode keys change the mode and type nothing.
        {"Ctrl+Shift+F11", Press({kCtrl, kShift}, Plain(SDLK_F11, SDL_SCANCODE_F11)), {}},
        {"Ctrl+Shift+F12", Press({kCtrl, kShift}, Plain(SDLK_F12, SDL_SCANCODE_F12)), {}},
    };
    for (const TypingCase& c : cases) {
        EXPECT_EQ(Typed(c.events), c.queued) << c.name;
    }
}

TEST_F(SdlTypingTest, BothPairsOfModeKeysReachTheBrailleKeyboard) {
    Typed(Press({kCtrl, kShift}, Plain(SDLK_F11, SDL_SCANCODE_F11)));
    EXPECT_EQ(console_.BrailleMode(), 1);
    Typed(Press({kCtrl, kLeftAlt}, Plain(SDLK_F11, SDL_SCANCODE_F11)));
    EXPECT_EQ(console_.BrailleMode(), 2);
    // F and D pressed together, with the text SDL sends for each, type the b of dots 1 and 2.
    SDL_Event f{};
    f.type = SDL_TEXTINPUT;
    f.text.text[0] = 'f';
    SDL_Event d = f;
    d.text.text[0] = 'd';
    std::vector<SDL_Event> chord = {
        KeyEvent(true, Letter('f'), 0),  f,
        KeyEvent(true, Letter('d'), 0),  d,
        KeyEvent(false, Letter('f'), 0), KeyEvent(false, Letter('d'), 0)};
    EXPECT_EQ(Typed(chord), std::vector<uint8_t>{'b'});
    Typed(Press({kCtrl, kShift}, Plain(SDLK_F12, SDL_SCANCODE_F12)));
    EXPECT_EQ(console_.BrailleMode(), 0);
}

}  // namespace
}  // namespace platform::sdl
