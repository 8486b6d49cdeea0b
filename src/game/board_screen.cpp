#include "game/board_screen.h"

#include "game/state.h"
#include "screen/layer.h"

namespace game {

void clear_dice_and_panels() {
  for (X = 0; X <= 115; X += 23) screen::fill_box(X + 103, 2, X + 114, 13, 0);
  for (Y = 0; Y <= 52; Y += 26) screen::fill_box(12, Y + 26, 25, Y + 39, 0);
  for (Y = 0; Y <= 52; Y += 26) screen::fill_box(293, Y + 26, 306, Y + 39, 0);
}

}  // namespace game
