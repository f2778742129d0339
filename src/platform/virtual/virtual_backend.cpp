// The virtual backend's clock, host and script: time moves only through Sleep and WaitMessage,
// and script steps turn into messages when their condition holds.
#include "platform/virtual/virtual_backend.h"

#include <gtest/gtest.h>  // every user of this backend is a test; a stall becomes a failure

#include <algorithm>
#include <limits>
#include <utility>

#include "platform/key_press.h"
#include "platform/text_encoding.h"

namespace platform::virt {

namespace {

// A program that peeks this often without the clock moving is looping without waiting.
constexpr uint64_t kBusyPeekLimit = 1000000;

// The character the virtual keyboard's layout types for a key: letters (upper case with
// Shift), digits and the space bar; it has nothing on AltGr (Ctrl+Alt). What Ctrl or Alt alone
// make of them is the keyboard rules' affair.
std::optional<uint8_t> LayoutCharacterOf(uint32_t key, uint8_t mods) {
    if ((mods & kModCtrl) != 0 && (mods & kModAlt) != 0) return std::nullopt;
    // For a letter, Shift makes the key code itself the character; without Shift it is the
    // lower-case letter at the same offset, e.g. vk::kA + 2 gives 'c'.
    if (key >= vk::kA && key <= vk::kA + 25) {
        bool upper = (mods & kModShift) != 0;
        return static_cast<uint8_t>(upper ? key : key - vk::kA + 'a');
    }
    // A digit key's code is its character, with or without Shift.
    if (key >= vk::k0 && key <= vk::k0 + 9) return static_cast<uint8_t>(key);
    if (key == vk::kSpace) return uint8_t{' '};
    return std::nullopt;
}

Message MakeMessage(MessageKind kind, uint32_t wparam, uint8_t mods) {
    Message m;
    m.kind = kind;
    m.wparam = wparam;
    m.mods = mods;
    return m;
}

// The key and modifiers that type one Windows-1252 byte, when it has a key of its own.
std::optional<std::pair<uint32_t, uint8_t>> KeyOfChar(uint8_t c) {
    // A lower-case letter is its key without modifiers, and an upper-case letter is its own byte
    // as the key with Shift. '\n' and '\r' both press Return. A byte with no key here gives
    // nullopt, and Type then sends it as a bare Char.
    if (c >= 'a' && c <= 'z') return std::pair<uint32_t, uint8_t>{vk::kA + (c - 'a'), 0};
    if (c >= 'A' && c <= 'Z') return std::pair<uint32_t, uint8_t>{c, kModShift};
    if (c >= '0' && c <= '9') return std::pair<uint32_t, uint8_t>{c, 0};
    switch (c) {
        case ' ':
            return std::pair<uint32_t, uint8_t>{vk::kSpace, 0};
        case '\n':
        case '\r':
            return std::pair<uint32_t, uint8_t>{vk::kReturn, 0};
        case '\b':
            return std::pair<uint32_t, uint8_t>{vk::kBack, 0};
        case '\t':
            return std::pair<uint32_t, uint8_t>{vk::kTab, 0};
        case 27:
            return std::pair<uint32_t, uint8_t>{vk::kEscape, 0};
        default:
            return std::nullopt;
    }
}

}  // namespace

std::vector<Message> KeyPressMessages(uint32_t virtual_key, uint8_t mods) {
    std::vector<Message> out;
    // Passes the character the layout types for these modifiers, or none, for AppendKeyDown to
    // use.
    AppendKeyDown(virtual_key, mods, LayoutCharacterOf(virtual_key, mods), out);
    return out;
}

std::vector<Message> KeyReleaseMessages(uint32_t virtual_key, uint8_t mods) {
    std::vector<Message> out;
    AppendKeyUp(virtual_key, mods, out);
    return out;
}

std::vector<Message> KeyStrokeMessages(uint32_t virtual_key, uint8_t mods) {
    // A stroke is the press messages followed by the key-up messages.
    std::vector<Message> out = KeyPressMessages(virtual_key, mods);
    AppendKeyUp(virtual_key, mods, out);
    return out;
}

// ---- Script ----

ScriptBuilder& ScriptBuilder::WhenIdle() {
    // Each condition setter only fills pending_; the next AddMessages or Call takes it into the
    // step it adds.
    backend_.pending_.when = ScriptStep::When::Idle;
    return *this;
}

ScriptBuilder& ScriptBuilder::WhenIdleOrAfterMs(uint32_t milliseconds) {
    backend_.pending_.when = ScriptStep::When::IdleOrAfter;
    backend_.pending_.ms = milliseconds;
    return *this;
}

ScriptBuilder& ScriptBuilder::WhenScreenShows(std::string_view utf8_text) {
    backend_.pending_.when = ScriptStep::When::Screen;
    backend_.pending_.screenText = Utf8ToCp1252(utf8_text);
    return *this;
}

ScriptBuilder& ScriptBuilder::AfterMs(uint32_t milliseconds) {
    backend_.pending_.when = ScriptStep::When::After;
    backend_.pending_.ms = milliseconds;
    return *this;
}

ScriptBuilder& ScriptBuilder::AtMs(uint32_t milliseconds) {
    backend_.pending_.when = ScriptStep::When::At;
    backend_.pending_.ms = milliseconds;
    return *this;
}

ScriptBuilder& ScriptBuilder::AfterSoundMs(uint32_t milliseconds) {
    backend_.pending_.when = ScriptStep::When::AfterSound;
    backend_.pending_.ms = milliseconds;
    return *this;
}

ScriptBuilder& ScriptBuilder::AddMessages(std::vector<Message> messages) {
    ScriptStep step = std::move(backend_.pending_);
    // Reset so a step added without a setter gets ScriptStep's default condition, not the last
    // step's.
    backend_.pending_ = ScriptStep{};
    step.messages = std::move(messages);
    backend_.AddStep(std::move(step));
    return *this;
}

ScriptBuilder& ScriptBuilder::Key(uint32_t virtual_key, uint8_t mods) {
    return AddMessages(KeyStrokeMessages(virtual_key, mods));
}

ScriptBuilder& ScriptBuilder::Down(uint32_t virtual_key, uint8_t mods) {
    return AddMessages(KeyPressMessages(virtual_key, mods));
}

ScriptBuilder& ScriptBuilder::Up(uint32_t virtual_key, uint8_t mods) {
    return AddMessages(KeyReleaseMessages(virtual_key, mods));
}

ScriptBuilder& ScriptBuilder::Type(std::string_view utf8_text) {
    std::vector<Message> all;
    // Works on the Windows-1252 bytes. A byte with its own key becomes a full press and release,
    // and any other byte becomes one Char with no modifiers.
    for (char byte : Utf8ToCp1252(utf8_text)) {
        auto c = static_cast<uint8_t>(byte);
        auto key = KeyOfChar(c);
        if (!key) {
            all.push_back(MakeMessage(MessageKind::Char, c, 0));
            continue;
        }
        for (const Message& m : KeyPressMessages(key->first, key->second))
            all.push_back(m);
        for (const Message& m : KeyReleaseMessages(key->first, key->second))
            all.push_back(m);
    }
    return AddMessages(std::move(all));
}

ScriptBuilder& ScriptBuilder::Char(uint8_t byte, uint8_t mods) {
    return AddMessages({MakeMessage(MessageKind::Char, byte, mods)});
}

ScriptBuilder& ScriptBuilder::Post(const Message& message) {
    return AddMessages({message});
}

ScriptBuilder& ScriptBuilder::Close() {
    return AddMessages({MakeMessage(MessageKind::Close, 0, 0)});
}

ScriptBuilder& ScriptBuilder::Quit() {
    return AddMessages({MakeMessage(MessageKind::Quit, 0, 0)});
}

ScriptBuilder& ScriptBuilder::Call(std::function<void()> action) {
    ScriptStep step = std::move(backend_.pending_);
    backend_.pending_ = ScriptStep{};
    step.action = std::move(action);
    backend_.AddStep(std::move(step));
    return *this;
}

// Moves rows first, then columns, one Key step per cell, and leaves row and col at the target so
// the caller's position stays current. For example, going from 1,4 to 3,2 gives Down, Down, Left,
// Left. Only the first step takes a pending condition.
ScriptBuilder& ScriptBuilder::Arrows(int& row, int& col, int to_row, int to_col) {
    for (; row < to_row; ++row)
        Key(vk::kDown);
    for (; row > to_row; --row)
        Key(vk::kUp);
    for (; col < to_col; ++col)
        Key(vk::kRight);
    for (; col > to_col; --col)
        Key(vk::kLeft);
    return *this;
}

ScriptBuilder& ScriptBuilder::Keys(std::initializer_list<uint32_t> virtual_keys) {
    bool first = true;
    for (uint32_t key : virtual_keys) {
        // Every key after the first waits until the program is idle; the first takes whatever
        // condition is pending.
        if (!first) WhenIdle();
        first = false;
        Key(key);
    }
    return *this;
}

// ---- Host ----

bool VirtualHost::Peek(Message& message) {
    // The count restarts whenever the clock has moved since the last peek.
    if (nowUs_ != peekTimeUs_) {
        peekTimeUs_ = nowUs_;
        peeksAtThisTime_ = 0;
    }
    if (++peeksAtThisTime_ > kBusyPeekLimit) {
        backend_.Stall("the program peeks for messages over and over without the clock moving");
    }
    // A peek never counts as idle, so only steps with other conditions can fire here.
    backend_.FireReadySteps(false);
    if (queue_.empty()) return false;
    message = queue_.front();
    queue_.pop_front();
    return true;
}

void VirtualHost::WaitMessage() {
    ++waits_;
    backend_.WaitForMessage();
}

void VirtualHost::Sleep(uint32_t milliseconds) {
    ++sleeps_;
    // Moving the clock runs every event and ready step due on the way, not just the end point.
    backend_.AdvanceTo(nowUs_ + uint64_t{milliseconds} * 1000);
    backend_.CheckTimeLimit();
}

LocalTime VirtualHost::Now() {
    constexpr uint64_t kDayMs = 24ull * 3600 * 1000;
    // Adds the virtual time to the start time of day and wraps at midnight. For example,
    // 23:59:59.500 plus 1000 ms gives 00:00:00.500.
    uint64_t start_ms = ((uint64_t(start_.hour) * 60 + start_.minute) * 60 + start_.second) * 1000 +
                        start_.millisecond;
    uint64_t ms = (start_ms + NowMs()) % kDayMs;
    LocalTime t;
    t.millisecond = static_cast<int>(ms % 1000);
    t.second = static_cast<int>(ms / 1000 % 60);
    t.minute = static_cast<int>(ms / 60000 % 60);
    t.hour = static_cast<int>(ms / 3600000);
    return t;
}

void VirtualHost::AddExitStep(std::function<void()> step) {
    exitSteps_.push_back(std::move(step));
}

void VirtualHost::ExitProcess(int code) {
    // An exit step that ends the process again ends it at once, as a nested exit would.
    if (!exiting_) {
        exiting_ = true;
        // Steps run newest first.
        for (auto it = exitSteps_.rbegin(); it != exitSteps_.rend(); ++it)
            (*it)();
        exiting_ = false;
    }
    // Run catches this, so the program's remaining code is skipped just as a real exit would skip
    // it.
    throw ProgramExit{code};
}

// ---- Backend ----

VirtualBackend::VirtualBackend()
    : host_(*this),
      window_(*this),
      waveOut_(*this),
      tones_(*this),
      engineStream_(*this),
      builder_(*this) {}

VirtualBackend::~VirtualBackend() = default;

// A program exit and a stall both become a result; any other exception leaves Run.
RunResult VirtualBackend::Run(const std::function<void()>& program, bool fail_on_stall) {
    RunResult result;
    try {
        program();
    } catch (const ProgramExit& exit) {
        result.exitCode = exit.code;
    } catch (const Stalled& stall) {
        result.stalled = true;
        result.why = stall.why;
        if (fail_on_stall) ADD_FAILURE() << stall.why;
    }
    return result;
}

void VirtualBackend::ScheduleAt(uint64_t ms, std::function<void()> event) {
    // Stored in microseconds. seq keeps events due at the same time in the order they were
    // scheduled.
    events_.push_back(Event{ms * 1000, eventSeq_++, std::move(event)});
}

void VirtualBackend::AddStep(ScriptStep step) {
    steps_.push_back(std::move(step));
}

// After and IdleOrAfter count from the time the last step fired, At from zero, and AfterSound from
// the sound played by then. For example, After(200) with the last step at 1.5 s is ready from
// 1,700,000 µs.
bool VirtualBackend::StepReady(const ScriptStep& step, bool idle) const {
    switch (step.when) {
        case ScriptStep::When::Idle:
            return idle;
        case ScriptStep::When::IdleOrAfter:
            return idle || host_.nowUs_ >= lastStepUs_ + step.ms * 1000;
        case ScriptStep::When::Screen:
            return window_.ShowsCp1252(step.screenText);
        case ScriptStep::When::After:
            return host_.nowUs_ >= lastStepUs_ + step.ms * 1000;
        case ScriptStep::When::At:
            return host_.nowUs_ >= step.ms * 1000;
        case ScriptStep::When::AfterSound:
            return waveOut_.PlayedUs() >= lastStepSoundUs_ + step.ms * 1000;
    }
    return false;
}

bool VirtualBackend::FireReadySteps(bool idle) {
    bool fired = false;
    // Only the front step is tested, so steps fire strictly in order even when a later one's
    // condition already holds.
    while (!steps_.empty() && StepReady(steps_.front(), idle)) {
        // One idle step per idle moment: its keys make the program busy again.
        const ScriptStep::When when = steps_.front().when;
        if (when == ScriptStep::When::Idle || when == ScriptStep::When::IdleOrAfter) idle = false;
        ScriptStep step = std::move(steps_.front());
        steps_.pop_front();
        FireStep(std::move(step));
        fired = true;
    }
    return fired;
}

void VirtualBackend::FireStep(ScriptStep step) {
    ++stepsFired_;
    // Records the clock and the sound position for the relative conditions of the next step;
    // messages are posted before the action runs.
    lastStepUs_ = host_.nowUs_;
    lastStepSoundUs_ = waveOut_.PlayedUs();
    for (const Message& m : step.messages)
        host_.Post(m);
    if (step.action) step.action();
}

// Idle and Screen steps have no time of their own, so they give nullopt.
std::optional<uint64_t> VirtualBackend::StepDueUs(const ScriptStep& step) const {
    switch (step.when) {
        case ScriptStep::When::After:
        case ScriptStep::When::IdleOrAfter:
            return lastStepUs_ + step.ms * 1000;
        case ScriptStep::When::At:
            return step.ms * 1000;
        case ScriptStep::When::AfterSound: {
            // Sound plays without gaps while blocks are queued; the block ends are due
            // anyway, so a due time beyond them is looked at again once they are reached.
            if (!waveOut_.IsPlaying()) return std::nullopt;
            uint64_t played = waveOut_.PlayedUs();
            uint64_t target = lastStepSoundUs_ + step.ms * 1000;
            // Turns the sound still to play into clock time. For example, with 1.0 s played and a
            // target of 1.3 s, the step is due 300 ms from now.
            return host_.nowUs_ + (target > played ? target - played : 0);
        }
        default:
            return std::nullopt;
    }
}

std::optional<uint64_t> VirtualBackend::NextDueUs(bool with_script) const {
    // Earliest of the next wave block end, any scheduled event and the front step's due time.
    std::optional<uint64_t> next = waveOut_.NextDueUs();
    auto consider = [&next](uint64_t us) {
        if (!next || us < *next) next = us;
    };
    for (const Event& e : events_)
        consider(e.us);
    if (with_script && !steps_.empty()) {
        // A due time already past is clamped to now, so the clock never moves back.
        if (auto due = StepDueUs(steps_.front())) consider(std::max(*due, host_.nowUs_));
    }
    return next;
}

bool VirtualBackend::RunDue() {
    bool ran = waveOut_.FinishDue(host_.nowUs_);
    while (true) {
        // The earliest event is searched for afresh on each pass, because a running event may
        // schedule others.
        auto due =
            std::min_element(events_.begin(), events_.end(), [](const Event& a, const Event& b) {
                return a.us != b.us ? a.us < b.us : a.seq < b.seq;
            });
        if (due == events_.end() || due->us > host_.nowUs_) break;
        // The callable is moved out before the erase, since erasing destroys the element and
        // running it may change events_.
        std::function<void()> run = std::move(due->run);
        events_.erase(due);
        run();
        ran = true;
    }
    return ran;
}

// Steps the clock through each due time up to the target, firing what becomes ready, then lands
// exactly on the target.
void VirtualBackend::AdvanceTo(uint64_t target_us) {
    while (true) {
        bool fired = FireReadySteps(false);
        std::optional<uint64_t> next = NextDueUs();
        if (!next || *next > target_us) break;
        bool moved = *next > host_.nowUs_;
        host_.nowUs_ = std::max(host_.nowUs_, *next);
        bool ran = RunDue();
        // At an unchanged time where nothing ran and nothing fired, the loop would spin, so it
        // stops here.
        if (!moved && !ran && !fired && !FireReadySteps(false)) break;
    }
    host_.nowUs_ = std::max(host_.nowUs_, target_us);
    RunDue();
    FireReadySteps(false);
}

void VirtualBackend::WaitForMessage() {
    while (true) {
        // The checks run in order: queued messages, ready timed steps, idle steps, the next due
        // time, anything due now, and then a stall.
        if (!host_.queue_.empty()) return;
        if (FireReadySteps(false)) continue;
        // The program is idle when nothing of its own is due, whatever the script waits for.
        if (!NextDueUs(false) && FireReadySteps(true)) continue;
        std::optional<uint64_t> next = NextDueUs();
        if (next && *next > host_.nowUs_) {
            // A due time beyond the limit moves the clock to the limit, and CheckTimeLimit then
            // stalls before AdvanceTo runs.
            if (*next > timeLimitUs_) {
                host_.nowUs_ = timeLimitUs_;
                CheckTimeLimit();
            }
            AdvanceTo(*next);
            continue;
        }
        // Something due at the present time is run without moving the clock.
        if (next && RunDue()) continue;
        // Idle steps get a last chance even when something is due, if running it changed nothing.
        if (FireReadySteps(true)) continue;
        Stall("the program waits for a message and nothing is due");
    }
}

void VirtualBackend::CheckTimeLimit() {
    if (host_.nowUs_ >= timeLimitUs_) Stall("the run reached its time limit");
}

std::string VirtualBackend::DescribeStep(const ScriptStep& step) const {
    switch (step.when) {
        case ScriptStep::When::Idle:
            return "when the program is idle";
        case ScriptStep::When::IdleOrAfter:
            return "when the program is idle, or " + std::to_string(step.ms) +
                   " ms after the step before";
        case ScriptStep::When::Screen:
            return "when the screen shows \"" + Cp1252ToUtf8(step.screenText) + "\"";
        case ScriptStep::When::After:
            return std::to_string(step.ms) + " ms after the step before";
        case ScriptStep::When::At:
            return "at " + std::to_string(step.ms) + " ms";
        case ScriptStep::When::AfterSound:
            return "after " + std::to_string(step.ms) + " ms of sound";
    }
    return {};
}

std::string VirtualBackend::Describe() const {
    std::string text = "at " + std::to_string(host_.nowUs_ / 1000) + " ms; ";
    if (steps_.empty()) {
        text += "the script is done";
    } else {
        // Counts fired plus remaining steps, e.g. 3 fired and 2 left gives "step 4 of 5".
        text += "next script step (" + std::to_string(stepsFired_ + 1) + " of " +
                std::to_string(stepsFired_ + steps_.size()) + "): " + DescribeStep(steps_.front());
    }
    text += "\nscreen:\n";
    // Trims blank rows from the bottom up, always keeping row 0.
    int last = 24;
    while (last > 0 && window_.RowUtf8(last).empty())
        --last;
    for (int row = 0; row <= last; ++row) {
        std::string number = std::to_string(row);
        if (number.size() < 2) number.insert(0, " ");
        text += number + " |" + window_.RowUtf8(row) + "\n";
    }
    return text;
}

void VirtualBackend::Stall(const std::string& why) {
    // Thrown to Run, which reports it and, when asked, fails the test with this text.
    throw Stalled{"Stalled: " + why + ", " + Describe()};
}

}  // namespace platform::virt
