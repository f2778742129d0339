// The console's keys: what each keyboard message leaves in the key queue, and the queue's limit.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/console.h"
#include "console/key_codes.h"
#include "platform/virtual/virtual_backend.h"

namespace console {
namespace {

using platform::kModAlt;
using platform::kModCtrl;
using platform::kModShift;
using platform::Message;
using platform::MessageKind;
using platform::virt::KeyPressMessages;
using platform::virt::VirtualBackend;
namespace vk = platform::vk;

// Copies only the first keyCount bytes, so bytes left in the array beyond the count never affect a
// comparison; the queue fills from index 0 and GetKey reads from the front.
std::vector<uint8_t> Queued(const Console& con) {
    const ConsoleState& s = con.State();
    return std::vector<uint8_t>(s.keyQueue.begin(), s.keyQueue.begin() + s.keyCount);
}

// One key press with its modifiers and the exact bytes it must leave in the queue; an empty list
// means the press queues nothing at all.
struct KeyCase {
    const char* name;
    uint32_t key;
    uint8_t mods;
    std::vector<uint8_t> queued;
};

// Each key is pressed as a keyboard sends it: its key-down (a system key-down with Alt alone,
// and for F10) with the Char message it brings.
TEST(ConsoleKeys, EachKeyQueuesItsBytes) {
    // A two-byte entry is a 0 followed by a code and a one-byte entry is a character. For example,
    // F1 gives 59 and F8, seven keys further on, gives 66. Ctrl and Ctrl+Shift with Insert both
    // give 255.
    const std::vector<KeyCase> cases = {
        {"up", vk::kUp, 0, {0, 72}},
        {"ctrl up", vk::kUp, kModCtrl, {0, 113}},
        {"down", vk::kDown, 0, {0, 80}},
        {"left", vk::kLeft, 0, {0, 75}},
        {"ctrl right", vk::kRight, kModCtrl, {0, 116}},
        {"shift insert", vk::kInsert, kModShift, {0, 254}},
        {"ctrl insert", vk::kInsert, kModCtrl, {0, 255}},
        {"ctrl shift insert", vk::kInsert, kModCtrl | kModShift, {0, 255}},
        {"insert", vk::kInsert, 0, {0, 82}},
        {"ctrl delete", vk::kDelete, kModCtrl, {0, 83}},
        {"home", vk::kHome, 0, {0, 71}},
        {"ctrl end", vk::kEnd, kModCtrl, {0, 117}},
        {"page up", vk::kPrior, 0, {0, 73}},
        {"ctrl page up", vk::kPrior, kModCtrl, {0, 132}},
        {"ctrl page down", vk::kNext, kModCtrl, {0, 118}},
        {"F1", vk::kF1, 0, {0, 59}},
        {"F8", vk::kF1 + 7, 0, {0, 66}},
        {"ctrl F10", vk::kF10, kModCtrl, {0, 103}},
        {"F11", vk::kF11, 0, {0, 69}},
        {"ctrl F12", vk::kF12, kModCtrl, {0, 105}},
        {"F10 is a system key", vk::kF10, 0, {}},
        {"letter", vk::kA + 1, 0, {'b'}},
        {"shift letter", vk::kA + 1, kModShift, {'B'}},
        {"ctrl letter", vk::kA + 2, kModCtrl, {3}},
        {"enter", vk::kReturn, 0, {13}},
        {"ctrl enter", vk::kReturn, kModCtrl, {10}},
        {"backspace", vk::kBack, 0, {8}},
        {"ctrl backspace", vk::kBack, kModCtrl, {127}},
        {"escape", vk::kEscape, 0, {27}},
        {"tab", vk::kTab, 0, {9}},
        {"space", vk::kSpace, 0, {' '}},
        {"alt letter goes to the system", vk::kA + 16, kModAlt, {}},
        {"alt up goes to the system", vk::kUp, kModAlt, {}},
        {"alt left", vk::kLeft, kModAlt, {0, 75}},
        {"alt right", vk::kRight, kModAlt, {0, 77}},
        {"ctrl alt Q", vk::kA + 16, kModCtrl | kModAlt, {0, 16}},
        {"ctrl alt M", vk::kA + 12, kModCtrl | kModAlt, {0, 50}},
        {"ctrl alt 1", vk::k0 + 1, kModCtrl | kModAlt, {0, 120}},
        {"ctrl alt 9", vk::k0 + 9, kModCtrl | kModAlt, {0, 128}},
        {"ctrl alt 0", vk::k0, kModCtrl | kModAlt, {0, 129}},
        {"ctrl alt up", vk::kUp, kModCtrl | kModAlt, {0, 113}},
        {"ctrl alt F11 changes the Braille mode only", vk::kF11, kModCtrl | kModAlt, {}},
        {"shift alone", vk::kShift, kModShift, {}},
        {"pause", vk::kPause, 0, {}},
    };
    // Every case gets a fresh backend and console, so the queue starts empty and no modifier or
    // focus state carries over from the case before.
    for (const KeyCase& c : cases) {
        VirtualBackend vb;
        Console con(vb.Host(), vb.Window(), vb.Tones());
        for (const Message& m : KeyPressMessages(c.key, c.mods))
            vb.Host().Post(m);
        // All the posted messages of the press are delivered in this one pump, before the queue is
        // inspected.
        con.PumpMessages();
        EXPECT_EQ(Queued(con), c.queued) << c.name;
    }
}

// A Char message is stored as its low byte with no translation. This includes 0, which in the
// queue looks the same as the first byte of a two-byte key.
TEST(ConsoleKeys, CharactersOfAnyByteAreQueuedAsThemselves) {
    VirtualBackend vb;
    Console con(vb.Host(), vb.Window(), vb.Tones());
    // 0x1234 is kept as 0x34 only.
    for (uint32_t c : {0xE7u, 0x80u, 0xFFu, 0u, 0x1234u}) {
        Message m;
        m.kind = MessageKind::Char;
        m.wparam = c;  // only the low byte is the character
        vb.Host().Post(m);
    }
    con.PumpMessages();
    EXPECT_EQ(Queued(con), (std::vector<uint8_t>{0xE7, 0x80, 0xFF, 0, 0x34}));
}

// Room checks keyCount + bytes <= 64. With 63 bytes queued, an arrow needs 2 more, and 65 does not
// fit, so neither byte is stored. With 62 queued, 64 fits exactly.
TEST(ConsoleKeys, TheQueueHolds64BytesAndDropsATwoByteKeyWhole) {
    struct {
        int charsFirst;
        uint32_t thenKey;
        int countAfter;
    } const cases[] = {
        {64, vk::kA, 64},   // the 65th character is lost
        {63, vk::kUp, 63},  // an arrow does not fit in one place
        {62, vk::kUp, 64},
        {63, vk::kA, 64},
    };
    for (const auto& c : cases) {
        VirtualBackend vb;
        Console con(vb.Host(), vb.Window(), vb.Tones());
        // The characters cycle through 'a' to 'z', so the first two are always 'a' and 'b'
        // whatever the count.
        for (int i = 0; i < c.charsFirst; ++i) {
            Message m;
            m.kind = MessageKind::Char;
            m.wparam = 'a' + i % 26;
            vb.Host().Post(m);
        }
        for (const Message& m : KeyPressMessages(c.thenKey, 0))
            vb.Host().Post(m);
        con.PumpMessages();
        EXPECT_EQ(con.State().keyCount, c.countAfter) << c.charsFirst;
        // Keys come out in arrival order.
        EXPECT_EQ(con.GetKey(), 'a') << c.charsFirst;
        EXPECT_EQ(con.GetKey(), 'b') << c.charsFirst;
    }
}

TEST(ConsoleKeys, QueueKeyRespectsTheLimit) {
    VirtualBackend vb;
    Console con(vb.Host(), vb.Window(), vb.Tones());
    // 70 bytes are offered: the first 64 are stored and the last 6 are dropped.
    for (int i = 0; i < 70; ++i)
        con.QueueKey(static_cast<uint8_t>(i));
    EXPECT_EQ(con.State().keyCount, kKeyQueueSize);
    // Index 63 holds 63, the last byte that fit, so the dropped bytes did not replace it.
    EXPECT_EQ(con.State().keyQueue[63], 63);
}

// KeyWaiting only looks at the queue and never takes a byte from it. A two-byte key therefore
// still counts as waiting between its two halves.
TEST(ConsoleKeys, AKeyWaitingStaysQueuedUntilRead) {
    VirtualBackend vb;
    Console con(vb.Host(), vb.Window(), vb.Tones());
    // The right arrow queues 0 then 77.
    vb.Script().Key(vk::kRight);
    vb.Host().WaitMessage();
    EXPECT_TRUE(con.KeyWaiting());
    EXPECT_TRUE(con.KeyWaiting());
    // The first GetKey returns the 0 prefix; the 77 stays queued.
    EXPECT_EQ(con.GetKey(), 0);
    EXPECT_TRUE(con.KeyWaiting());
    EXPECT_EQ(con.GetKey(), 77);
    EXPECT_FALSE(con.KeyWaiting());
}

// Both tables answer nothing for keys outside them. AltKeyCode covers only the 26 letters from kA,
// so the key just before A, the one just after Z, and F1 all give nothing.
TEST(KeyCodes, TablesAnswerOnlyForTheirKeys) {
    EXPECT_FALSE(SpecialKeyCode(vk::kReturn, false, false));
    EXPECT_FALSE(SpecialKeyCode(0xFFFF, true, true));
    EXPECT_FALSE(AltKeyCode(vk::kA - 1));
    EXPECT_FALSE(AltKeyCode(vk::kA + 26));
    EXPECT_FALSE(AltKeyCode(vk::kF1));
    // Z is the last letter, kA + 25.
    EXPECT_EQ(AltKeyCode(vk::kA + 25), 44);  // Z
    EXPECT_EQ(SpecialKeyCode(vk::kF12, false, true), 70);
}

}  // namespace
}  // namespace console
