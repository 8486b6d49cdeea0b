/*
 * Keeps the emulated screen as either a text grid of character-and-colour cells or a 320 x 200
 * array of colour numbers, with a 1-based cursor that print moves through put_char, line_end and
 * scroll. Writing the last column sets pending_ instead of advancing, so the line wraps only when
 * another character follows. picture turns whichever store the mode uses into 640 x 400 RGB
 * through the fonts and the default palette.
 */
#include "screen/page.h"

#include <algorithm>
#include <cstdlib>

#include "screen/font.h"

namespace screen {

// Sized for the 80-column grid that columns_ starts with.
Page::Page() : cells_(kTextRows * 80) {}

// Mode 1 keeps two bits, mode 13 eight, the others four; colour 18 becomes 2 in mode 1 and in mode
// 7.
int Page::mask(int colour) const {
  switch (mode_) {
    case 1: return colour & 0x3;
    case 13: return colour & 0xFF;
    default: return colour & 0xF;
  }
}

void Page::set_mode(int mode) {
  if (mode == mode_) return;
  // A text mode entered from a 320 x 200 mode keeps that mode's 40-column grid.
  if (mode != 0)
    columns_ = 40;
  else
    columns_ = graphics() ? 40 : 80;
  mode_ = mode;
  // Modes 7 and 13 start with foreground 15; mode 1 starts with 3, the highest of its four
  // colours.
  foreground_ = mode == 0 ? 7 : mode == 1 ? 3 : 15;
  cells_.assign(kTextRows * columns_, Cell{});
  pixels_.assign(graphics() ? kGraphicsWidth * kGraphicsHeight : 0, 0);
  row_ = col_ = 1;
  pending_ = false;
}

void Page::select_color(int n) { foreground_ = mask(n); }

bool Page::locate(int row, int col) {
  if (row < 1 || row > kTextRows || col < 1 || col > columns_) return false;
  row_ = row;
  col_ = col;
  pending_ = false;
  return true;
}

void Page::clear() {
  cells_.assign(kTextRows * columns_, Cell{});
  std::fill(pixels_.begin(), pixels_.end(), 0);
  row_ = col_ = 1;
  pending_ = false;
}

void Page::print(const std::vector<std::string_view>& pieces) {
  for (std::string_view piece : pieces) {
    // While pending_ is set there is no room left. With 40 columns and the cursor at column 35 the
    // room is 6, so a 7-character piece starts on the next row; at column 1 it wraps by character
    // instead.
    int room = pending_ ? 0 : columns_ - col_ + 1;
    if (int(piece.size()) > room && col_ > 1) line_end();
    for (char ch : piece) put_char(static_cast<unsigned char>(ch));
  }
  line_end();
}

void Page::put_char(unsigned char ch) {
  // The deferred wrap: a row filled exactly and then ended by line_end moves down once, not twice.
  if (pending_) line_end();
  paint_cell(row_, col_, ch);
  if (col_ == columns_)
    pending_ = true;
  else
    ++col_;
}

void Page::line_end() {
  pending_ = false;
  col_ = 1;
  // Row 25 is reached only through locate; a line end there or on row 24 scrolls and leaves the
  // cursor on row 24, so row 25 itself never scrolls.
  if (row_ >= kScrollRows)
    scroll();
  else
    ++row_;
}

void Page::scroll() {
  row_ = kScrollRows;
  if (graphics()) {
    // Each text row is 8 pixel rows high: row_start(2) is 8 * 320 = 2560.
    auto row_start = [](int r) { return (r - 1) * 8 * kGraphicsWidth; };
    std::copy(pixels_.begin() + row_start(2), pixels_.begin() + row_start(kScrollRows + 1),
              pixels_.begin() + row_start(1));
    std::fill(pixels_.begin() + row_start(kScrollRows), pixels_.begin() + row_start(kScrollRows + 1), 0);
  } else {
    std::copy(cells_.begin() + columns_, cells_.begin() + kScrollRows * columns_, cells_.begin());
    std::fill(cells_.begin() + (kScrollRows - 1) * columns_, cells_.begin() + kScrollRows * columns_, Cell{});
  }
}

void Page::paint_cell(int row, int col, unsigned char ch) {
  if (!graphics()) {
    cells_[(row - 1) * columns_ + (col - 1)] = Cell{ch, static_cast<std::uint8_t>(foreground_)};
    return;
  }
  // A character in a graphics mode paints its whole cell: set bits in the
  // foreground colour, the rest in background 0.
  for (int dy = 0; dy < 8; ++dy) {
    unsigned bits = kFont8x8[ch][dy];
    for (int dx = 0; dx < 8; ++dx)
      pixels_[(8 * (row - 1) + dy) * kGraphicsWidth + 8 * (col - 1) + dx] =
          (bits & (0x80 >> dx)) ? static_cast<std::uint8_t>(foreground_) : 0;
  }
}

void Page::plot(int x, int y, int colour) {
  // Out-of-page points, and any point in the text mode, are dropped without an error.
  if (!graphics() || x < 0 || y < 0 || x >= kGraphicsWidth || y >= kGraphicsHeight) return;
  pixels_[y * kGraphicsWidth + x] = static_cast<std::uint8_t>(mask(colour));
}

void Page::line(int x1, int y1, int x2, int y2, int colour) {
  // Bresenham, both end points included.
  int dx = std::abs(x2 - x1), dy = -std::abs(y2 - y1);
  int sx = x1 < x2 ? 1 : -1, sy = y1 < y2 ? 1 : -1;
  int err = dx + dy;
  for (;;) {
    plot(x1, y1, colour);
    if (x1 == x2 && y1 == y2) break;
    int e2 = 2 * err;
    if (e2 >= dy) {
      err += dy;
      x1 += sx;
    }
    if (e2 <= dx) {
      err += dx;
      y1 += sy;
    }
  }
}

void Page::box(int x1, int y1, int x2, int y2, int colour) {
  line(x1, y1, x2, y1, colour);
  line(x1, y2, x2, y2, colour);
  line(x1, y1, x1, y2, colour);
  line(x2, y1, x2, y2, colour);
}

void Page::fill_box(int x1, int y1, int x2, int y2, int colour) {
  if (!graphics()) return;
  // Corners may come in any order. A box wholly off the page leaves left above right, for example
  // x1 = 400 gives left 400 and right 319, so nothing is filled.
  int left = std::max(std::min(x1, x2), 0), right = std::min(std::max(x1, x2), kGraphicsWidth - 1);
  int top = std::max(std::min(y1, y2), 0), bottom = std::min(std::max(y1, y2), kGraphicsHeight - 1);
  auto c = static_cast<std::uint8_t>(mask(colour));
  for (int y = top; y <= bottom; ++y)
    for (int x = left; x <= right; ++x) pixels_[y * kGraphicsWidth + x] = c;
}

int Page::pixel(int x, int y) const {
  // Returns -1 in the text mode as well, which no colour number can be.
  if (!graphics() || x < 0 || y < 0 || x >= kGraphicsWidth || y >= kGraphicsHeight) return -1;
  return pixels_[y * kGraphicsWidth + x];
}

unsigned char Page::char_at(int row, int col) const {
  // Returns 0 while a graphics mode is shown or when (row, col) is outside the grid.
  if (graphics() || row < 1 || row > kTextRows || col < 1 || col > columns_) return 0;
  return cells_[(row - 1) * columns_ + (col - 1)].ch;
}

int Page::color_at(int row, int col) const {
  if (graphics() || row < 1 || row > kTextRows || col < 1 || col > columns_) return -1;
  return cells_[(row - 1) * columns_ + (col - 1)].fg;
}

Rgb Page::shown_color(int n) const {
  // The 4-colour mode shows palette entries 0, 3, 5 and 7.
  static constexpr int kFourColour[4] = {0, 3, 5, 7};
  n = mask(n);
  // In mode 1, colour 6 masks to 2 and shows as palette entry 5.
  return default_palette(mode_ == 1 ? kFourColour[n] : n);
}

void Page::picture(std::vector<std::uint8_t>& rgb) const {
  // Row by row, each picture row written once from its source: the window
  // converts the page on every frame, its first one included.
  rgb.resize(kPictureWidth * kPictureHeight * 3);
  constexpr int kRowBytes = kPictureWidth * 3;
  auto put = [](std::uint8_t* p, Rgb c) {
    p[0] = c.r;
    p[1] = c.g;
    p[2] = c.b;
  };
  if (graphics()) {
    Rgb shown[256];
    // Converts each colour number once, not once for each of the 64000 pixels.
    for (int n = 0; n < 256; ++n) shown[n] = shown_color(n);
    // Each page pixel twice across, each page row twice down.
    for (int y = 0; y < kGraphicsHeight; ++y) {
      std::uint8_t* row = &rgb[2 * y * kRowBytes];
      const std::uint8_t* source = &pixels_[y * kGraphicsWidth];
      for (int x = 0; x < kGraphicsWidth; ++x) {
        put(row + 6 * x, shown[source[x]]);
        put(row + 6 * x + 3, shown[source[x]]);
      }
      // Picture row 2y is filled, then copied to row 2y + 1.
      std::copy(row, row + kRowBytes, row + kRowBytes);
    }
    return;
  }
  // Text: 8 x 16 cells in the 80-column grid, the same glyphs doubled in width in the 40-column one.
  int widen = kPictureWidth / (columns_ * 8);
  Rgb black = default_palette(0);
  for (int y = 0; y < kPictureHeight; ++y) {
    // The 400 picture rows cover 25 text rows of 16 pixel rows each.
    int row = y / 16, dy = y % 16;
    std::uint8_t* out = &rgb[y * kRowBytes];
    for (int col = 0; col < columns_; ++col) {
      const Cell& cell = cells_[row * columns_ + col];
      unsigned bits = kFont8x16[cell.ch][dy];
      Rgb ink = default_palette(cell.fg);
      for (int dx = 0; dx < 8; ++dx) {
        Rgb c = (bits & (0x80 >> dx)) ? ink : black;
        for (int w = 0; w < widen; ++w, out += 3) put(out, c);
      }
    }
  }
}

}  // namespace screen
