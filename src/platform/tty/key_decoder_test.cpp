// Terminal key bytes in, window messages out. Messages are written compactly:
//   Kd(Up,c) key down of Up with Ctrl, Ku key up, Sd/Su system key down/up,
//   Ch(13) a character, Focus / Blur; modifiers s Shift, c Ctrl, a Alt.
// In a case's input, "<idle>" stands for the input going quiet.
#include "platform/tty/key_decoder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace platform::tty {
namespace {

// Short name of a virtual-key code for the expected strings. Letters and digits print as the code
// cast to a character, which reads "A" or "7" because the Windows codes for them are the ASCII
// capitals and digits. Anything unnamed prints as "vk" and its decimal code, so an unexpected key
// shows up in a failure.
std::string KeyName(uint32_t key) {
    switch (key) {
        case vk::kUp:
            return "Up";
        case vk::kDown:
            return "Down";
        case vk::kLeft:
            return "Left";
        case vk::kRight:
            return "Right";
        case vk::kHome:
            return "Home";
        case vk::kEnd:
            return "End";
        case vk::kPrior:
            return "PgUp";
        case vk::kNext:
            return "PgDn";
        case vk::kInsert:
            return "Ins";
        case vk::kDelete:
            return "Del";
        case vk::kReturn:
            return "Ret";
        case vk::kEscape:
            return "Esc";
        case vk::kBack:
            return "Back";
        case vk::kTab:
            return "Tab";
        case vk::kSpace:
            return "Space";
        default:
            break;
    }
    // F keys are counted from kF1, so kF1 + 9 prints "F10"; this holds only while F1 to F12 have
    // consecutive codes.
    if (key >= vk::kF1 && key <= vk::kF12) return "F" + std::to_string(key - vk::kF1 + 1);
    if ((key >= vk::kA && key <= vk::kA + 25) || (key >= vk::k0 && key <= vk::k0 + 9)) {
        return std::string(1, static_cast<char>(key));
    }
    return "vk" + std::to_string(key);
}

// Writes the messages on one line, separated by single spaces. For example, an Alt key down of
// Left becomes "Sd(Left,a)" and a character 13 becomes "Ch(13)". An empty vector gives an empty
// string, which is how rows that expect nothing are written.
std::string Describe(const std::vector<Message>& messages) {
    std::string out;
    for (const Message& m : messages) {
        std::string mods;
        // Modifier letters always come in the order s, c, a, so Ctrl+Alt is always "ca" and never
        // "ac".
        if (m.mods & kModShift) mods += 's';
        if (m.mods & kModCtrl) mods += 'c';
        if (m.mods & kModAlt) mods += 'a';
        const std::string tail = mods.empty() ? ")" : "," + mods + ")";
        if (!out.empty()) out += ' ';
        switch (m.kind) {
            case MessageKind::KeyDown:
                out += "Kd(" + KeyName(m.wparam) + tail;
                break;
            case MessageKind::KeyUp:
                out += "Ku(" + KeyName(m.wparam) + tail;
                break;
            case MessageKind::SysKeyDown:
                out += "Sd(" + KeyName(m.wparam) + tail;
                break;
            case MessageKind::SysKeyUp:
                out += "Su(" + KeyName(m.wparam) + tail;
                break;
            case MessageKind::Char:
                // Characters print as the decimal wparam, so a Windows-1252 byte such as 231
                // compares with no text encoding involved.
                out += "Ch(" + std::to_string(m.wparam) + tail;
                break;
            case MessageKind::SetFocus:
                out += "Focus";
                break;
            case MessageKind::KillFocus:
                out += "Blur";
                break;
            // Any other kind prints "?", so the string mismatches instead of hiding the message.
            default:
                out += "?";
                break;
        }
    }
    return out;
}

// A fresh decoder for each call, so no state carries from one row into the next. Each chunk goes
// in with one Feed call, which lets a row split a sequence across reads. "<idle>" calls Idle
// instead. `erase` goes to the constructor, which treats only 8 differently from 127.
std::string Decode(const std::vector<std::string>& chunks, uint8_t erase = 127) {
    KeyDecoder decoder(erase);
    std::vector<Message> out;
    for (const std::string& chunk : chunks) {
        if (chunk == "<idle>") {
            decoder.Idle(out);
        } else {
            decoder.Feed(chunk, out);
        }
    }
    return Describe(out);
}

// One table row: `name` is printed when the row fails, `input` is the chunks given to Decode in
// order, and `expected` is the Describe string.
struct Case {
    const char* name;
    std::vector<std::string> input;
    const char* expected;
};

// A worked row: "\x1b[1;5A" leaves the parameters "1;5". Parameter 1 is 5, and 5 - 1 = 4 is the
// Ctrl bit, so Up comes out as "Kd(Up,c) Ku(Up,c)". In the row with "<idle>" after a lone ESC,
// Idle closes the Esc key, so the following "[A" is plain text: Ch(91), then a shifted capital A.
const Case kCases[] = {
    // Cursor and editing keys, in both cursor-key modes, with xterm modifier parameters.
    {"up", {"\x1b[A"}, "Kd(Up) Ku(Up)"},
    {"up in cursor-key mode", {"\x1bOA"}, "Kd(Up) Ku(Up)"},
    {"ctrl up", {"\x1b[1;5A"}, "Kd(Up,c) Ku(Up,c)"},
    {"shift right", {"\x1b[1;2C"}, "Kd(Right,s) Ku(Right,s)"},
    {"alt left is a system key", {"\x1b[1;3D"}, "Sd(Left,a) Su(Left,a)"},
    {"ctrl alt down is not", {"\x1b[1;7B"}, "Kd(Down,ca) Ku(Down,ca)"},
    {"alt up by escape prefix", {"\x1b\x1b[A"}, "Sd(Up,a) Su(Up,a)"},
    {"home", {"\x1b[H"}, "Kd(Home) Ku(Home)"},
    {"end", {"\x1b[F"}, "Kd(End) Ku(End)"},
    {"home by number", {"\x1b[1~"}, "Kd(Home) Ku(Home)"},
    {"end by number", {"\x1b[4~"}, "Kd(End) Ku(End)"},
    {"insert", {"\x1b[2~"}, "Kd(Ins) Ku(Ins)"},
    {"shift insert", {"\x1b[2;2~"}, "Kd(Ins,s) Ku(Ins,s)"},
    {"delete", {"\x1b[3~"}, "Kd(Del) Ku(Del)"},
    {"page up", {"\x1b[5~"}, "Kd(PgUp) Ku(PgUp)"},
    {"ctrl page down", {"\x1b[6;5~"}, "Kd(PgDn,c) Ku(PgDn,c)"},
    // Function keys in their several spellings; F10 alone is a system key.
    {"f1", {"\x1bOP"}, "Kd(F1) Ku(F1)"},
    {"f4", {"\x1bOS"}, "Kd(F4) Ku(F4)"},
    {"ctrl f1", {"\x1b[1;5P"}, "Kd(F1,c) Ku(F1,c)"},
    {"ctrl f2 old style", {"\x1bO5Q"}, "Kd(F2,c) Ku(F2,c)"},
    {"f1 on the linux console", {"\x1b[[A"}, "Kd(F1) Ku(F1)"},
    {"f5", {"\x1b[15~"}, "Kd(F5) Ku(F5)"},
    {"f6", {"\x1b[17~"}, "Kd(F6) Ku(F6)"},
    {"f10", {"\x1b[21~"}, "Sd(F10) Su(F10)"},
    {"ctrl f10", {"\x1b[21;5~"}, "Kd(F10,c) Ku(F10,c)"},
    {"f11", {"\x1b[23~"}, "Kd(F11) Ku(F11)"},
    {"f12", {"\x1b[24~"}, "Kd(F12) Ku(F12)"},
    // Keys with a character of their own.
    {"enter", {"\r"}, "Kd(Ret) Ch(13) Ku(Ret)"},
    {"backspace", {"\x7f"}, "Kd(Back) Ch(8) Ku(Back)"},
    {"tab", {"\t"}, "Kd(Tab) Ch(9) Ku(Tab)"},
    {"shift tab", {"\x1b[Z"}, "Kd(Tab,s) Ch(9,s) Ku(Tab,s)"},
    {"letter", {"a"}, "Kd(A) Ch(97) Ku(A)"},
    {"capital letter", {"Q"}, "Kd(Q,s) Ch(81,s) Ku(Q,s)"},
    {"digit", {"7"}, "Kd(7) Ch(55) Ku(7)"},
    {"space", {" "}, "Kd(Space) Ch(32) Ku(Space)"},
    {"punctuation has no key code", {","}, "Ch(44)"},
    {"keypad enter", {"\x1bOM"}, "Kd(Ret) Ch(13) Ku(Ret)"},
    // Ctrl with letters; 8 is Ctrl+Backspace when the erase key sends 127.
    {"ctrl a", {"\x01"}, "Kd(A,c) Ch(1,c) Ku(A,c)"},
    {"ctrl z", {"\x1a"}, "Kd(Z,c) Ch(26,c) Ku(Z,c)"},
    {"ctrl backspace", {"\x08"}, "Kd(Back,c) Ch(8,c) Ku(Back,c)"},
    {"ctrl j", {"\n"}, "Kd(J,c) Ch(10,c) Ku(J,c)"},
    {"ctrl space", {std::string(1, '\0')}, "Kd(Space,c) Ku(Space,c)"},
    {"ctrl backslash", {"\x1c"}, "Ch(28,c)"},
    // Alt by escape prefix: system keys without a character; Ctrl+Alt is not a system key.
    {"alt letter", {"\x1bx"}, "Sd(X,a) Su(X,a)"},
    {"alt capital", {"\x1bX"}, "Sd(X,sa) Su(X,sa)"},
    {"alt digit",
     {"\x1b"
      "3"},
     "Sd(3,a) Su(3,a)"},
    {"alt enter", {"\x1b\r"}, "Sd(Ret,a) Su(Ret,a)"},
    {"ctrl alt q", {"\x1b\x11"}, "Kd(Q,ca) Ku(Q,ca)"},
    {"alt punctuation reaches nothing", {"\x1b,"}, ""},
    // Esc alone needs the input to go quiet; until then it may start a sequence.
    {"lone esc waits", {"\x1b"}, ""},
    {"lone esc after idle", {"\x1b", "<idle>"}, "Kd(Esc) Ch(27) Ku(Esc)"},
    {"esc twice", {"\x1b\x1b", "<idle>"}, "Kd(Esc) Ch(27) Ku(Esc) Kd(Esc) Ch(27) Ku(Esc)"},
    {"esc twice then a letter", {"\x1b\x1bx"}, "Kd(Esc) Ch(27) Ku(Esc) Sd(X,a) Su(X,a)"},
    {"esc, quiet, then brackets",
     {"\x1b", "<idle>", "[A"},
     "Kd(Esc) Ch(27) Ku(Esc) Ch(91) Kd(A,s) Ch(65,s) Ku(A,s)"},
    {"esc O then quiet is alt O", {"\x1bO", "<idle>"}, "Sd(O,sa) Su(O,sa)"},
    // Sequences split across reads.
    {"split sequence", {"\x1b", "[", "1;", "5A"}, "Kd(Up,c) Ku(Up,c)"},
    {"incomplete sequence dropped on idle", {"\x1b[1;", "<idle>", "b"}, "Kd(B) Ch(98) Ku(B)"},
    {"sequence cut by enter", {"\x1b[1\r"}, "Kd(Ret) Ch(13) Ku(Ret)"},
    // Sequences that are no key are swallowed whole.
    {"unknown number", {"\x1b[99~x"}, "Kd(X) Ch(120) Ku(X)"},
    {"terminal reply", {"\x1b[?1;2c"}, ""},
    {"intermediate byte", {"\x1b[1 q"}, ""},
    {"overlong parameters", {"\x1b[" + std::string(40, '1') + "A", "y"}, "Kd(Y) Ch(121) Ku(Y)"},
    {"focus in and out", {"\x1b[I\x1b[O"}, "Focus Blur"},
    // UTF-8 characters become Windows-1252 bytes; others are dropped.
    {"c cedilla", {"\xc3\xa7"}, "Ch(231)"},
    {"a tilde", {"\xc3\xa3"}, "Ch(227)"},
    {"capital c cedilla", {"\xc3\x87"}, "Ch(199)"},
    {"euro sign", {"\xe2\x82\xac"}, "Ch(128)"},
    {"split character", {"\xc3", "\xa7"}, "Ch(231)"},
    {"outside the code page",
     {"\xe4\xb8\xad"
      "a"},
     "Kd(A) Ch(97) Ku(A)"},
    {"four-byte character", {"\xf0\x9f\x98\x80"}, ""},
    {"malformed then letter",
     {"\xc3"
      "a"},
     "Kd(A) Ch(97) Ku(A)"},
    {"stray continuation byte", {"\x80\xbf"}, ""},
    {"incomplete character dropped on idle", {"\xe2\x82", "<idle>", "\xac"}, ""},
    {"alt with a character", {"\x1b\xc3\xa7"}, ""},
};

// EXPECT rather than ASSERT, so one failing row does not hide the rest; each failure names its
// row.
TEST(KeyDecoderTest, DecodesTheTable) {
    for (const Case& c : kCases) {
        EXPECT_EQ(Decode(c.input), c.expected) << c.name;
    }
}

// An erase byte of 8 turns byte 8 from Ctrl+Backspace into plain Backspace, and 127 stays
// Backspace either way.
TEST(KeyDecoderTest, EraseByteEightIsPlainBackspace) {
    EXPECT_EQ(Decode({"\x08"}, 8), "Kd(Back) Ch(8) Ku(Back)");
    EXPECT_EQ(Decode({"\x7f"}, 8), "Kd(Back) Ch(8) Ku(Back)");
}

// Pending stays true through the parameters and clears on the final byte. The lead byte 0xC3 of a
// two-byte character sets it again, and Idle drops that half character and clears it.
TEST(KeyDecoderTest, PendingOnlyWhileASequenceIsHalfRead) {
    KeyDecoder decoder;
    std::vector<Message> out;
    decoder.Feed("\x1b[1;", out);
    EXPECT_TRUE(decoder.Pending());
    decoder.Feed("5", out);
    EXPECT_TRUE(decoder.Pending());
    decoder.Feed("A", out);
    EXPECT_FALSE(decoder.Pending());
    decoder.Feed("\xc3", out);
    EXPECT_TRUE(decoder.Pending());
    decoder.Idle(out);
    EXPECT_FALSE(decoder.Pending());
}

// Any byte stream: no crash, every character a single byte, and quiet input always ends in
// the ground state with the next key decoded normally.
TEST(KeyDecoderTest, ArbitraryBytesNeverBreakTheDecoder) {
    // A fixed seed makes every run feed the same bytes, so a failing round can be replayed.
    uint32_t seed = 12345;
    for (int round = 0; round < 200; ++round) {
        KeyDecoder decoder;
        std::vector<Message> out;
        std::string bytes;
        for (int i = 0; i < 64; ++i) {
            // A linear congruential step; unsigned arithmetic wraps modulo 2^32.
            seed = seed * 1103515245u + 12345u;
            // Mostly bytes that matter to the decoder: ESC, '[', digits, ';', high bytes.
            static const char kInteresting[] = "\x1b[O;0125~ABPZ\xc3\xe2\x82\xf0\x80\x7f\r";
            // The table holds 20 bytes, because sizeof also counts its terminating zero. Picks 0
            // to 19 take a table byte, and picks 20 to 39 take bits 8 to 15 of the seed, so about
            // half the stream is chosen bytes.
            const uint32_t pick = (seed >> 16) % 40;
            bytes += pick < sizeof kInteresting - 1 ? kInteresting[pick]
                                                    : static_cast<char>((seed >> 8) & 0xFF);
        }
        decoder.Feed(bytes, out);
        // Idle finishes whatever the last bytes left half-read, so the decoder must be back in its
        // ground state.
        decoder.Idle(out);
        EXPECT_FALSE(decoder.Pending());
        for (const Message& m : out) {
            if (m.kind == MessageKind::Char) {
                // Characters reach the program as single Windows-1252 bytes, never as code points
                // above 255.
                EXPECT_LT(m.wparam, 256u);
            }
        }
        // Only the messages of the probe key are compared below.
        out.clear();
        // A plain letter after the random bytes must decode as if it were the first key, so
        // nothing the stream left behind may change it.
        decoder.Feed("k", out);
        EXPECT_EQ(Describe(out), "Kd(K) Ch(107) Ku(K)") << "after round " << round;
    }
}

}  // namespace
}  // namespace platform::tty
