// The adapter profiles, the board screen drawn once per game, and the
// dice-and-panel clear that stages 2 to 4 and every notation request begin with.
#pragma once

namespace game {

// Switches to the screen mode of profile VID and sets C1..C4 and the board origin X, Y.
void set_up_adapter();

// Draws the board, the coordinate labels, the key legend, the dice frames and the
// panel frames on the page that set_up_adapter() has just made. Leaves C at the
// frame colour and, in profiles 2 and 3, the text colour at 10.
void draw_board_screen();

// Empties the six die-face boxes and the six panel cells in colour 0; the frames stay.
void clear_dice_and_panels();

}  // namespace game
