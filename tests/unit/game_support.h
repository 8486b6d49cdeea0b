// Helpers for the game's unit tests: scripted dice, running the main module
// until its key script ends, and the expected glyph and die-face patterns,
// written down independently of the drawing code.
#pragma once
#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "flow/main_module.h"
#include "game/state.h"
#include "headless/scripted_host.h"
#include "headless/scripted_run.h"
#include "screen/font.h"

namespace game_test {

using headless::ProgramEnded;
using headless::ScriptedLayer;
using headless::ScriptEnded;
using headless::run_main_module;

// Random numbers that give the wanted die values; running out is a test failure.
class Dice {
 public:
  // r for a file or rank die of value v (1..8): 8r + 1 = v + 0.5.
  static double file_or_rank(int v) { return (v - 0.5) / 8.0; }
  // r for a type die of value t (2..6): 5r + 2 = t + 0.5.
  static double type(int t) { return (t - 1.5) / 5.0; }

  Dice& square(int file, int rank) {
    values_.push_back(file_or_rank(file));
    values_.push_back(file_or_rank(rank));
    return *this;
  }
  Dice& piece_type(int t) {
    values_.push_back(type(t));
    return *this;
  }
  // Appends `times` copies of a square.
  Dice& repeat(int times, int file, int rank) {
    for (int i = 0; i < times; ++i) square(file, rank);
    return *this;
  }
  std::size_t left() const { return values_.size(); }
  void clear() { values_.clear(); }

  std::function<double()> source() {
    return [this] {
      if (values_.empty()) throw std::logic_error("the dice script ran out");
      double r = values_.front();
      values_.pop_front();
      return r;
    };
  }

 private:
  std::deque<double> values_;
};

// Start-up and the first menu, so that BOARD is filled; ends in the menu key loop.
inline void start_up(ScriptedLayer&) {
  game::reset_state();
  ASSERT_EQ(run_main_module(), -1);
}

// Every pixel of the 320 x 200 page, row by row.
inline std::vector<int> pixels(const ScriptedLayer& s) {
  std::vector<int> out;
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 320; ++x) out.push_back(s.pixel(x, y));
  return out;
}

// Whether graphics text cell (row, col) shows `ch` in `colour` on background 0.
inline bool cell_shows(const ScriptedLayer& s, int row, int col, unsigned char ch, int colour) {
  for (int dy = 0; dy < 8; ++dy)
    for (int dx = 0; dx < 8; ++dx) {
      bool set = screen::kFont8x8[ch][dy] & (0x80 >> dx);
      if (s.pixel(8 * (col - 1) + dx, 8 * (row - 1) + dy) != (set ? colour : 0)) return false;
    }
  return true;
}

// The piece silhouettes as the columns covered in each row ("0, 6-7, 13").
struct Silhouette {
  const char* name;
  int pixels;
  std::vector<const char*> rows;  // rows 0 to 9; rows 10 to 13 are the shared pedestal
};

inline const std::vector<Silhouette>& silhouettes() {
  static const std::vector<Silhouette> table = {
      {"KING", 130, {"0, 6-7, 13", "0-1, 5-8, 12-13", "0-2, 4-9, 11-13", "0-13", "2-11", "2-11", "4-9", "4-9", "4-9", "4-9"}},
      {"QUEEN", 124, {"0, 3, 6-7, 10, 13", "0-13", "1-12", "2-11", "3-10", "4-9", "5-8", "5-8", "4-9", "4-9"}},
      {"BISHOP", 98, {"6-7", "5-8", "4-9", "4-9", "4-9", "4-9", "4-9", "4-9", "5-8", "5-8"}},
      {"KNIGHT", 120, {"4-9", "3-10", "2-11", "1-12", "8-13", "8-13", "7-12", "6-11", "5-10", "4-9"}},
      {"ROOK", 140, {"0-1, 4-5, 8-9, 12-13", "0-1, 4-5, 8-9, 12-13", "0-1, 4-5, 8-9, 12-13", "0-1, 4-5, 8-9, 12-13",
                     "0-13", "0-13", "2-11", "2-11", "4-9", "4-9"}},
      {"PAWN", 110, {"6-7", "5-8", "4-9", "3-10", "2-11", "2-11", "3-10", "4-9", "5-8", "5-8"}},
  };
  return table;
}

// The (dx, dy) offsets that silhouette `s` covers.
inline std::set<std::pair<int, int>> covered(const Silhouette& s) {
  std::vector<std::string> rows(s.rows.begin(), s.rows.end());
  rows.insert(rows.end(), {"2-11", "2-11", "0-13", "0-13"});
  std::set<std::pair<int, int>> out;
  for (int dy = 0; dy < int(rows.size()); ++dy) {
    std::stringstream ranges(rows[dy]);
    std::string range;
    while (std::getline(ranges, range, ',')) {
      int from = 0, to = 0;
      char dash = 0;
      std::stringstream r(range);
      r >> from;
      if (!(r >> dash >> to)) to = from;
      for (int dx = from; dx <= to; ++dx) out.insert({dx, dy});
    }
  }
  return out;
}

// Piece type code 1..6 to its silhouette.
inline const Silhouette& silhouette_of(int type) { return silhouettes().at(type - 1); }

// Die faces as 3 x 3 pip grids, top row first.
inline const std::vector<const char*>& die_faces() {
  static const std::vector<const char*> faces = {
      "... .o. ...", "..o ... o..", "..o .o. o..", "o.o ... o.o",
      "o.o .o. o.o", "o.o o.o o.o", "o.o ooo o.o", "ooo o.o ooo",
  };
  return faces;
}

// The pixel offsets that die face v (1..8) covers: a 2 x 2 pip at (4c, 4r).
inline std::set<std::pair<int, int>> pips(int v) {
  std::set<std::pair<int, int>> out;
  const std::string face = die_faces().at(v - 1);
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c)
      if (face[4 * r + c] == 'o')
        for (int d = 0; d < 4; ++d) out.insert({4 * c + d % 2, 4 * r + d / 2});
  return out;
}

// Checks the w x h area at (x, y): `colour` on `shape`, `rest` elsewhere.
inline void expect_area(const ScriptedLayer& s, int x, int y, int w, int h, const std::set<std::pair<int, int>>& shape,
                        int colour, int rest, const std::string& what) {
  int wrong = 0;
  for (int dy = 0; dy < h; ++dy)
    for (int dx = 0; dx < w; ++dx) {
      int want = shape.count({dx, dy}) ? colour : rest;
      if (s.pixel(x + dx, y + dy) != want && ++wrong <= 3)
        ADD_FAILURE() << what << ": pixel (" << x + dx << ", " << y + dy << ") is " << s.pixel(x + dx, y + dy)
                      << ", expected " << want;
    }
  EXPECT_EQ(wrong, 0) << what;
}

}  // namespace game_test
