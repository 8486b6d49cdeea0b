// The eight die faces: 2 x 2 pips at offsets 0, 4 and 8 from (X, Y), painted
// row by row from the top and left to right, in colour C. No frame, no background.
#include <initializer_list>
#include <utility>

#include "game/glyphs/glyphs.h"
#include "game/state.h"
#include "screen/layer.h"

namespace game {
namespace {

void pips(std::initializer_list<std::pair<int, int>> corners) {
  for (auto [dx, dy] : corners) screen::fill_box(X + dx, Y + dy, X + dx + 1, Y + dy + 1, C);
}

}  // namespace

void DICE1() { pips({{4, 4}}); }
void DICE2() { pips({{8, 0}, {0, 8}}); }
void DICE3() { pips({{8, 0}, {4, 4}, {0, 8}}); }
void DICE4() { pips({{0, 0}, {8, 0}, {0, 8}, {8, 8}}); }
void DICE5() { pips({{0, 0}, {8, 0}, {4, 4}, {0, 8}, {8, 8}}); }
void DICE6() { pips({{0, 0}, {8, 0}, {0, 4}, {8, 4}, {0, 8}, {8, 8}}); }
void DICE7() { pips({{0, 0}, {8, 0}, {0, 4}, {4, 4}, {8, 4}, {0, 8}, {8, 8}}); }
void DICE8() { pips({{0, 0}, {4, 0}, {8, 0}, {0, 4}, {8, 4}, {0, 8}, {4, 8}, {8, 8}}); }

Drawing face_of(Int value) {
  constexpr Drawing kFaces[] = {DICE1, DICE2, DICE3, DICE4, DICE5, DICE6, DICE7, DICE8};
  return value >= 1 && value <= 8 ? kFaces[value - 1] : nullptr;
}

}  // namespace game
