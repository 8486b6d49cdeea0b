// The emulated page: modes, colours, the text grid and its cursor rules, drawing
// with clipping, and the picture the window shows.
#include <gtest/gtest.h>

#include <string>

#include "screen/font.h"
#include "screen/page.h"

namespace {

using screen::Page;
using screen::Rgb;

// Page::print takes a vector of pieces; this wraps a brace list of them.
void print(Page& p, std::initializer_list<std::string_view> pieces) { p.print(std::vector(pieces)); }

// Reads one text row across columns(), so the result is 80 or 40 characters wide, following the
// grid.
std::string row_text(const Page& p, int row) {
  std::string s;
  for (int c = 1; c <= p.columns(); ++c) s += static_cast<char>(p.char_at(row, c));
  return s;
}

// Scans the whole 320 by 200 pixel area whatever the mode.
int count_pixels(const Page& p, int colour) {
  int n = 0;
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 320; ++x) n += p.pixel(x, y) == colour;
  return n;
}

// Every graphics mode starts with all pixels 0 and a 40-column grid; a page never switched is mode
// 0 with 80 columns and foreground 7.
TEST(PageModes, EachModeStartsFreshWithItsDefaults) {
  struct Case {
    int mode, foreground;
    bool graphics;
  };
  for (Case c : {Case{1, 3, true}, Case{7, 15, true}, Case{13, 15, true}}) {
    Page p;
    p.set_mode(c.mode);
    EXPECT_EQ(p.graphics(), c.graphics);
    EXPECT_EQ(p.foreground(), c.foreground) << "mode " << c.mode;
    EXPECT_EQ(p.columns(), 40);
    EXPECT_EQ(count_pixels(p, 0), 320 * 200);
  }
  Page p;
  EXPECT_EQ(p.mode(), 0);
  EXPECT_EQ(p.columns(), 80);
  EXPECT_EQ(p.foreground(), 7);
}

TEST(PageModes, TextGridIs80ColumnsFirstAnd40AfterAGraphicsMode) {
  Page p;
  p.set_mode(0);  // already in force: still the first, 80-column grid
  EXPECT_EQ(p.columns(), 80);
  // After any graphics mode, mode 0 gives 40 columns; locate then refuses column 41 but accepts
  // row 25, column 40.
  p.set_mode(13);
  p.set_mode(0);
  EXPECT_EQ(p.columns(), 40);
  EXPECT_EQ(p.foreground(), 7);
  EXPECT_FALSE(p.locate(1, 41));
  EXPECT_TRUE(p.locate(25, 40));
}

TEST(PageModes, AskingForTheModeInForceKeepsThePage) {
  Page p;
  p.set_mode(7);
  p.plot(5, 5, 9);
  p.select_color(4);
  p.locate(3, 3);
  // Mode 7 is already in force, so the pixel, colour and cursor set above survive.
  p.set_mode(7);
  EXPECT_EQ(p.pixel(5, 5), 9);
  EXPECT_EQ(p.foreground(), 4);
  EXPECT_EQ(p.cursor_row(), 3);
  p.set_mode(1);  // a real switch clears and resets
  EXPECT_EQ(p.pixel(5, 5), 0);
  EXPECT_EQ(p.foreground(), 3);
  EXPECT_EQ(p.cursor_row(), 1);
  EXPECT_EQ(p.cursor_col(), 1);
}

// Colours keep the mode's low bits for both plot and select_color: two bits in mode 1 (10 gives 2,
// while 15 and -1 give 3), four in mode 7 (17 gives 1) and eight in mode 13 (300 gives 44).
TEST(PageColours, NumbersKeepTheModesLowBits) {
  struct Case {
    int mode, colour, stored;
  };
  for (Case c : {Case{1, 10, 2}, Case{1, 15, 3}, Case{1, -1, 3}, Case{7, 17, 1}, Case{7, 15, 15},
                 Case{13, 300, 44}, Case{13, 255, 255}}) {
    Page p;
    p.set_mode(c.mode);
    p.plot(0, 0, c.colour);
    p.select_color(c.colour);
    EXPECT_EQ(p.pixel(0, 0), c.stored) << "mode " << c.mode << " colour " << c.colour;
    EXPECT_EQ(p.foreground(), c.stored) << "mode " << c.mode << " colour " << c.colour;
  }
}

TEST(PageColours, FourColourModeShowsBlackCyanMagentaGrey) {
  Page p;
  p.set_mode(1);
  EXPECT_EQ(p.shown_color(0), (Rgb{0, 0, 0}));
  EXPECT_EQ(p.shown_color(1), (Rgb{0, 0xAA, 0xAA}));
  EXPECT_EQ(p.shown_color(2), (Rgb{0xAA, 0, 0xAA}));
  EXPECT_EQ(p.shown_color(3), (Rgb{0xAA, 0xAA, 0xAA}));
  // Colour 10 masks to 2 in mode 1, so it shows magenta.
  EXPECT_EQ(p.shown_color(10), p.shown_color(2));
}

TEST(PageColours, DefaultPaletteEntries) {
  const std::pair<int, Rgb> entries[] = {
      {0, {0, 0, 0}},          {1, {0, 0, 0xAA}},       {2, {0, 0xAA, 0}},       {3, {0, 0xAA, 0xAA}},
      {4, {0xAA, 0, 0}},       {5, {0xAA, 0, 0xAA}},    {6, {0xAA, 0x55, 0}},    {7, {0xAA, 0xAA, 0xAA}},
      {8, {0x55, 0x55, 0x55}}, {9, {0x55, 0x55, 0xFF}}, {10, {0x55, 0xFF, 0x55}}, {11, {0x55, 0xFF, 0xFF}},
      {12, {0xFF, 0x55, 0x55}}, {13, {0xFF, 0x55, 0xFF}}, {14, {0xFF, 0xFF, 0x55}}, {15, {0xFF, 0xFF, 0xFF}},
      {16, {0, 0, 0}},         {23, {0x61, 0x61, 0x61}}, {31, {0xFF, 0xFF, 0xFF}}, {32, {0, 0, 0xFF}},
      {36, {0xFF, 0, 0xFF}},   {40, {0xFF, 0, 0}},      {44, {0xFF, 0xFF, 0}},   {48, {0, 0xFF, 0}},
      {52, {0, 0xFF, 0xFF}},   {55, {0, 0x41, 0xFF}},   {56, {0x7D, 0x7D, 0xFF}}, {80, {0xB6, 0xB6, 0xFF}},
      {104, {0, 0, 0x71}},     {128, {0x38, 0x38, 0x71}}, {176, {0, 0, 0x41}},   {247, {0x2C, 0x30, 0x41}},
      {248, {0, 0, 0}},        {255, {0, 0, 0}},
  };
  // These are spot checks across the palette; entries 248 and 255 are black.
  for (auto& [n, rgb] : entries) EXPECT_EQ(screen::default_palette(n), rgb) << "entry " << n;
}

TEST(PageText, PrintsAtTheCursorAndEndsTheLine) {
  Page p;
  ASSERT_TRUE(p.locate(3, 5));
  // The pieces print back to back from column 5, which is string index 4. The line then ends,
  // moving the cursor to the start of row 4.
  print(p, {"AB", "C"});
  EXPECT_EQ(row_text(p, 3).substr(4, 3), "ABC");
  EXPECT_EQ(p.color_at(3, 5), 7);
  EXPECT_EQ(p.cursor_row(), 4);
  EXPECT_EQ(p.cursor_col(), 1);
}

TEST(PageText, CursorOutsideTheGridIsRefused) {
  Page p;
  // Rows run 1 to 25 and columns 1 to 80; a refused locate leaves the cursor where it was.
  for (auto [row, col] : {std::pair{0, 1}, {26, 1}, {1, 0}, {1, 81}}) {
    EXPECT_FALSE(p.locate(row, col)) << row << "," << col;
    EXPECT_EQ(p.cursor_row(), 1);
  }
  EXPECT_TRUE(p.locate(25, 80));
}

TEST(PageText, APieceThatDoesNotFitStartsOnTheNextRow) {
  Page p;
  p.set_mode(1);
  p.set_mode(0);  // 40 columns
  p.locate(5, 36);
  print(p, {"abc", "defgh"});  // "defgh" does not fit columns 39..40
  // abc fills columns 36 to 38. defgh needs five cells but only 39 and 40 remain, so those stay
  // blank and it moves to row 6; the line end then goes to row 7.
  EXPECT_EQ(row_text(p, 5).substr(35), "abc  ");
  EXPECT_EQ(row_text(p, 6).substr(0, 5), "defgh");
  EXPECT_EQ(p.cursor_row(), 7);
}

TEST(PageText, AnOverlongPieceWrapsByCharacter) {
  Page p;
  p.set_mode(1);
  p.set_mode(0);
  p.locate(1, 1);
  // Of the 45 characters, 40 fill row 1 and the other 5 wrap to row 2; the line end leaves the
  // cursor on row 3.
  print(p, {std::string(45, 'x')});
  EXPECT_EQ(row_text(p, 1), std::string(40, 'x'));
  EXPECT_EQ(row_text(p, 2).substr(0, 6), "xxxxx ");
  EXPECT_EQ(p.cursor_row(), 3);
}

TEST(PageText, EndingInTheLastColumnLeavesAPendingNewline) {
  Page p;
  p.set_mode(1);
  p.locate(23, 1);
  print(p, {"SPACE - next", " ENTER - notation", " ESC - exit"});  // exactly 40 characters
  EXPECT_EQ(p.cursor_row(), 24);  // the line end moves one row only
  EXPECT_EQ(p.cursor_col(), 1);
  // Each of the 40 characters stands whole in its cell of row 23 (pixel rows
  // 176 to 183), and nothing is painted anywhere else.
  const std::string line = "SPACE - next ENTER - notation ESC - exit";
  int set_pixels = 0;
  for (int col = 1; col <= 40; ++col)
    for (int dy = 0; dy < 8; ++dy)
      for (int dx = 0; dx < 8; ++dx) {
        // Bit 0x80 of each font byte is the cell's leftmost pixel; row 23 starts at pixel row 8 *
        // 22 = 176.
        bool set = screen::kFont8x8[static_cast<unsigned char>(line[col - 1])][dy] & (0x80 >> dx);
        set_pixels += set;
        ASSERT_EQ(p.pixel(8 * (col - 1) + dx, 176 + dy), set ? 3 : 0) << "column " << col;
      }
  EXPECT_EQ(count_pixels(p, 3), set_pixels);
  // A text that ends in the last column and is followed by more text continues on the next row.
  Page q;
  q.locate(2, 78);
  // On the 80-column grid, abc fills columns 78 to 80; because d follows, it lands at row 3,
  // column 1, and the line end moves to row 4.
  print(q, {"abc", "d"});
  EXPECT_EQ(row_text(q, 2).substr(77), "abc");
  EXPECT_EQ(q.char_at(3, 1), 'd');
  EXPECT_EQ(q.cursor_row(), 4);
}

TEST(PageText, LineEndPastRow24ScrollsRows1To24) {
  Page p;
  p.locate(25, 1);
  print(p, {"bottom"});  // row 25 stays out of the scrolled rows
  p.locate(1, 1);
  print(p, {"top"});
  p.locate(2, 1);
  print(p, {"second"});
  p.locate(24, 1);
  // The line end after row 24 scrolls rows 1 to 24 up by one. top is lost, second reaches row 1
  // and last reaches row 23, row 24 is left blank, and the cursor stays on row 24.
  print(p, {"last"});
  EXPECT_EQ(row_text(p, 1).substr(0, 6), "second");
  EXPECT_EQ(row_text(p, 23).substr(0, 4), "last");
  EXPECT_EQ(row_text(p, 24), std::string(80, ' '));
  EXPECT_EQ(row_text(p, 25).substr(0, 6), "bottom");
  EXPECT_EQ(p.cursor_row(), 24);
}

TEST(PageText, GraphicsScrollMovesPixelRowsUpOneCell) {
  Page p;
  p.set_mode(13);
  p.plot(0, 8, 5);     // text row 2
  p.plot(0, 195, 6);   // text row 25 stays
  p.locate(24, 1);
  // An empty print only ends the line, which on row 24 scrolls pixel rows up by eight: (0, 8)
  // moves to (0, 0). Pixel row 195 lies in text row 25 (pixel rows 192 to 199), so it stays.
  print(p, {""});
  EXPECT_EQ(p.pixel(0, 0), 5);
  EXPECT_EQ(p.pixel(0, 8), 0);
  EXPECT_EQ(p.pixel(0, 195), 6);
}

TEST(PageText, AGraphicsCharacterPaintsItsWholeCell) {
  Page p;
  p.set_mode(7);
  p.fill_box(0, 0, 319, 199, 4);
  p.select_color(14);
  p.locate(2, 3);
  // Row 2, column 3 is the cell at x 16, y 8. Its clear bits take colour 0 over the fill, while
  // the neighbouring pixels checked below keep fill colour 4.
  print(p, {"A"});
  for (int dy = 0; dy < 8; ++dy)
    for (int dx = 0; dx < 8; ++dx) {
      bool set = screen::kFont8x8['A'][dy] & (0x80 >> dx);
      EXPECT_EQ(p.pixel(16 + dx, 8 + dy), set ? 14 : 0) << dx << "," << dy;
    }
  EXPECT_EQ(p.pixel(15, 8), 4);
  EXPECT_EQ(p.pixel(24, 8), 4);
  EXPECT_EQ(p.pixel(16, 16), 4);
}

TEST(PageDrawing, LinesAndBoxesIncludeBothCorners) {
  Page p;
  p.set_mode(13);
  p.line(10, 10, 14, 10, 1);
  EXPECT_EQ(count_pixels(p, 1), 5);
  p.line(20, 20, 23, 23, 2);  // diagonal
  for (int i = 0; i < 4; ++i) EXPECT_EQ(p.pixel(20 + i, 20 + i), 2);
  EXPECT_EQ(count_pixels(p, 2), 4);
  p.line(30, 30, 30, 30, 3);
  EXPECT_EQ(count_pixels(p, 3), 1);
  p.box(50, 50, 53, 52, 4);  // 4 x 3 outline: 10 pixels
  EXPECT_EQ(count_pixels(p, 4), 10);
  EXPECT_EQ(p.pixel(51, 51), 0);
  // With the corners reversed, x 60 to 63 by y 60 to 62 is a 4 by 3 box, 12 pixels.
  p.fill_box(63, 62, 60, 60, 5);  // corners in either order
  EXPECT_EQ(count_pixels(p, 5), 12);
  p.line(100, 100, 103, 101, 6);  // shallow slope: one pixel per column
  EXPECT_EQ(count_pixels(p, 6), 4);
}

TEST(PageDrawing, EverythingIsClippedToThePage) {
  Page p;
  p.set_mode(1);
  p.plot(-1, 0, 3);
  p.plot(320, 199, 3);
  p.plot(0, 200, 3);
  EXPECT_EQ(count_pixels(p, 3), 0);
  // Clipped to x and y 0 to 1, this leaves 4 pixels; the line below keeps x 315 to 319, 5 pixels.
  p.fill_box(-10, -10, 1, 1, 3);
  EXPECT_EQ(count_pixels(p, 3), 4);
  p.line(315, 198, 330, 198, 2);
  EXPECT_EQ(count_pixels(p, 2), 5);
  p.box(-5, 195, 400, 250, 1);
  EXPECT_EQ(count_pixels(p, 1), 320);  // only the top edge lies on the page
}

TEST(PageDrawing, ClearFillsWithBackgroundAndHomesTheCursor) {
  Page p;
  p.set_mode(13);
  p.fill_box(0, 0, 319, 199, 7);
  p.locate(10, 10);
  // Clear fills with colour 0 and homes the cursor; in text mode it also blanks the characters.
  p.clear();
  EXPECT_EQ(count_pixels(p, 0), 320 * 200);
  EXPECT_EQ(p.cursor_row(), 1);
  EXPECT_EQ(p.cursor_col(), 1);
  Page t;
  t.locate(4, 4);
  t.print({"x"});
  t.clear();
  EXPECT_EQ(row_text(t, 4), std::string(80, ' '));
}

TEST(PagePicture, GraphicsPixelsShowDoubled) {
  Page p;
  p.set_mode(13);
  p.plot(0, 0, 40);
  p.plot(319, 199, 9);
  std::vector<std::uint8_t> rgb;
  // The picture is 640 by 400 RGB bytes, with each graphics pixel a 2 by 2 block. Colour 40 shows
  // red and 9 shows 55,55,FF, while x 637 is still pixel 318, which is black.
  p.picture(rgb);
  ASSERT_EQ(rgb.size(), 640u * 400 * 3);
  auto at = [&](int x, int y) { return Rgb{rgb[(y * 640 + x) * 3], rgb[(y * 640 + x) * 3 + 1], rgb[(y * 640 + x) * 3 + 2]}; };
  for (auto [x, y] : {std::pair{0, 0}, {1, 0}, {0, 1}, {1, 1}}) EXPECT_EQ(at(x, y), (Rgb{0xFF, 0, 0}));
  EXPECT_EQ(at(2, 0), (Rgb{0, 0, 0}));
  EXPECT_EQ(at(639, 399), (Rgb{0x55, 0x55, 0xFF}));
  EXPECT_EQ(at(637, 399), (Rgb{0, 0, 0}));
}

TEST(PagePicture, TextCellsAre8x16OrDoubledTo16x16) {
  for (bool narrow : {false, true}) {
    Page p;
    if (narrow) {
      p.set_mode(1);
      p.set_mode(0);
    }
    p.select_color(15);
    p.locate(2, 2);
    p.print({"A"});
    std::vector<std::uint8_t> rgb;
    p.picture(rgb);
    // Text pictures use the 8 by 16 font. In 80 columns a cell is 8 pixels wide; in 40 columns
    // each font column is doubled to 16. Cell row 2, column 2 starts at x cell_w, y 16.
    int cell_w = narrow ? 16 : 8, scale = narrow ? 2 : 1;
    for (int dy = 0; dy < 16; ++dy)
      for (int dx = 0; dx < cell_w; ++dx) {
        bool set = screen::kFont8x16['A'][dy] & (0x80 >> (dx / scale));
        int x = cell_w + dx, y = 16 + dy;
        // Foreground 15 shows white, so the red byte is FF where a font bit is set and 0
        // elsewhere.
        EXPECT_EQ(rgb[(y * 640 + x) * 3], set ? 0xFF : 0) << "narrow " << narrow << " at " << dx << "," << dy;
      }
  }
}

}  // namespace
