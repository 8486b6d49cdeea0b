#include "notation/notation.h"

#include <string>

#include "game/board_screen.h"
#include "game/state.h"
#include "notation/placement_text.h"
#include "notation/viewer.h"
#include "screen/layer.h"

namespace notation {
namespace {

// Polls until a key comes. Whatever it is (ENTER, SPACE, Esc, a key with a
// scan code), it only ends the wait.
void wait_for_any_key() {
  while (screen::poll_key().empty()) {
  }
}

}  // namespace

// The two prompt lines and the placement text stand on text rows 1 and 2, over
// the dice row; nothing is restored afterwards, and the colour in force is kept.
void NOTATION() {
  game::clear_dice_and_panels();
  build_placement_text();

  screen::locate(1, 10);
  screen::print("Press any key to display");
  screen::locate(2, 8);
  screen::print("the Forsyth-Edwards notation");
  wait_for_any_key();

  const std::string blank(28, ' ');
  screen::locate(1, 8);
  screen::print(blank);
  screen::locate(2, 8);
  screen::print(blank);
  screen::locate(2, 8);
  screen::print(game::FEN);
  wait_for_any_key();

  screen::set_clipboard(game::FEN);
  // The opener's exit status is not looked at: a missing or failing opener
  // leaves the text on screen and on the clipboard, and the request ends normally.
  for (const std::string& command : viewer_commands(screen::platform_tag(), viewer_address(game::FEN)))
    screen::run_shell(command);
}

}  // namespace notation
