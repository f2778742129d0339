// The six-key Braille keyboard of the console window: F, D, S, J, K and L are the dots 1 to 6
// and the space bar a seventh key; the keys pressed together form a chord that, once every key
// is released, types one character. Two short tones confirm every change of Braille mode.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

#include "platform/sound.h"

namespace console {

// The character of each dot pattern (dot 1 = bit 0 ... dot 6 = bit 5), Windows-1252.
extern const std::array<uint8_t, 64> kBrailleTable;

// The looping tone image of `frequency` Hz (above 0): a 44-byte WAVE header (PCM, mono,
// 11 025 Hz, 8 bits) and a square wave of 96 and 160, 11 071 bytes in all.
std::vector<uint8_t> BuildToneImage(uint16_t frequency);

class BrailleKeyboard {
  public:
    // `queue_key` queues a one-byte key when the key queue has room; `delay_ms` is the
    // console's DelayMs, which keeps the window's messages flowing while a tone sounds.
    BrailleKeyboard(platform::TonePlayer& tones, std::function<void(uint8_t)> queue_key,
                    std::function<void(uint16_t)> delay_ms);

    // 0 off, 1 Braille letters, 2 Braille letters with number sign and capital sign.
    int Mode() const { return mode_; }
    // Sets the mode (above 2 means 1) and sounds its tones: 800 Hz then 1600 Hz for mode 1,
    // 800 Hz then 400 Hz for mode 2, 100 Hz when switching off.
    void SetBrailleMode(int mode);

    // F, D, S, J, K, L and the space bar.
    static bool IsDotKey(uint32_t virtual_key);
    // A dot key pressed without Ctrl while the mode is not 0.
    void DotKeyDown(uint32_t virtual_key);
    // A key release; true when the Braille keyboard took it. Never takes one in mode 0.
    bool KeyRelease(uint32_t virtual_key, bool ctrl);

    // Starts the looping tone (a tone already playing stops first); StopTone ends it.
    void PlayTone(uint16_t frequency);
    void StopTone();

    // The sign state of mode 2, for tests and the curious.
    bool NumberMode() const { return numberMode_; }
    bool CapitalNext() const { return capitalNext_; }
    bool CapitalLock() const { return capitalLock_; }

  private:
    void Beep(uint16_t frequency);
    void ClearSigns();
    // The character of a chord without the space bar in mode 2; false when it only sets a sign.
    bool ApplySigns(uint8_t& character);

    platform::TonePlayer& tones_;
    std::function<void(uint8_t)> queueKey_;
    std::function<void(uint16_t)> delayMs_;
    int mode_ = 0;
    uint64_t changes_ = 0;  // mode changes so far
    uint8_t chord_ = 0;
    uint8_t held_ = 0;
    bool capitalNext_ = false;
    bool capitalLock_ = false;
    bool numberMode_ = false;
    std::vector<uint8_t> toneImage_;  // empty while no tone plays
};

}  // namespace console
