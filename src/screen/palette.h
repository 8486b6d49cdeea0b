// The VGA's default 256-colour palette, the colours every mode shows.
#pragma once
#include <array>
#include <cstdint>

namespace screen {

struct Rgb {
  std::uint8_t r, g, b;
  bool operator==(const Rgb&) const = default;
};

// Entry n of the default palette in 8-bit RGB.
Rgb default_palette(int n);

}  // namespace screen
