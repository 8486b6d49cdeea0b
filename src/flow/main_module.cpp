// The main module: the start-up once per run, then the game flow. Every game
// begins at the restart point, takes an adapter from the menu, draws the board
// screen and deals stages 1 to 4 under the keys of five key loops.
#include "flow/main_module.h"

#include <string>

#include "game/board_screen.h"
#include "game/menu.h"
#include "game/placement.h"
#include "game/stage_display.h"
#include "game/state.h"
#include "notation/notation.h"
#include "screen/layer.h"

namespace flow {

// The flow reads and sets the program-wide variables by their own names.
using namespace game;

namespace {

// A key matches only as exactly this one-character text; a NUL + scan code never does.
const std::string kSpace = " ", kEnter = "\r", kEsc = "\x1b";

void start_up() {
  screen::wait_for_window();
  screen::set_title("Quorvelandine for Chess");
  screen::request_full_screen();
  for (ROW = 1; ROW <= 8; ++ROW)
    for (COL = 1; COL <= 8; ++COL) BOARD(ROW, COL) = square_code(COL, ROW);
  Z = 26;
}

// The first menu stands in the 80-column grid at column 26; every later one
// follows a graphics mode and so stands in the 40-column grid, at column 6.
void restart_point() {
  screen::reseed(screen::tick_clock());
  empty_piece_slots();
  screen::clear_screen();
  screen::set_mode(0);
  draw_adapter_menu();
  Z = 6;
}

// Waits for "1".."7" and stores the adapter number in VID; Esc ends the program.
void menu_key_loop() {
  for (;;) {
    const std::string key = screen::poll_key();
    for (Int digit = 1; digit <= 7; ++digit)
      if (key == std::string(1, char('0' + digit))) {
        VID = digit;
        return;
      }
    if (key == kEsc) screen::end_program();
  }
}

enum class Next { Stage, Restart };

// One key loop of the board screen: ENTER makes a notation request and the loop
// goes on; SPACE moves on to the next stage unless none is left; Esc restarts.
Next key_loop(bool stage_left) {
  for (;;) {
    const std::string key = screen::poll_key();
    if (key == kSpace) {
      if (stage_left) return Next::Stage;
    } else if (key == kEnter) {
      notation::NOTATION();
    } else if (key == kEsc) {
      return Next::Restart;
    }
  }
}

// The opening key loop, stages 1 to 4 and their key loops; returns on Esc.
void play_game() {
  if (key_loop(true) == Next::Restart) return;
  place_kings();
  show_stage();
  for (int n = 2; n <= 4; ++n) {
    if (key_loop(true) == Next::Restart) return;
    clear_dice_and_panels();
    place_piece_pair(n);
    show_stage();
  }
  key_loop(false);
}

}  // namespace

void main_module() {
  start_up();
  for (;;) {
    restart_point();
    menu_key_loop();
    set_up_adapter();
    draw_board_screen();
    play_game();
  }
}

}  // namespace flow
