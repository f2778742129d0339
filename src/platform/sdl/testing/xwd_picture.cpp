// The XWD reader. The file starts with 25 big-endian 32-bit fields:
//
//   field  meaning                     field  meaning
//   0      header size in bytes        12     bytes per line
//   1      file version (7)            13     visual class (4 true colour, 5 direct colour)
//   2      pixmap format (2: Z)        14-16  red, green and blue masks
//   3      depth                       17     bits per colour
//   4, 5   width, height               18     colour map entries
//   6      x offset                    19     colours in the file (12 bytes each)
//   7      byte order (0: LSB first)   20-23  window width, height, x, y
//   8-10   bitmap unit, order, pad     24     border width
//   11     bits per pixel
//
// The window name fills the header up to its size, the colours follow, then the lines of
// pixels, each pixel one unit of `bits per pixel` in the file's byte order.
#include "platform/sdl/testing/xwd_picture.h"

#include <cstdint>
#include <fstream>
#include <vector>

namespace platform::sdl::testing {
namespace {

constexpr size_t kFields = 25;
constexpr size_t kColourSize = 12;
constexpr uint32_t kZPixmap = 2;
constexpr uint32_t kTrueColour = 4;
constexpr uint32_t kDirectColour = 5;
constexpr uint32_t kLargestSide = 1 << 15;

uint32_t BigEndian32(const uint8_t* at) {
    return (uint32_t{at[0]} << 24) | (uint32_t{at[1]} << 16) | (uint32_t{at[2]} << 8) | at[3];
}

// The 8-bit value of the channel that `mask` selects.
uint8_t Channel(uint32_t pixel, uint32_t mask) {
    if (mask == 0) return 0;
    int shift = 0;
    while (((mask >> shift) & 1) == 0)
        ++shift;
    const uint32_t top = mask >> shift;
    return static_cast<uint8_t>(((pixel >> shift) & top) * 255 / top);
}

}  // namespace

bool ReadXwdPicture(const std::string& path, Picture& picture) {
    std::ifstream file(path, std::ios::binary | std::ios::ate);
    const std::streamoff size = file ? static_cast<std::streamoff>(file.tellg()) : 0;
    std::vector<uint8_t> bytes(size > 0 ? static_cast<size_t>(size) : 0);
    file.seekg(0);
    if (!file.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(size))) {
        return false;
    }
    if (bytes.size() < kFields * 4) return false;
    uint32_t f[kFields];
    for (size_t i = 0; i < kFields; ++i)
        f[i] = BigEndian32(&bytes[i * 4]);
    const uint32_t width = f[4], height = f[5], bits = f[11], line = f[12];
    if (f[2] != kZPixmap || (f[13] != kTrueColour && f[13] != kDirectColour) ||
        (bits != 24 && bits != 32) || width == 0 || height == 0 || width > kLargestSide ||
        height > kLargestSide || uint64_t{line} < uint64_t{width} * (bits / 8)) {
        return false;
    }
    const uint64_t first = uint64_t{f[0]} + uint64_t{f[19]} * kColourSize;
    if (first + uint64_t{line} * height > bytes.size()) return false;

    const bool lsb_first = f[7] == 0;
    const size_t unit = bits / 8;
    Picture out{static_cast<int>(width), static_cast<int>(height),
                std::vector<uint8_t>(size_t{width} * height * 3)};
    for (uint32_t y = 0; y < height; ++y) {
        const uint8_t* row = &bytes[first + uint64_t{line} * y];
        for (uint32_t x = 0; x < width; ++x) {
            const uint8_t* at = row + size_t{x} * unit;
            uint32_t pixel = 0;
            for (size_t i = 0; i < unit; ++i) {
                const size_t byte = lsb_first ? unit - 1 - i : i;
                pixel = (pixel << 8) | at[byte];
            }
            uint8_t* rgb = &out.rgb[(size_t{y} * width + x) * 3];
            rgb[0] = Channel(pixel, f[14]);
            rgb[1] = Channel(pixel, f[15]);
            rgb[2] = Channel(pixel, f[16]);
        }
    }
    picture = std::move(out);
    return true;
}

}  // namespace platform::sdl::testing
