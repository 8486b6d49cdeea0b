// The stage display: the dice row, the two roll read-out panels and the stage's
// two new pieces, all drawn from the dice DC1..DC6.
#pragma once

namespace game {

// Adds the stage's picture to the board screen; erases nothing.
void show_stage();

}  // namespace game
