// Terminal key bytes to window messages. What the terminals we meet send:
//
//   bytes                    key
//   ESC [ A/B/C/D            Up, Down, Right, Left      (ESC O A.. in cursor-key mode)
//   ESC [ H / F              Home, End                  (ESC O H / ESC O F too)
//   ESC [ n ~                1/7 Home, 2 Insert, 3 Delete, 4/8 End, 5 PgUp, 6 PgDn,
//                            11-15 F1-F5, 17-21 F6-F10, 23-24 F11-F12
//   ESC O P/Q/R/S            F1-F4                      (ESC [ 1;m P.. with modifiers)
//   ESC [ [ A..E             F1-F5 on the Linux console
//   ESC [ 1;m X, ESC [ n;m ~ the same keys with modifiers: m - 1 = Shift 1 + Alt 2 + Ctrl 4
//   ESC [ Z                  Shift+Tab
//   ESC [ I / O              the terminal gained / lost the focus
//   ESC x, ESC ESC [ ..      the key x (or the sequence) with Alt
//   1..26                    Ctrl+A..Ctrl+Z, except 9 Tab, 13 Enter, the erase byte
//   127 (or the erase byte)  Backspace
//   0xC2.. (UTF-8)           a character, given to the program as its Windows-1252 byte
#include "platform/tty/key_decoder.h"

#include "platform/key_press.h"
#include "platform/text_encoding.h"

namespace platform::tty {
namespace {

constexpr uint8_t kEsc = 0x1B;
constexpr size_t kMaxParams = 16;

bool IsCtrlLetterByte(uint8_t b) {
    return b >= 1 && b <= 26;
}

// The virtual-key code of a printable ASCII byte, or 0 for keys whose code depends on the
// keyboard layout (punctuation): those give only their character.
uint32_t VirtualKeyOf(uint8_t b) {
    if (b >= 'a' && b <= 'z') return vk::kA + (b - 'a');
    if (b >= 'A' && b <= 'Z') return vk::kA + (b - 'A');
    if (b >= '0' && b <= '9') return vk::k0 + (b - '0');
    if (b == ' ') return vk::kSpace;
    return 0;
}

// The key of "ESC [ n ~", or 0.
uint32_t TildeKey(int n) {
    switch (n) {
        case 1:
        case 7:
            return vk::kHome;
        case 2:
            return vk::kInsert;
        case 3:
            return vk::kDelete;
        case 4:
        case 8:
            return vk::kEnd;
        case 5:
            return vk::kPrior;
        case 6:
            return vk::kNext;
        default:
            break;
    }
    if (n >= 11 && n <= 15) return vk::kF1 + static_cast<uint32_t>(n - 11);
    if (n >= 17 && n <= 21) return vk::kF1 + 5 + static_cast<uint32_t>(n - 17);
    if (n == 23 || n == 24) return vk::kF11 + static_cast<uint32_t>(n - 23);
    return 0;
}

// The key of a final letter after CSI or SS3, or 0.
uint32_t LetterKey(uint8_t final_byte) {
    switch (final_byte) {
        case 'A':
            return vk::kUp;
        case 'B':
            return vk::kDown;
        case 'C':
            return vk::kRight;
        case 'D':
            return vk::kLeft;
        case 'H':
            return vk::kHome;
        case 'F':
            return vk::kEnd;
        case 'P':
        case 'Q':
        case 'R':
        case 'S':
            return vk::kF1 + static_cast<uint32_t>(final_byte - 'P');
        default:
            return 0;
    }
}

}  // namespace

void KeyDecoder::Feed(std::string_view bytes, std::vector<Message>& out) {
    for (char c : bytes)
        Feed(static_cast<uint8_t>(c), out);
}

void KeyDecoder::Feed(uint8_t byte, std::vector<Message>& out) {
    switch (state_) {
        case State::Ground:
            FeedGround(byte, false, out);
            break;
        case State::Escape:
            FeedEscape(byte, out);
            break;
        case State::EscapeEscape:
            // ESC ESC [ is how some terminals send Alt with a cursor key; anything else was
            // the Esc key pressed twice.
            if (byte == '[' || byte == 'O') {
                StartSequence(byte == '[' ? State::Csi : State::Ss3, true);
            } else {
                EmitEscape(out);
                state_ = State::Escape;
                FeedEscape(byte, out);
            }
            break;
        case State::Csi:
            FeedCsi(byte, out);
            break;
        case State::CsiLinux:
            state_ = State::Ground;
            if (byte >= 'A' && byte <= 'E') {
                EmitKey(vk::kF1 + static_cast<uint32_t>(byte - 'A'), alt_ ? kModAlt : 0, -1, out);
            }
            break;
        case State::Ss3:
            FeedSs3(byte, out);
            break;
        case State::Utf8:
            FeedUtf8(byte, out);
            break;
    }
}

void KeyDecoder::Idle(std::vector<Message>& out) {
    const State was = state_;
    state_ = State::Ground;
    switch (was) {
        case State::Escape:
            EmitEscape(out);
            break;
        case State::EscapeEscape:
            EmitEscape(out);
            EmitEscape(out);
            break;
        case State::Ss3:
            // ESC O and nothing after it: Alt with a capital O.
            if (params_.empty() && !alt_)
                EmitKey(vk::kA + ('O' - 'A'), kModAlt | kModShift, -1, out);
            break;
        default:
            break;  // an incomplete sequence or character is dropped
    }
    utf8_.clear();
}

void KeyDecoder::StartSequence(State state, bool alt) {
    state_ = state;
    alt_ = alt;
    params_.clear();
    unknownForm_ = false;
}

void KeyDecoder::FeedGround(uint8_t byte, bool alt, std::vector<Message>& out) {
    if (byte == kEsc) {
        state_ = State::Escape;
        return;
    }
    if (byte >= 0x80) {
        state_ = State::Utf8;
        alt_ = alt;
        utf8_.clear();
        FeedUtf8(byte, out);
        return;
    }
    state_ = State::Ground;
    EmitByteKey(byte, alt, out);
}

void KeyDecoder::FeedEscape(uint8_t byte, std::vector<Message>& out) {
    if (byte == '[') {
        StartSequence(State::Csi, false);
    } else if (byte == 'O') {
        StartSequence(State::Ss3, false);
    } else if (byte == kEsc) {
        state_ = State::EscapeEscape;
    } else {
        FeedGround(byte, true, out);
    }
}

void KeyDecoder::FeedCsi(uint8_t byte, std::vector<Message>& out) {
    if (byte == '[' && params_.empty() && !unknownForm_) {
        state_ = State::CsiLinux;
    } else if (byte >= 0x30 && byte <= 0x3F) {
        if (params_.size() < kMaxParams) {
            params_.push_back(static_cast<char>(byte));
        } else {
            unknownForm_ = true;
        }
    } else if (byte >= 0x20 && byte <= 0x2F) {
        unknownForm_ = true;  // intermediate bytes: no key we know has them
    } else if (byte >= 0x40 && byte <= 0x7E) {
        state_ = State::Ground;
        if (!unknownForm_) EmitFinal(byte, out);
    } else {
        // A control or non-ASCII byte cannot continue a sequence: the sequence was cut short,
        // and the byte is a key of its own.
        state_ = State::Ground;
        FeedGround(byte, false, out);
    }
}

void KeyDecoder::FeedSs3(uint8_t byte, std::vector<Message>& out) {
    if ((byte >= '0' && byte <= '9') || byte == ';') {
        if (params_.size() < kMaxParams) params_.push_back(static_cast<char>(byte));
        return;
    }
    state_ = State::Ground;
    if (byte < 0x20 || byte >= 0x7F) {
        FeedGround(byte, false, out);
        return;
    }
    // Old terminals put the modifier as the only parameter: ESC O 5 P.
    const size_t modIndex = params_.find(';') == std::string::npos ? 0 : 1;
    const uint8_t mods = static_cast<uint8_t>(ModsFromParam(modIndex) | (alt_ ? kModAlt : 0));
    if (byte == 'M') {
        EmitKey(vk::kReturn, mods, 13, out);  // the keypad's Enter
    } else if (uint32_t key = LetterKey(byte)) {
        EmitKey(key, mods, -1, out);
    }
}

void KeyDecoder::FeedUtf8(uint8_t byte, std::vector<Message>& out) {
    utf8_.push_back(static_cast<char>(byte));
    char32_t codePoint = 0;
    const int length = DecodeUtf8(utf8_, codePoint);
    if (length == 0) return;  // more bytes to come
    state_ = State::Ground;
    if (length < 0) {
        // A malformed sequence is dropped; the byte that broke it may start the next key.
        const bool restart = utf8_.size() > 1 && ((byte & 0xC0) != 0x80);
        utf8_.clear();
        if (restart) FeedGround(byte, false, out);
        return;
    }
    utf8_.clear();
    const std::optional<uint8_t> cp1252 = CodePointToCp1252(codePoint);
    if (cp1252) AppendTypedText(*cp1252, alt_ ? kModAlt : 0, out);
}

void KeyDecoder::EmitByteKey(uint8_t byte, bool alt, std::vector<Message>& out) {
    const uint8_t altMod = alt ? kModAlt : 0;
    if (byte == 13) {
        EmitKey(vk::kReturn, altMod, 13, out);
    } else if (byte == 9) {
        EmitKey(vk::kTab, altMod, 9, out);
    } else if (byte == 127 || byte == eraseByte_) {
        EmitKey(vk::kBack, altMod, 8, out);
    } else if (byte == 8) {
        // The erase byte is 127, so 8 is Ctrl+Backspace (or Ctrl+H, which Windows also turns
        // into a backspace character with Ctrl held).
        EmitKey(vk::kBack, altMod | kModCtrl, 8, out);
    } else if (byte == 0) {
        EmitKey(vk::kSpace, altMod | kModCtrl, ' ', out);
    } else if (IsCtrlLetterByte(byte)) {
        EmitKey(vk::kA + (byte - 1u), altMod | kModCtrl, byte, out);
    } else if (byte < 0x20) {
        // Ctrl with \ ] ^ _: their key codes depend on the layout; the character is enough.
        if (!alt) out.push_back({MessageKind::Char, byte, 0, 0, kModCtrl});
    } else {
        uint8_t mods = altMod;
        if (byte >= 'A' && byte <= 'Z') mods |= kModShift;
        const uint32_t key = VirtualKeyOf(byte);
        if (key != 0) {
            EmitKey(key, mods, byte, out);
        } else {
            AppendTypedText(byte, mods, out);
        }
    }
}

void KeyDecoder::EmitFinal(uint8_t final_byte, std::vector<Message>& out) {
    const uint8_t prefix = alt_ ? kModAlt : 0;
    if (final_byte == '~') {
        EmitTilde(out);
    } else if (final_byte == 'Z') {
        EmitKey(vk::kTab, static_cast<uint8_t>(prefix | kModShift), 9, out);
    } else if ((final_byte == 'I' || final_byte == 'O') && params_.empty()) {
        out.push_back({final_byte == 'I' ? MessageKind::SetFocus : MessageKind::KillFocus});
    } else if (uint32_t key = LetterKey(final_byte)) {
        EmitKey(key, static_cast<uint8_t>(prefix | ModsFromParam(1)), -1, out);
    }
}

void KeyDecoder::EmitTilde(std::vector<Message>& out) {
    const uint32_t key = TildeKey(Param(0));
    if (key == 0) return;
    EmitKey(key, static_cast<uint8_t>((alt_ ? kModAlt : 0) | ModsFromParam(1)), -1, out);
}

void KeyDecoder::EmitKey(uint32_t key, uint8_t mods, int character, std::vector<Message>& out) {
    // Ctrl+Alt is AltGr, whose character the terminal does not tell: the byte it sends is the
    // key's, not the layout's.
    std::optional<uint8_t> typed;
    if (character >= 0 && (mods & kModAlt) == 0) typed = static_cast<uint8_t>(character);
    AppendKeyDown(key, mods, typed, out);
    // A terminal tells no releases: every key goes up as soon as it went down.
    AppendKeyUp(key, mods, out);
}

int KeyDecoder::Param(size_t index) const {
    size_t field = 0;
    int value = 0;
    for (char c : params_) {
        if (c == ';') {
            if (field == index) return value;
            ++field;
            value = 0;
        } else if (c >= '0' && c <= '9' && value < 10000) {
            value = value * 10 + (c - '0');
        }
    }
    return field == index ? value : 0;
}

uint8_t KeyDecoder::ModsFromParam(size_t index) const {
    const int m = Param(index);
    if (m < 2 || m > 16) return 0;
    const int bits = m - 1;
    uint8_t mods = 0;
    if (bits & 1) mods |= kModShift;
    if (bits & (2 | 8)) mods |= kModAlt;  // Meta counts as Alt
    if (bits & 4) mods |= kModCtrl;
    return mods;
}

}  // namespace platform::tty
