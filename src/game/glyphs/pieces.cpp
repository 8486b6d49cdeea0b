// The six piece glyphs: filled boxes (and a few single pixels) offset from
// (X, Y), painted in the order listed, all in colour C.
#include <initializer_list>

#include "game/glyphs/glyphs.h"
#include "game/state.h"
#include "screen/layer.h"

namespace game {
namespace {

struct Box {
  int dx1, dy1, dx2, dy2;
};
struct Dot {
  int dx, dy;
};

void paint(std::initializer_list<Box> boxes, std::initializer_list<Dot> dots = {}) {
  for (const Box& b : boxes) screen::fill_box(X + b.dx1, Y + b.dy1, X + b.dx2, Y + b.dy2, C);
  for (const Dot& d : dots) screen::plot(X + d.dx, Y + d.dy, C);
}

// Every glyph stands on the same foot and step, painted first.
void pedestal() { paint({{0, 12, 13, 13}, {2, 10, 11, 11}}); }

}  // namespace

void KING() {
  pedestal();
  paint({{4, 6, 9, 9}, {2, 4, 11, 5}, {0, 3, 13, 3}, {0, 2, 2, 2}, {4, 2, 9, 2}, {11, 2, 13, 2},
         {0, 1, 1, 1}, {5, 1, 8, 1}, {12, 1, 13, 1}, {6, 0, 7, 0}},
        {{0, 0}, {13, 0}});
}

void QUEEN() {
  pedestal();
  paint({{4, 8, 9, 9}, {5, 6, 8, 7}, {4, 5, 9, 5}, {3, 4, 10, 4}, {2, 3, 11, 3}, {1, 2, 12, 2},
         {0, 1, 13, 1}, {6, 0, 7, 0}},
        {{0, 0}, {3, 0}, {10, 0}, {13, 0}});
}

void BISHOP() {
  pedestal();
  paint({{4, 2, 9, 7}, {5, 1, 8, 9}, {6, 0, 7, 0}});
}

void KNIGHT() {
  pedestal();
  paint({{4, 9, 9, 9}, {5, 8, 10, 8}, {6, 7, 11, 7}, {7, 6, 12, 6}, {8, 4, 13, 5}, {1, 3, 12, 3},
         {2, 2, 11, 2}, {3, 1, 10, 1}, {4, 0, 9, 0}});
}

void ROOK() {
  pedestal();
  paint({{4, 8, 9, 9}, {2, 6, 11, 7}, {0, 4, 13, 5}, {0, 0, 1, 3}, {4, 0, 5, 3}, {8, 0, 9, 3}, {12, 0, 13, 3}});
}

void PAWN() {
  pedestal();
  paint({{5, 8, 8, 9}, {4, 7, 9, 7}, {3, 6, 10, 6}, {2, 4, 11, 5}, {3, 3, 10, 3}, {4, 2, 9, 2},
         {5, 1, 8, 1}, {6, 0, 7, 0}});
}

Drawing glyph_of(Int type) {
  constexpr Drawing kGlyphs[] = {KING, QUEEN, BISHOP, KNIGHT, ROOK, PAWN};  // kKing to kPawn
  return names_piece(type) ? kGlyphs[type - kKing] : nullptr;
}

}  // namespace game
