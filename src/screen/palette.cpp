#include "screen/palette.h"

namespace screen {
namespace {

// The palette is defined in the DAC's 6-bit steps; widen them the way the DAC does.
constexpr std::uint8_t widen(int v) { return static_cast<std::uint8_t>((v << 2) | (v >> 4)); }

constexpr std::array<std::array<int, 3>, 16> kText = {{
    {0, 0, 0}, {0, 0, 42}, {0, 42, 0}, {0, 42, 42}, {42, 0, 0}, {42, 0, 42}, {42, 21, 0}, {42, 42, 42},
    {21, 21, 21}, {21, 21, 63}, {21, 63, 21}, {21, 63, 63}, {63, 21, 21}, {63, 21, 63}, {63, 63, 21}, {63, 63, 63}}};

constexpr std::array<int, 16> kGrey = {0, 5, 8, 11, 14, 17, 20, 24, 28, 32, 36, 40, 45, 50, 56, 63};

// Entries 32..247: nine blocks of a 24-step colour wheel, three brightnesses times three
// saturations; each block is given by its five levels from weakest to strongest.
constexpr std::array<std::array<int, 5>, 9> kWheelLevels = {{
    {0, 16, 31, 47, 63}, {31, 39, 47, 55, 63}, {45, 49, 54, 58, 63},
    {0, 7, 14, 21, 28}, {14, 17, 21, 24, 28}, {20, 22, 24, 26, 28},
    {0, 4, 8, 12, 16}, {8, 10, 12, 14, 16}, {11, 12, 13, 15, 16}}};

// Red, green, blue level indices of the 24 wheel steps: blue, magenta, red, yellow, green, cyan.
constexpr std::array<std::array<int, 3>, 24> kWheel = {{
    {0, 0, 4}, {1, 0, 4}, {2, 0, 4}, {3, 0, 4}, {4, 0, 4}, {4, 0, 3}, {4, 0, 2}, {4, 0, 1},
    {4, 0, 0}, {4, 1, 0}, {4, 2, 0}, {4, 3, 0}, {4, 4, 0}, {3, 4, 0}, {2, 4, 0}, {1, 4, 0},
    {0, 4, 0}, {0, 4, 1}, {0, 4, 2}, {0, 4, 3}, {0, 4, 4}, {0, 3, 4}, {0, 2, 4}, {0, 1, 4}}};

}  // namespace

Rgb default_palette(int n) {
  n &= 0xFF;
  if (n < 16) return {widen(kText[n][0]), widen(kText[n][1]), widen(kText[n][2])};
  if (n < 32) {
    auto g = widen(kGrey[n - 16]);
    return {g, g, g};
  }
  if (n < 248) {
    const auto& levels = kWheelLevels[(n - 32) / 24];
    const auto& step = kWheel[(n - 32) % 24];
    return {widen(levels[step[0]]), widen(levels[step[1]]), widen(levels[step[2]])};
  }
  return {0, 0, 0};
}

}  // namespace screen
