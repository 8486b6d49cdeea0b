// The adapter profiles, the board screen drawn once per game, and the
// dice-and-panel clear that stages 2 to 4 and every notation request begin with.
#pragma once

namespace game {

// Empties the six die-face boxes and the six panel cells in colour 0; the frames stay.
void clear_dice_and_panels();

}  // namespace game
