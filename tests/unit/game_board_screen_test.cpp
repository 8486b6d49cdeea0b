// The board screen of each adapter profile, pixel by pixel, and the
// dice-and-panel clear.
#include <gtest/gtest.h>

#include "game/board_screen.h"
#include "game/stage_display.h"
#include "game_support.h"
#include "screen/layer.h"

namespace game_test {
namespace {

struct Look {
  int vid, mode;
  int dark, grid, light, outline, frame, label, text;  // colour numbers as the page holds them
  bool hatch;
};

const Look kLooks[] = {
    {1, 1, 2, 0, 1, 3, 3, 3, 3, false},   {2, 7, 6, 0, 3, 7, 2, 15, 10, false}, {3, 13, 6, 0, 3, 7, 2, 15, 10, false},
    {4, 1, 2, 0, 1, 3, 3, 3, 3, false},   {5, 1, 0, 0, 1, 1, 1, 3, 3, true},    {6, 1, 0, 0, 1, 1, 1, 3, 3, true},
    {7, 1, 2, 0, 1, 3, 3, 3, 3, false},
};

// As in a game: the text mode of the menu first, so that the profile's mode gives a fresh page.
void draw_for(int vid) {
  screen::set_mode(0);
  game::VID = vid;
  game::set_up_adapter();
  game::draw_board_screen();
}

struct BoardScreenTest : ::testing::Test {
  ScriptedLayer s;
  void SetUp() override { start_up(s); }
};

// Offsets 1, 4, ..., 16 from a dark square's grid corner carry the hatch lines.
bool on_hatch_line(int offset) { return offset % 3 == 1; }

TEST_F(BoardScreenTest, EveryProfileDrawsItsBoardLabelsLegendAndFrames) {
  for (const Look& look : kLooks) {
    SCOPED_TRACE("profile " + std::to_string(look.vid));
    draw_for(look.vid);
    s.page([&](const screen::Page& p) {
      EXPECT_EQ(p.mode(), look.mode);
      EXPECT_EQ(p.foreground(), look.text);
      EXPECT_EQ(p.cursor_row(), 24);
      EXPECT_EQ(p.cursor_col(), 1);
    });
    EXPECT_EQ(s.pixel(98, 20), look.grid);
    EXPECT_EQ(s.pixel(99, 21), look.light);
    EXPECT_EQ(s.pixel(100, 141), look.dark);
    EXPECT_EQ(s.pixel(99, 140), look.hatch ? 1 : look.dark);

    // Every square's inside: light, dark, or the lattice on dark squares.
    for (int file = 1; file <= 8; ++file)
      for (int rank = 1; rank <= 8; ++rank) {
        int x0 = 81 + 17 * file, y0 = 156 - 17 * rank;
        bool light = (file + rank) % 2 == 1;
        std::set<std::pair<int, int>> lattice;
        for (int d = 1; d <= 16; ++d)
          for (int e = 1; e <= 16; ++e)
            if (look.hatch && !light && (on_hatch_line(d) || on_hatch_line(e))) lattice.insert({d - 1, e - 1});
        expect_area(s, x0 + 1, y0 + 1, 16, 16, lattice, 1, light ? look.light : look.dark,
                    "square " + std::string(1, char('a' + file - 1)) + std::to_string(rank));
      }
    // Grid lines and the outline one pixel outside them.
    for (int k = 0; k <= 8; ++k)
      for (int t = 20; t <= 156; ++t) {
        ASSERT_EQ(s.pixel(98 + 17 * k, t), look.grid);
        ASSERT_EQ(s.pixel(t + 78, 20 + 17 * k), look.grid);
      }
    for (int t = 97; t <= 235; ++t) {
      ASSERT_EQ(s.pixel(t, 19), look.outline);
      ASSERT_EQ(s.pixel(t, 157), look.outline);
    }
    for (int t = 19; t <= 157; ++t) {
      ASSERT_EQ(s.pixel(97, t), look.outline);
      ASSERT_EQ(s.pixel(235, t), look.outline);
    }

    for (int k = 0; k < 8; ++k) {
      EXPECT_TRUE(cell_shows(s, 21, 14 + 2 * k, 'A' + k, look.label)) << "file label " << k;
      EXPECT_TRUE(cell_shows(s, 19 - 2 * k, 12, '1' + k, look.label)) << "rank label " << k;
    }
    const std::string legend = "SPACE - next ENTER - notation ESC - exit";
    ASSERT_EQ(legend.size(), 40u);
    for (int col = 1; col <= 40; ++col) EXPECT_TRUE(cell_shows(s, 23, col, legend[col - 1], look.text)) << col;

    // Six dice frames and six panel frames, empty inside.
    std::set<std::pair<int, int>> ring16, ring18;
    for (int d = 0; d < 16; ++d) ring16.insert({{d, 0}, {d, 15}, {0, d}, {15, d}});
    for (int d = 0; d < 18; ++d) ring18.insert({{d, 0}, {d, 17}, {0, d}, {17, d}});
    for (int k = 0; k < 6; ++k) expect_area(s, 101 + 23 * k, 0, 16, 16, ring16, look.frame, 0, "dice frame");
    for (int j = 0; j < 3; ++j) {
      expect_area(s, 10, 24 + 26 * j, 18, 18, ring18, look.frame, 0, "White's panel frame");
      expect_area(s, 291, 24 + 26 * j, 18, 18, ring18, look.frame, 0, "Black's panel frame");
    }
  }
}

TEST_F(BoardScreenTest, ProfilesOfOneLookGiveIdenticalPages) {
  for (std::vector<int> same : {std::vector{1, 4, 7}, {5, 6}, {2, 3}}) {
    draw_for(same[0]);
    const auto first = pixels(s);
    for (int vid : same) {
      draw_for(vid);
      EXPECT_EQ(pixels(s), first) << "profile " << vid << " against " << same[0];
    }
  }
  draw_for(1);
  const auto plain = pixels(s);
  draw_for(5);
  EXPECT_NE(pixels(s), plain);
}

TEST_F(BoardScreenTest, ClearEmptiesDiceAndPanelsAndKeepsTheFrames) {
  draw_for(2);
  const auto fresh = pixels(s);
  game::clear_dice_and_panels();
  EXPECT_EQ(pixels(s), fresh) << "nothing to clear on a fresh board screen";

  // A queen on h8 and a rook on g7.
  game::DC1 = 8;
  game::DC2 = 8;
  game::DC3 = 2;
  game::DC4 = 7;
  game::DC5 = 7;
  game::DC6 = 5;
  game::show_stage();
  ASSERT_NE(pixels(s), fresh);
  game::clear_dice_and_panels();
  EXPECT_EQ(game::X, 138);
  EXPECT_EQ(game::Y, 78);
  // Only the two pieces on the board remain of the stage.
  auto now = pixels(s);
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 320; ++x) {
      bool on_board = x >= 97 && x <= 235 && y >= 19 && y <= 157;
      if (!on_board) {
        ASSERT_EQ(now[y * 320 + x], fresh[y * 320 + x]) << "(" << x << ", " << y << ")";
      }
    }
}

}  // namespace
}  // namespace game_test
