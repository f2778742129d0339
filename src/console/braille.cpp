// The Braille keyboard: chords of dot keys turned into characters through the Braille table,
// the number and capital signs of mode 2, and the confirmation tones of the mode changes.
#include "console/braille.h"

#include <cstring>

#include "platform/message.h"

namespace console {

namespace vk = platform::vk;

// Entry 8 x r + c is row r, column c of the Braille table; the dots of an entry are its bits.
const std::array<uint8_t, 64> kBrailleTable = {
    ' ',  'a',  ',',  'b',  '\'', 'k', ';',  'l',   // 0
    '^',  'c',  'i',  'f',  0xED, 'm', 's',  'p',   // 1: 12 is í
    '~',  'e',  ':',  'h',  '*',  'o', '!',  'r',   // 2
    0xAC, 'd',  'j',  'g',  0xE3, 'n', 't',  'q',   // 3: ¬, ã
    0xFD, 0xE2, '?',  0xEA, '-',  'u', '"',  'v',   // 4: ý, â, ê
    '{',  0xEE, 0xF5, 0xE0, 0xF3, 'x', 0xE8, 0xE7,  // 5: î, õ, à, ó, è, ç
    '$',  0xFB, 0xFF, 0xFC, '}',  'z', '=',  0xE1,  // 6: û, ÿ, ü, á
    '_',  0xF4, 'w',  0xEF, '#',  'y', 0xFA, 0xE9,  // 7: ô, ï, ú, é
};

namespace {

constexpr uint8_t kSpaceBit = 64;
constexpr uint8_t kNumberSign = '#';
constexpr uint8_t kCapitalSign = '{';

constexpr uint16_t kToneMs = 200;
constexpr uint16_t kModeOnHz = 800;
constexpr uint16_t kMode1Hz = 1600;
constexpr uint16_t kMode2Hz = 400;
constexpr uint16_t kModeOffHz = 100;

// The tone image: one second of 8-bit mono sound at 11 025 Hz, less the last partial period.
constexpr uint32_t kToneRate = 11025;
constexpr size_t kToneImageSize = 11071;
constexpr size_t kWaveHeaderSize = 44;
constexpr uint8_t kToneLow = 96;
constexpr uint8_t kToneHigh = 160;
constexpr uint8_t kSilence = 128;

// The dot bit of a key: F, D, S, J, K, L are dots 1 to 6, the space bar the seventh bit.
uint8_t DotBit(uint32_t key) {
    switch (key) {
        case vk::kA + ('F' - 'A'):
            return 1;
        case vk::kA + ('D' - 'A'):
            return 2;
        case vk::kA + ('S' - 'A'):
            return 4;
        case vk::kA + ('J' - 'A'):
            return 8;
        case vk::kA + ('K' - 'A'):
            return 16;
        case vk::kA + ('L' - 'A'):
            return 32;
        case vk::kSpace:
            return kSpaceBit;
        default:
            return 0;
    }
}

bool IsLetterKey(uint32_t key) {
    return key >= vk::kA && key < vk::kA + 26;
}

void Put16(uint8_t* at, uint32_t value) {
    at[0] = static_cast<uint8_t>(value);
    at[1] = static_cast<uint8_t>(value >> 8);
}

void Put32(uint8_t* at, uint32_t value) {
    Put16(at, value & 0xFFFF);
    Put16(at + 2, value >> 16);
}

// The canonical 44-byte header of 8-bit mono PCM at the tone rate.
void WriteToneHeader(uint8_t* image, uint32_t data_length) {
    std::memcpy(image, "RIFF", 4);
    Put32(image + 4, data_length + 36);
    std::memcpy(image + 8, "WAVEfmt ", 8);
    Put32(image + 16, 16);
    Put16(image + 20, 1);  // PCM
    Put16(image + 22, 1);  // channels
    Put32(image + 24, kToneRate);
    Put32(image + 28, kToneRate);  // bytes per second
    Put16(image + 32, 1);          // block alignment
    Put16(image + 34, 8);          // bits per sample
    std::memcpy(image + 36, "data", 4);
    Put32(image + 40, data_length);
}

}  // namespace

std::vector<uint8_t> BuildToneImage(uint16_t frequency) {
    std::vector<uint8_t> image(kToneImageSize, 0);
    if (frequency == 0) frequency = 1;  // a frequency of 0 has no period; the lowest there is
    const uint32_t period = kToneRate / frequency;
    const uint32_t half = period / 2;
    // Each period starts at its exact place and writes one byte past its end; the next period
    // then overwrites that byte with its own start.
    uint64_t k = 0;
    uint32_t start = 0;
    while (true) {
        start = static_cast<uint32_t>(kWaveHeaderSize + k * kToneRate / frequency);
        if (start + period > kToneRate) break;
        std::memset(&image[start], kToneLow, half);
        std::memset(&image[start + half], kToneHigh, period - half + 1);
        ++k;
    }
    image[start - 1] = kSilence;
    WriteToneHeader(image.data(), static_cast<uint32_t>(start - kWaveHeaderSize));
    return image;
}

BrailleKeyboard::BrailleKeyboard(platform::TonePlayer& tones,
                                 std::function<void(uint8_t)> queue_key,
                                 std::function<void(uint16_t)> delay_ms)
    : tones_(tones), queueKey_(std::move(queue_key)), delayMs_(std::move(delay_ms)) {}

bool BrailleKeyboard::IsDotKey(uint32_t virtual_key) {
    return DotBit(virtual_key) != 0;
}

void BrailleKeyboard::ClearSigns() {
    capitalNext_ = false;
    capitalLock_ = false;
    numberMode_ = false;
}

void BrailleKeyboard::SetBrailleMode(int mode) {
    if (mode < 0 || mode > 2) mode = 1;
    // The tones keep the window's messages flowing, so a mode key pressed meanwhile changes the
    // mode again from inside them. The mode is therefore stored first, and a change made during
    // the tones ends this one's tones: the mode in force is the last one chosen, and the last
    // tones heard are its own.
    const int previous = mode_;
    mode_ = mode;
    const uint64_t change = ++changes_;
    if (mode == 0) {
        chord_ = 0;
        held_ = 0;
        ClearSigns();
        if (previous != 0) Beep(kModeOffHz);
        return;
    }
    Beep(kModeOnHz);
    if (changes_ != change) return;
    Beep(mode == 1 ? kMode1Hz : kMode2Hz);
}

void BrailleKeyboard::Beep(uint16_t frequency) {
    PlayTone(frequency);
    delayMs_(kToneMs);
    StopTone();
}

void BrailleKeyboard::PlayTone(uint16_t frequency) {
    if (!toneImage_.empty()) StopTone();
    toneImage_ = BuildToneImage(frequency);
    tones_.PlayLoop(toneImage_.data(), toneImage_.size());
}

void BrailleKeyboard::StopTone() {
    if (toneImage_.empty()) return;
    tones_.Stop();
    toneImage_.clear();
    toneImage_.shrink_to_fit();
}

void BrailleKeyboard::DotKeyDown(uint32_t virtual_key) {
    uint8_t bit = DotBit(virtual_key);
    chord_ |= bit;
    held_ |= bit;
}

bool BrailleKeyboard::KeyRelease(uint32_t virtual_key, bool ctrl) {
    if (mode_ == 0) return false;
    if (ctrl || !(virtual_key == vk::kSpace || IsLetterKey(virtual_key))) {
        ClearSigns();
        return false;
    }
    held_ &= static_cast<uint8_t>(~DotBit(virtual_key));
    if (held_ != 0) return true;

    // The chord is complete.
    bool has_result = true;
    uint8_t result = 0;
    if ((chord_ & kSpaceBit) != 0) {
        ClearSigns();
        uint8_t dots = chord_ & 63;
        // With dots the space bar types a control character.
        result = dots == 0 ? ' ' : static_cast<uint8_t>(kBrailleTable[dots] & 31);
    } else {
        result = kBrailleTable[chord_];
        if (mode_ == 2) has_result = ApplySigns(result);
    }
    if (has_result) queueKey_(result);
    chord_ = 0;
    return true;
}

bool BrailleKeyboard::ApplySigns(uint8_t& character) {
    if (numberMode_) {
        if (character == '\'') {
            character = '.';
        } else if (character >= 'a' && character <= 'i') {
            character = static_cast<uint8_t>('1' + (character - 'a'));
        } else if (character == 'j') {
            character = '0';
        } else if (character == '~') {
            numberMode_ = false;
        }
    }
    if ((capitalNext_ || capitalLock_) && character >= 'a' && character <= 'z') {
        character = static_cast<uint8_t>(character - 'a' + 'A');
    }
    if (character == kNumberSign) {
        numberMode_ = true;
        return false;
    }
    if (character == kCapitalSign) {
        if (capitalNext_) capitalLock_ = true;
        capitalNext_ = true;
        return false;
    }
    capitalNext_ = false;
    return true;
}

}  // namespace console
