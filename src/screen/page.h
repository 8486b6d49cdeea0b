// The emulated PC screen page: screen modes, text grid and cursor, drawing, and the
// picture the window shows. It holds no X11 or GL and knows nothing of threads;
// the layer (layer.h) guards it and turns refused requests into run-time errors.
#pragma once
#include <cstdint>
#include <string_view>
#include <vector>

#include "screen/palette.h"

namespace screen {

inline constexpr int kPictureWidth = 640;
inline constexpr int kPictureHeight = 400;
inline constexpr int kGraphicsWidth = 320;
inline constexpr int kGraphicsHeight = 200;
inline constexpr int kTextRows = 25;
inline constexpr int kScrollRows = 24;  // a line end past this row scrolls rows 1..24

class Page {
 public:
  Page();  // mode 0 with the 80 x 25 grid, as before the program's first step

  static bool is_mode(int mode) { return mode == 0 || mode == 1 || mode == 7 || mode == 13; }
  bool graphics() const { return mode_ != 0; }
  int mode() const { return mode_; }
  int columns() const { return columns_; }
  int foreground() const { return foreground_; }
  int cursor_row() const { return row_; }
  int cursor_col() const { return col_; }

  // Switches to `mode` (is_mode() must hold) with a fresh page; the mode in force changes nothing.
  void set_mode(int mode);
  // Foreground colour for later prints, reduced to the mode's depth.
  void select_color(int n);
  // Moves the text cursor; false (and no change) when (row, col) lies outside the grid.
  bool locate(int row, int col);
  // Prints the pieces one after another, then ends the line. Each piece that does not
  // fit the rest of its row starts on the next; a longer one wraps by character.
  void print(const std::vector<std::string_view>& pieces);
  // Fills the page with background 0 and puts the cursor home.
  void clear();

  // Drawing in the graphics modes, both corners included, clipped to the page.
  void line(int x1, int y1, int x2, int y2, int colour);
  void box(int x1, int y1, int x2, int y2, int colour);
  void fill_box(int x1, int y1, int x2, int y2, int colour);
  void plot(int x, int y, int colour);

  // Colour number at (x, y) of a graphics page, -1 outside it.
  int pixel(int x, int y) const;
  // CP437 code and colour of a text-mode cell (row, col counted from 1).
  unsigned char char_at(int row, int col) const;
  int color_at(int row, int col) const;
  // The RGB colour that colour number n shows as in the current mode.
  Rgb shown_color(int n) const;
  // The page as 640 x 400 RGB bytes, row by row.
  void picture(std::vector<std::uint8_t>& rgb) const;

 private:
  struct Cell {
    unsigned char ch = ' ';
    std::uint8_t fg = 7;
  };
  int mask(int colour) const;
  void put_char(unsigned char ch);
  void line_end();
  void scroll();
  void paint_cell(int row, int col, unsigned char ch);

  int mode_ = 0;
  int columns_ = 80;
  int foreground_ = 7;
  int row_ = 1, col_ = 1;
  bool pending_ = false;
  std::vector<Cell> cells_;            // text mode
  std::vector<std::uint8_t> pixels_;   // graphics modes, 320 x 200 colour numbers
};

}  // namespace screen
