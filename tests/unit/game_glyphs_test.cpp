// The piece glyphs and die faces against their patterns, painted over a
// coloured page so that anything drawn behind a pattern would show.
#include <gtest/gtest.h>

#include "game/glyphs/glyphs.h"
#include "game_support.h"
#include "screen/layer.h"

namespace game_test {
namespace {

constexpr int kUnder = 5;  // the page's colour before a routine paints

struct GlyphsTest : ::testing::Test {
  ScriptedLayer s;
  void SetUp() override {
    game::reset_state();
    screen::set_mode(7);
    screen::fill_box(0, 0, 319, 199, kUnder);
  }
  // Paints at (x, y) in `colour` and checks that the drawing state is left alone.
  void paint(game::Drawing routine, int x, int y, int colour) {
    ASSERT_NE(routine, nullptr);
    game::X = x;
    game::Y = y;
    game::C = colour;
    routine();
    EXPECT_EQ(game::X, x);
    EXPECT_EQ(game::Y, y);
    EXPECT_EQ(game::C, colour);
  }
  // Exactly `shape` at (x, y) changed to `colour`; nothing else on the page changed.
  void expect_only(int x, int y, const std::set<std::pair<int, int>>& shape, int colour, const std::string& what) {
    std::set<std::pair<int, int>> on_page;
    for (auto [dx, dy] : shape) on_page.insert({x + dx, y + dy});
    expect_area(s, 0, 0, 320, 200, on_page, colour, kUnder, what);
  }
};

TEST_F(GlyphsTest, EachGlyphPaintsExactlyItsSilhouette) {
  for (int type = 1; type <= 6; ++type) {
    SetUp();
    const Silhouette& want = silhouette_of(type);
    auto shape = covered(want);
    ASSERT_EQ(int(shape.size()), want.pixels) << want.name << ": the expected table itself";
    for (auto [dx, dy] : shape) ASSERT_TRUE(dx >= 0 && dx <= 13 && dy >= 0 && dy <= 13);
    paint(game::glyph_of(type), 37, 51, 12);
    expect_only(37, 51, shape, 12, want.name);
    // Painting over in colour 0 turns exactly the same pixels to 0.
    paint(game::glyph_of(type), 37, 51, 0);
    expect_only(37, 51, shape, 0, std::string(want.name) + " erased");
  }
}

TEST_F(GlyphsTest, EachDieFacePaintsExactlyItsPips) {
  for (int v = 1; v <= 8; ++v) {
    SetUp();
    auto shape = pips(v);
    ASSERT_EQ(int(shape.size()), 4 * v);
    paint(game::face_of(v), 104, 3, 10);
    expect_only(104, 3, shape, 10, "DICE" + std::to_string(v));
  }
}

TEST_F(GlyphsTest, GlyphsReachingPastThePageEdgeAreClipped) {
  // The host throws on any run-time error, so reaching here means none was raised.
  paint(game::ROOK, 310, 190, 12);
  std::set<std::pair<int, int>> inside;
  for (auto [dx, dy] : covered(silhouette_of(game::kRook)))
    if (310 + dx < 320 && 190 + dy < 200) inside.insert({dx, dy});
  expect_only(310, 190, inside, 12, "ROOK at the corner");
  EXPECT_TRUE(s.host.questions.empty());
}

}  // namespace
}  // namespace game_test
