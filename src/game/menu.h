// The adapter menu: the text-mode picture from which the user picks one of the
// seven adapter profiles.
#pragma once

namespace game {

// Draws the title box (rows 2 to 4, colour 15) and the selection box (rows 5
// to 23, colour 7) with their left edge at text column Z.
void draw_adapter_menu();

}  // namespace game
