// The stage display: die faces, panel glyphs, panel letters and digits, and the
// two new pieces on their squares, all from the same dice.
#include <gtest/gtest.h>

#include <map>

#include "game/board_screen.h"
#include "game/stage_display.h"
#include "game_support.h"
#include "screen/layer.h"

namespace game_test {
namespace {

struct Shown {
  int vid;
  int face, white, black, text;  // colours as the page holds them
  int dark, light;               // square colours
};

struct Dice6 {
  int wf, wr, wt, bf, br, bt;
};

void deal_display(const Shown& look, const Dice6& d) {
  screen::set_mode(0);
  game::VID = look.vid;
  game::set_up_adapter();
  game::draw_board_screen();
  game::DC1 = d.wf;
  game::DC2 = d.wr;
  game::DC3 = d.wt;
  game::DC4 = d.bf;
  game::DC5 = d.br;
  game::DC6 = d.bt;
  game::show_stage();
}

// The two new pieces on their squares, White's drawn first: where both stand on
// one square (only after the retry cap), Black's silhouette shows over White's.
void expect_pieces(const ScriptedLayer& s, const Shown& look, const Dice6& d) {
  std::map<std::pair<int, int>, int> want;  // page pixel to colour, on the pieces' squares
  for (auto [file, rank] : {std::pair(d.wf, d.wr), std::pair(d.bf, d.br)})
    for (int dy = 0; dy < 14; ++dy)
      for (int dx = 0; dx < 14; ++dx)
        want[{17 * file + 83 + dx, 158 - 17 * rank + dy}] = (file + rank) % 2 ? look.light : look.dark;
  for (auto [dx, dy] : covered(silhouette_of(d.wt))) want[{17 * d.wf + 83 + dx, 158 - 17 * d.wr + dy}] = look.white;
  for (auto [dx, dy] : covered(silhouette_of(d.bt))) want[{17 * d.bf + 83 + dx, 158 - 17 * d.br + dy}] = look.black;
  int wrong = 0;
  for (auto [at, colour] : want)
    if (s.pixel(at.first, at.second) != colour && ++wrong <= 3)
      ADD_FAILURE() << "piece pixel (" << at.first << ", " << at.second << ") is " << s.pixel(at.first, at.second)
                    << ", expected " << colour;
  EXPECT_EQ(wrong, 0);
}

TEST(StageDisplay, DiceFacesPanelsAndPiecesAgree) {
  const Shown looks[] = {{2, 10, 15, 0, 10, 6, 3}, {1, 2, 3, 0, 3, 2, 1}};
  // The last two share a square, as only the retry cap leaves them: a rook under
  // a bishop, two kings.
  const Dice6 deals[] = {{5, 1, 5, 8, 8, 4}, {1, 7, 6, 3, 2, 2}, {8, 1, 1, 1, 8, 1},
                         {1, 1, 3, 8, 8, 5}, {4, 5, 5, 4, 5, 3}, {2, 2, 1, 2, 2, 1}};
  for (const Shown& look : looks)
    for (const Dice6& d : deals) {
      SCOPED_TRACE("profile " + std::to_string(look.vid) + ", dice " + std::to_string(d.wf) + std::to_string(d.wr) +
                   std::to_string(d.wt) + std::to_string(d.bf) + std::to_string(d.br) + std::to_string(d.bt));
      ScriptedLayer s;
      start_up(s);
      deal_display(look, d);
      const int values[] = {d.wf, d.wr, d.wt, d.bf, d.br, d.bt};
      for (int n = 0; n < 6; ++n) expect_area(s, 104 + 23 * n, 3, 10, 10, pips(values[n]), look.face, 0, "die face");
      expect_area(s, 12, 26, 14, 14, covered(silhouette_of(d.wt)), look.face, 0, "White's panel glyph");
      expect_area(s, 293, 26, 14, 14, covered(silhouette_of(d.bt)), look.face, 0, "Black's panel glyph");
      EXPECT_TRUE(cell_shows(s, 8, 3, 'A' + d.wf - 1, look.text));
      EXPECT_TRUE(cell_shows(s, 11, 3, '0' + d.wr, look.text));
      EXPECT_TRUE(cell_shows(s, 8, 38, 'A' + d.bf - 1, look.text));
      EXPECT_TRUE(cell_shows(s, 11, 38, '0' + d.br, look.text));
      expect_pieces(s, look, d);
    }
}

TEST(StageDisplay, ValuesWithoutAPictureDrawNothing) {
  ScriptedLayer s;
  start_up(s);
  deal_display({2, 10, 15, 0, 10, 6, 3}, {5, 1, 5, 8, 8, 4});
  game::clear_dice_and_panels();
  const auto before = pixels(s);
  for (int bad : {0, 9, -1}) {
    game::DC1 = game::DC2 = game::DC3 = game::DC4 = game::DC5 = game::DC6 = bad;
    game::show_stage();
    EXPECT_EQ(pixels(s), before) << bad;
  }
}

}  // namespace
}  // namespace game_test
