// The generated CP437 fonts against rows read off the VGA ROM fonts.
#include <gtest/gtest.h>

#include <array>
#include <utility>

#include "screen/cp437.h"
#include "screen/font.h"

namespace {

// Copies a glyph's C array of rows into a std::array, so that EXPECT_EQ can compare it whole with
// the expected rows and print both when they differ.
template <std::size_t N>
std::array<unsigned char, N> rows(const unsigned char (&glyph)[N]) {
  std::array<unsigned char, N> out;
  for (std::size_t i = 0; i < N; ++i) out[i] = glyph[i];
  return out;
}

// Rows of the VGA ROM fonts. The 8 x 8 cases mix glyphs that the CGA card's
// font draws differently (S, 2, ;, 05, E1) with ones both fonts share.
TEST(Font, MatchesTheVgaRomRows) {
  using R8 = std::array<unsigned char, 8>;
  // Each pair gives a character code and that glyph's eight rows, one byte per row.
  const std::pair<unsigned char, R8> small[] = {
      {'S', {0x78, 0xCC, 0xE0, 0x70, 0x1C, 0xCC, 0x78, 0x00}},
      {'2', {0x78, 0xCC, 0x0C, 0x38, 0x60, 0xCC, 0xFC, 0x00}},
      {';', {0x00, 0x30, 0x30, 0x00, 0x00, 0x30, 0x30, 0x60}},
      {0x05, {0x38, 0x7C, 0x38, 0xFE, 0xFE, 0x7C, 0x38, 0x7C}},
      {0xE1, {0x00, 0x78, 0xCC, 0xF8, 0xCC, 0xF8, 0xC0, 0xC0}},
      {'A', {0x30, 0x78, 0xCC, 0xCC, 0xFC, 0xCC, 0xCC, 0x00}},
      {0xC9, {0x00, 0x00, 0x3F, 0x30, 0x37, 0x36, 0x36, 0x36}},
  };
  // int(code) makes the code print as a number rather than as the raw character, which may be
  // unprintable.
  for (const auto& [code, expected] : small) EXPECT_EQ(rows(screen::kFont8x8[code]), expected) << "8x8 code " << int(code);
  using R16 = std::array<unsigned char, 16>;
  const std::pair<unsigned char, R16> tall[] = {
      {'A', {0x00, 0x00, 0x10, 0x38, 0x6C, 0xC6, 0xC6, 0xFE, 0xC6, 0xC6, 0xC6, 0xC6, 0x00, 0x00, 0x00, 0x00}},
      {0xC9, {0x00, 0x00, 0x00, 0x00, 0x00, 0x3F, 0x30, 0x37, 0x36, 0x36, 0x36, 0x36, 0x36, 0x36, 0x36, 0x36}},
      {0xE0, {0x00, 0x00, 0x00, 0x00, 0x00, 0x76, 0xDC, 0xD8, 0xD8, 0xD8, 0xDC, 0x76, 0x00, 0x00, 0x00, 0x00}},
  };
  for (const auto& [code, expected] : tall) EXPECT_EQ(rows(screen::kFont8x16[code]), expected) << "8x16 code " << int(code);
}

// The loop starts at 1, so code 0 is not checked either way.
TEST(Font, BlanksAreEmptyAndOtherGlyphsAreNot) {
  for (int code = 1; code < 256; ++code) {
    // Only the space and 0xFF count as blank, so every other code from 1 to 255 must set at least
    // one pixel in both fonts.
    bool blank = code == ' ' || code == 0xFF;
    bool any8 = false, any16 = false;
    for (auto b : screen::kFont8x8[code]) any8 |= b != 0;
    for (auto b : screen::kFont8x16[code]) any16 |= b != 0;
    EXPECT_EQ(any8, !blank) << "8x8 code " << code;
    EXPECT_EQ(any16, !blank) << "8x16 code " << code;
  }
}

// The box characters of the adapter menu: where their strokes reach the cell's edges.
TEST(Font, MenuBoxCharactersJoinAtTheRightEdges) {
  // up, down, left and right say whether the glyph's strokes reach the top, bottom, left or right
  // edge of its cell.
  struct Case {
    const char* utf8;
    unsigned char code;
    bool up, down, left, right;
  };
  const Case cases[] = {
      {"╔", 0xC9, false, true, false, true}, {"╗", 0xBB, false, true, true, false},
      {"╚", 0xC8, true, false, false, true}, {"╝", 0xBC, true, false, true, false},
      {"║", 0xBA, true, true, false, false}, {"═", 0xCD, false, false, true, true},
      {"╠", 0xCC, true, true, false, true},  {"╣", 0xB9, true, true, true, false},
      {"╦", 0xCB, false, true, true, true},  {"╬", 0xCE, true, true, true, true},
      {"╩", 0xCA, true, false, true, true},
  };
  for (const Case& c : cases) {
    // This first checks that the UTF-8 character converts to the expected single CP437 byte, so
    // the rows tested belong to the glyph the menu draws; a mismatch ends the test.
    ASSERT_EQ(screen::to_cp437(c.utf8), std::string(1, char(c.code))) << c.utf8;
    for (int tall = 0; tall < 2; ++tall) {
      int height = tall ? 16 : 8;
      auto row = [&](int r) { return tall ? screen::kFont8x16[c.code][r] : screen::kFont8x8[c.code][r]; };
      // A stroke reaches the top or bottom edge when the first or last row has any pixel set; for
      // example, ╔ must leave row 0 empty and set its last row.
      bool up = row(0) != 0, down = row(height - 1) != 0, left = false, right = false;
      for (int r = 0; r < height; ++r) {
        // Bit 0x80 is taken as the leftmost pixel and 0x01 as the rightmost, so any row that sets
        // one of them touches that side.
        left |= (row(r) & 0x80) != 0;
        right |= (row(r) & 0x01) != 0;
      }
      EXPECT_EQ(up, c.up) << c.utf8 << " height " << height;
      EXPECT_EQ(down, c.down) << c.utf8 << " height " << height;
      EXPECT_EQ(left, c.left) << c.utf8 << " height " << height;
      EXPECT_EQ(right, c.right) << c.utf8 << " height " << height;
    }
  }
}

TEST(Cp437, ConvertsTextBothWays) {
  EXPECT_EQ(screen::to_cp437("Az 9,"), "Az 9,");
  EXPECT_EQ(screen::to_cp437("é░"), "\x82\xB0");
  // A character with no CP437 code becomes a question mark.
  EXPECT_EQ(screen::to_cp437("€"), "?");  // no CP437 code
  EXPECT_EQ(screen::cp437_to_unicode(0xDB), U'█');
}

}  // namespace
