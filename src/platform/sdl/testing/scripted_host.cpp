// The scripted host: the SDL host with a script played at the console's key waits. Steps fire
// only while GetKey waits with an empty key queue, so each key reaches the program exactly when
// it asks for one, however fast or slow the machine is.
#include "platform/sdl/testing/scripted_host.h"

#include <SDL2/SDL.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/text_encoding.h"

namespace platform::sdl::testing {
namespace {

constexpr auto kTickInterval = std::chrono::milliseconds(100);

// Builds a key event whose scancode is derived from the keycode, so code that reads either field
// sees the same key; the pressed or released state follows the event type.
SDL_Event KeyEvent(Uint32 type, SDL_Keycode key, uint16_t mod) {
    SDL_Event event{};
    event.type = type;
    event.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    event.key.keysym.sym = key;
    event.key.keysym.scancode = SDL_GetScancodeFromKey(key);
    event.key.keysym.mod = mod;
    return event;
}

// What SDL's text input makes of a key pressed without Ctrl or Alt: the character of a
// letter, a digit or the space bar. Other keys type nothing of their own here.
std::string TextOf(SDL_Keycode key, uint16_t mod) {
    // With Ctrl or Alt held, a key types nothing: Ctrl+C, for example, yields only its key events.
    if ((mod & (KMOD_CTRL | KMOD_ALT)) != 0) return {};
    const bool shift = (mod & KMOD_SHIFT) != 0;
    if (key >= SDLK_a && key <= SDLK_z) {
        // Letter keycodes equal their lowercase characters; with Shift the offset moves them into
        // 'A'..'Z', e.g. SDLK_q (113) gives 113 - 97 + 65 = 81, 'Q'.
        return std::string(1, static_cast<char>(shift ? key - SDLK_a + 'A' : key));
    }
    // Digit and space keycodes are their own characters as well.
    if ((key >= SDLK_0 && key <= SDLK_9) || key == SDLK_SPACE) {
        return std::string(1, static_cast<char>(key));
    }
    return {};
}

SDL_Event TextEvent(const std::string& text) {
    SDL_Event event{};
    event.type = SDL_TEXTINPUT;
    // Copying at most size - 1 bytes leaves the last byte of the zeroed event as the terminator;
    // the texts made here are one character long.
    std::strncpy(event.text.text, text.c_str(), sizeof event.text.text - 1);
    return event;
}

// A pushed key event makes no text event of its own, so the key's text goes with it, between
// the press and the release as SDL orders them.
void AddPress(std::vector<SDL_Event>& events, SDL_Keycode key, uint16_t mod) {
    events.push_back(KeyEvent(SDL_KEYDOWN, key, mod));
    const std::string text = TextOf(key, mod);
    if (!text.empty()) events.push_back(TextEvent(text));
}

}  // namespace

// lastStep_ starts now, so the step limit counts from construction until the first step plays.
ScriptedHost::ScriptedHost(SdlHost& host, std::function<void(int)> ending,
                           std::function<void(const std::string&)> stalled)
    : host_(host),
      ending_(std::move(ending)),
      stalled_(std::move(stalled)),
      lastStep_(std::chrono::steady_clock::now()) {
    // The ticker starts in the body, after every member it touches has been built.
    ticker_ = std::thread([this] { Tick(); });
}

ScriptedHost::~ScriptedHost() {
    {
        // stopping_ is set under the lock, so the ticker cannot check it and then sleep through
        // the notify.
        std::lock_guard<std::mutex> guard(tickLock_);
        stopping_ = true;
    }
    tickStop_.notify_all();
    // Joined before the members go, since Tick posts through host_.
    ticker_.join();
}

void ScriptedHost::Tick() {
    std::unique_lock<std::mutex> guard(tickLock_);
    // wait_for returns true only once stopping_ is set; each 100 ms timeout instead posts a Wake,
    // which makes WaitMessage return and look at the script again.
    while (!tickStop_.wait_for(guard, kTickInterval, [this] { return stopping_; })) {
        Message wake;
        wake.kind = MessageKind::Wake;
        host_.Post(wake);
    }
}

ScriptedHost& ScriptedHost::Add(Step step) {
    // The pending screen condition belongs to this one step and is then cleared:
    // WhenScreenShows("x").Type("no") makes only the 'n' wait for "x".
    step.screenText = std::move(pendingScreenText_);
    pendingScreenText_.clear();
    // While a Call's action runs, its steps collect apart from the queue, so PlayDueSteps can put
    // them in front of the older steps in the order they were added.
    if (inserting_ != nullptr) {
        inserting_->push_back(std::move(step));
    } else {
        steps_.push_back(std::move(step));
    }
    return *this;
}

ScriptedHost& ScriptedHost::WhenScreenShows(std::string_view utf8_text) {
    // Kept in Windows-1252, the encoding of the console's screen characters.
    pendingScreenText_ = Utf8ToCp1252(utf8_text);
    return *this;
}

ScriptedHost& ScriptedHost::Key(SDL_Keycode key, uint16_t mod) {
    Step step;
    AddPress(step.events, key, mod);
    step.events.push_back(KeyEvent(SDL_KEYUP, key, mod));
    return Add(std::move(step));
}

ScriptedHost& ScriptedHost::Type(std::string_view text) {
    for (const char c : text) {
        if (c == '\n') {
            Key(SDLK_RETURN);
        } else if (c >= 'A' && c <= 'Z') {
            // An uppercase letter becomes its lowercase keycode with left Shift, so TextOf still
            // types the uppercase character.
            Key(c - 'A' + SDLK_a, KMOD_LSHIFT);
        } else {
            // Other characters are used as keycodes of their own value; that matches the key for
            // lowercase letters, digits and space.
            Key(static_cast<SDL_Keycode>(static_cast<unsigned char>(c)));
        }
    }
    return *this;
}

ScriptedHost& ScriptedHost::Chord(std::initializer_list<SDL_Keycode> keys) {
    Step step;
    // All presses, each with its text, come before any release, so the program sees the keys held
    // together.
    for (const SDL_Keycode key : keys)
        AddPress(step.events, key, KMOD_NONE);
    for (const SDL_Keycode key : keys)
        step.events.push_back(KeyEvent(SDL_KEYUP, key, KMOD_NONE));
    return Add(std::move(step));
}

ScriptedHost& ScriptedHost::RightButton(bool down, int x, int y) {
    SDL_Event event{};
    event.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    event.button.button = SDL_BUTTON_RIGHT;
    event.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    event.button.clicks = 1;
    event.button.x = x;
    event.button.y = y;
    Step step;
    step.events.push_back(event);
    return Add(std::move(step));
}

ScriptedHost& ScriptedHost::CloseWindow() {
    SDL_Event event{};
    event.type = SDL_WINDOWEVENT;
    event.window.event = SDL_WINDOWEVENT_CLOSE;
    Step step;
    step.events.push_back(event);
    return Add(std::move(step));
}

ScriptedHost& ScriptedHost::Call(std::function<void()> action) {
    Step step;
    step.action = std::move(action);
    return Add(std::move(step));
}

bool ScriptedHost::ScreenShows(std::string_view utf8_text) const {
    if (console_ == nullptr) return false;
    const std::string wanted = Utf8ToCp1252(utf8_text);
    const auto& chars = console_->State().screenChars;
    // Each row is searched on its own, so text that wraps from one row to the next is not found.
    for (int row = 0; row < console::kRows; ++row) {
        const std::string_view line(&chars[static_cast<size_t>(row) * console::kColumns],
                                    console::kColumns);
        if (line.find(wanted) != std::string_view::npos) return true;
    }
    return false;
}

bool ScriptedHost::Ready(const Step& step) const {
    if (console_ == nullptr) return false;
    const console::ConsoleState& state = console_->State();
    // A step is due only while the console waits with no keys queued; any earlier, its events
    // would queue behind keys the program has not taken yet.
    if (!state.waiting || state.keyCount != 0) return false;
    // screenText is converted back to UTF-8 because ScreenShows takes UTF-8 and converts it again.
    return step.screenText.empty() || ScreenShows(Cp1252ToUtf8(step.screenText));
}

void ScriptedHost::PlayDueSteps() {
    // Action-only steps play one after another in a single call; the first step that has events
    // ends the call.
    while (!steps_.empty() && Ready(steps_.front())) {
        Step step = std::move(steps_.front());
        steps_.pop_front();
        // Reset at each played step, so the limit measures the time since the script last moved
        // on.
        lastStep_ = std::chrono::steady_clock::now();
        if (step.action) {
            std::vector<Step> added;
            inserting_ = &added;
            step.action();
            inserting_ = nullptr;
            // Steps added by the action go in front of the rest, so they run right after it.
            steps_.insert(steps_.begin(), std::make_move_iterator(added.begin()),
                          std::make_move_iterator(added.end()));
        }
        if (!step.events.empty()) {
            for (SDL_Event& event : step.events)
                SDL_PushEvent(&event);
            // After pushing, the next step must wait until the program has taken these keys and
            // waits again, because Ready checks waiting and keyCount.
            return;
        }
    }
}

void ScriptedHost::CheckProgress() {
    // An empty script never stalls, and nothing happens before the limit has passed since the last
    // step.
    if (steps_.empty() || std::chrono::steady_clock::now() - lastStep_ < stepLimit_) return;
    std::string why = "the script waited too long for a key wait";
    if (!steps_.front().screenText.empty()) {
        why += " showing \"" + Cp1252ToUtf8(steps_.front().screenText) + "\"";
    }
    if (console_ != nullptr) {
        why += "; the screen:\n";
        const auto& chars = console_->State().screenChars;
        for (int row = 0; row < console::kRows; ++row) {
            why += Cp1252ToUtf8(std::string_view(
                       &chars[static_cast<size_t>(row) * console::kColumns], console::kColumns)) +
                   "\n";
        }
    }
    // Cleared before stalled_ runs, so Finished() is true afterwards and nothing more plays even
    // if stalled_ throws.
    steps_.clear();
    if (stalled_) stalled_(why);
    std::fputs(why.c_str(), stderr);
    // std::_Exit ends the process without running exit steps, atexit handlers or static
    // destructors.
    std::_Exit(3);
}

bool ScriptedHost::Peek(Message& message) {
    return host_.Peek(message);
}

// A key wait always passes through here: GetKey waits only after the queue was emptied.
void ScriptedHost::WaitMessage() {
    // Due steps are played before blocking, so their events are already in SDL's queue when the
    // host waits; the stall check follows.
    PlayDueSteps();
    CheckProgress();
    host_.WaitMessage();
}

void ScriptedHost::AddExitStep(std::function<void()> step) {
    exitSteps_.Add(std::move(step));
}

void ScriptedHost::ExitProcess(int code) {
    // Exit steps run first; when ending_ throws, the SDL host's exit is never reached.
    exitSteps_.Run();
    if (ending_) ending_(code);
    host_.ExitProcess(code);
    std::abort();  // the SDL host's end never returns
}

}  // namespace platform::sdl::testing
