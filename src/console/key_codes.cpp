// The tables of the console's two-byte key codes.
#include "console/key_codes.h"

#include "platform/message.h"

namespace console {

namespace vk = platform::vk;

namespace {

struct SpecialKey {
    uint32_t key;
    uint8_t plain;
    uint8_t withCtrl;
};

// The first matching entry wins; F1 to F10 run 59..68 and 94..103.
constexpr SpecialKey kSpecialKeys[] = {
    {vk::kF1 + 0, 59, 94},  {vk::kF1 + 1, 60, 95},  {vk::kF1 + 2, 61, 96},  {vk::kF1 + 3, 62, 97},
    {vk::kF1 + 4, 63, 98},  {vk::kF1 + 5, 64, 99},  {vk::kF1 + 6, 65, 100}, {vk::kF1 + 7, 66, 101},
    {vk::kF1 + 8, 67, 102}, {vk::kF1 + 9, 68, 103}, {vk::kF11, 69, 104},    {vk::kF12, 70, 105},
    {vk::kInsert, 82, 255}, {vk::kDelete, 83, 83},  {vk::kHome, 71, 119},   {vk::kEnd, 79, 117},
    {vk::kPrior, 73, 132},  {vk::kNext, 81, 118},   {vk::kUp, 72, 113},     {vk::kDown, 80, 114},
    {vk::kLeft, 75, 115},   {vk::kRight, 77, 116},
};

constexpr uint8_t kInsertWithShift = 254;

// Alt codes of the letters A to Z, in alphabetical order.
constexpr uint8_t kAltLetters[26] = {30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50,
                                     49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44};

}  // namespace

std::optional<uint8_t> SpecialKeyCode(uint32_t virtual_key, bool ctrl, bool shift) {
    for (const SpecialKey& entry : kSpecialKeys) {
        if (entry.key != virtual_key) continue;
        if (ctrl) return entry.withCtrl;
        if (virtual_key == vk::kInsert && shift) return kInsertWithShift;
        return entry.plain;
    }
    return std::nullopt;
}

std::optional<uint8_t> AltKeyCode(uint32_t virtual_key) {
    if (virtual_key >= vk::kA && virtual_key < vk::kA + 26)
        return kAltLetters[virtual_key - vk::kA];
    // 1 to 9 give 120 to 128, and 0 gives 129.
    if (virtual_key == vk::k0) return uint8_t{129};
    if (virtual_key > vk::k0 && virtual_key <= vk::k0 + 9) {
        return static_cast<uint8_t>(119 + (virtual_key - vk::k0));
    }
    return std::nullopt;
}

}  // namespace console
