// Checks a full-screen screenshot of the board screen against the headless
// page, exactly: every page pixel must show as a 4 x 4 block of the colour the
// page gives it.
//
//   screen_check PROFILE SHOT.ppm [--stage N] [--text ROW COL TEXT]...
//
// The caller says what the board screen holds besides the board: each --text is
// a print of the notation requests so far on text rows 1 and 2 (which paint over
// the dice frames), in the order printed, and --stage N says that stage N was
// the last one shown. What stands on the squares, in the dice row and in the
// panels is read from the shot: each is the one candidate whose drawing on the
// headless page gives the shot's pixels there. The page so composed must equal
// the whole shot, and the stage's dice, panels and new pieces must agree.
//
// Prints "placement FEN" and, with --stage, "white T SQ" and "black t SQ" (the
// stage's new pieces, e.g. "white R e1"); exit status 0 when everything agrees,
// else 1 and the reason.
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "game/board_screen.h"
#include "game/glyphs/glyphs.h"
#include "game/state.h"
#include "headless/scripted_host.h"
#include "ppm.h"
#include "screen/layer.h"

namespace {

constexpr int kScale = 4;  // a 320 x 200 page pixel on the 1280 x 800 screen
constexpr int kWhite = 15, kBlack = 0, kFaceColour = 10;

struct Box {
  int x1, y1, x2, y2;  // both corners included
};

struct Print {
  int row, col;
  std::string text;
};

struct Failed {
  std::string reason;
};

void draw_at(int x, int y, int colour, game::Drawing drawing) {
  game::X = x;
  game::Y = y;
  game::C = colour;
  drawing();
}

void print_at(int row, int col, const std::string& text) {
  screen::locate(row, col);
  screen::print(text);
}

std::string square_name(int file, int rank) { return {char('a' + file - 1), char('0' + rank)}; }

class Reader {
 public:
  Reader(headless::ScriptedLayer& s, const ppm::Picture& shot) : s_(s), shot_(shot) {}

  // Draws over the page the one candidate 0..count-1 that makes `box` look as on
  // the shot and returns it; fails naming `what` when none or several do.
  int read(Box box, int count, const std::function<void(int)>& draw, const std::string& what) {
    const screen::Page base = s_.page([](const screen::Page& p) { return p; });
    std::vector<int> found;
    for (int i = 0; i < count; ++i) {
      restore(base);
      draw(i);
      if (matches(box)) found.push_back(i);
    }
    restore(base);
    if (found.size() != 1)
      throw Failed{what + (found.empty() ? " shows none of its candidates" : " is ambiguous")};
    draw(found[0]);
    return found[0];
  }

  // The whole shot against the page's picture at twice its size.
  void compare_all() const {
    std::vector<std::uint8_t> picture;
    s_.page([&](const screen::Page& p) { p.picture(picture); });
    int wrong = 0, first = -1;
    for (int y = 0; y < shot_.height; ++y)
      for (int x = 0; x < shot_.width; ++x) {
        const std::uint8_t* want = &picture[((y / 2) * screen::kPictureWidth + x / 2) * 3];
        const std::uint8_t* got = &shot_.rgb[(std::size_t(y) * shot_.width + x) * 3];
        if (want[0] != got[0] || want[1] != got[1] || want[2] != got[2]) {
          if (wrong++ == 0) first = y * shot_.width + x;
        }
      }
    if (wrong > 0)
      throw Failed{std::to_string(wrong) + " screen pixels differ from the page, the first in page pixel (" +
                   std::to_string(first % shot_.width / kScale) + ", " +
                   std::to_string(first / shot_.width / kScale) + ")"};
  }

 private:
  void restore(const screen::Page& base) {
    s_.layer.change_page([&](screen::Page& p) { p = base; });
  }
  screen::Rgb shot_pixel(int x, int y) const {
    const std::uint8_t* p = &shot_.rgb[(std::size_t(y) * kScale * shot_.width + x * kScale) * 3];
    return {p[0], p[1], p[2]};
  }
  bool matches(Box b) const {
    return s_.page([&](const screen::Page& p) {
      for (int y = b.y1; y <= b.y2; ++y)
        for (int x = b.x1; x <= b.x2; ++x)
          if (!(p.shown_color(p.pixel(x, y)) == shot_pixel(x, y))) return false;
      return true;
    });
  }

  headless::ScriptedLayer& s_;
  const ppm::Picture& shot_;
};

// The placement text of `board` (indexed [file][rank], 1..8; 0 for an empty square).
std::string placement(const char board[9][9]) {
  std::string text;
  for (int rank = 8; rank >= 1; --rank) {
    int empty = 0;
    for (int file = 1; file <= 8; ++file) {
      if (!board[file][rank]) {
        ++empty;
        continue;
      }
      if (empty) text += char('0' + empty);
      empty = 0;
      text += board[file][rank];
    }
    if (empty) text += char('0' + empty);
    if (rank > 1) text += '/';
  }
  return text;
}

struct Side {
  const char* name;
  int panel_x, text_col;  // left pixel of the panel cells, text column of the letter and digit
  int colour;             // of the side's pieces on the board
  game::Side which;
};
constexpr Side kSides[2] = {{"white", 12, 3, kWhite, game::Side::White}, {"black", 293, 38, kBlack, game::Side::Black}};

// Reads one side's panel (glyph, letter, digit) and checks it against the side's
// three dice and its new piece on `board`. Returns the output line.
std::string read_side(Reader& reader, const Side& side, const int dice[3], int stage, const char board[9][9]) {
  const int x = side.panel_x;
  const std::string panel = std::string(side.name) + "'s panel ";
  int type = 1 + reader.read({x, 26, x + 13, 39}, 6, [&](int i) { draw_at(x, 26, kFaceColour, game::glyph_of(i + 1)); },
                             panel + "glyph");
  int file = 1 + reader.read({x, 52, x + 13, 65}, 8,
                             [&](int i) { print_at(8, side.text_col, std::string(1, char('A' + i))); },
                             panel + "letter");
  int rank = 1 + reader.read({x, 78, x + 13, 91}, 8,
                             [&](int i) { print_at(11, side.text_col, std::string(1, char('1' + i))); },
                             panel + "digit");
  const std::string square = square_name(file, rank);
  if (dice[0] != file || dice[1] != rank || dice[2] != type)
    throw Failed{std::string(side.name) + "'s dice show " + std::to_string(dice[0]) + " " +
                 std::to_string(dice[1]) + " " + std::to_string(dice[2]) + ", the panel " + square + " and type " +
                 std::to_string(type)};
  if (stage == 1 ? type != game::kKing : type == game::kKing)
    throw Failed{std::string(side.name) + "'s type " + std::to_string(type) + " in stage " + std::to_string(stage)};
  const char letter = game::piece_letter(game::PieceType(type), side.which);
  if (board[file][rank] != letter)
    throw Failed{std::string(side.name) + "'s new piece is not on " + square};
  return std::string(side.name) + " " + letter + " " + square;
}

std::vector<std::string> check(int profile, const ppm::Picture& shot, int stage, const std::vector<Print>& prints) {
  if (shot.width != 320 * kScale || shot.height != 200 * kScale) throw Failed{"the shot is not full screen"};
  headless::ScriptedLayer s;
  game::reset_state();
  game::VID = game::Int(profile);
  game::set_up_adapter();
  game::draw_board_screen();
  // Text rows 1 and 2 are the dice row's band: a notation request paints all of it.
  if (!prints.empty()) screen::fill_box(0, 0, 319, 15, 0);
  for (const Print& p : prints) print_at(p.row, p.col, p.text);
  if (stage >= 2) {  // the stage's clear: die-face boxes and panel cells
    for (int k = 0; k < 6; ++k) screen::fill_box(103 + 23 * k, 2, 114 + 23 * k, 13, 0);
    for (int j = 0; j < 3; ++j) {
      screen::fill_box(12, 26 + 26 * j, 25, 39 + 26 * j, 0);
      screen::fill_box(293, 26 + 26 * j, 306, 39 + 26 * j, 0);
    }
  }

  Reader reader(s, shot);
  char board[9][9] = {};
  for (int rank = 1; rank <= 8; ++rank)
    for (int file = 1; file <= 8; ++file) {
      const int x = 17 * file + 81, y = 156 - 17 * rank;  // the square's grid corner
      // 0: empty; 1..6 White's types, 7..12 Black's.
      int found = reader.read({x + 1, y + 1, x + 16, y + 16}, 13, [&](int i) {
        if (i > 0) draw_at(17 * file + 83, 158 - 17 * rank, i <= 6 ? kWhite : kBlack, game::glyph_of((i - 1) % 6 + 1));
      }, "square " + square_name(file, rank));
      if (found > 0)
        board[file][rank] =
            game::piece_letter(game::PieceType((found - 1) % 6 + 1), found <= 6 ? game::Side::White : game::Side::Black);
    }
  std::vector<std::string> lines = {"placement " + placement(board)};
  if (stage > 0) {
    int dice[6];
    for (int k = 0; k < 6; ++k)
      dice[k] = 1 + reader.read({103 + 23 * k, 2, 114 + 23 * k, 13}, 8,
                                [&](int i) { draw_at(104 + 23 * k, 3, kFaceColour, game::face_of(i + 1)); },
                                "die " + std::to_string(k + 1));
    for (int side = 0; side < 2; ++side) lines.push_back(read_side(reader, kSides[side], dice + 3 * side, stage, board));
  }
  reader.compare_all();
  return lines;
}

}  // namespace

int main(int argc, char** argv) {
  int stage = 0;
  std::vector<Print> prints;
  bool usage = argc < 3;
  for (int i = 3; i < argc && !usage; ++i) {
    std::string option = argv[i];
    if (option == "--stage" && i + 1 < argc) {
      stage = std::atoi(argv[++i]);
      usage = stage < 1 || stage > 4;
    } else if (option == "--text" && i + 3 < argc) {
      prints.push_back({std::atoi(argv[i + 1]), std::atoi(argv[i + 2]), argv[i + 3]});
      i += 3;
    } else {
      usage = true;
    }
  }
  const int profile = usage ? 0 : std::atoi(argv[1]);
  if (usage || profile < 1 || profile > 7) {
    std::fprintf(stderr, "usage: screen_check PROFILE SHOT.ppm [--stage N] [--text ROW COL TEXT]...\n");
    return 2;
  }
  ppm::Picture shot;
  if (!ppm::read_ppm(argv[2], shot)) {
    std::printf("cannot read %s\n", argv[2]);
    return 1;
  }
  try {
    for (const std::string& line : check(profile, shot, stage, prints)) std::printf("%s\n", line.c_str());
    return 0;
  } catch (const Failed& failed) {
    std::printf("%s\n", failed.reason.c_str());
    return 1;
  } catch (const std::exception& error) {  // a --text outside the grid, say
    std::fprintf(stderr, "screen_check: %s\n", error.what());
    return 2;
  }
}
