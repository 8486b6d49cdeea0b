// The placement text: the piece-placement field of Forsyth-Edwards notation for
// the pieces recorded in the eight piece slots.
#pragma once

namespace notation {

// Builds the placement text from the piece slots into FEN: ranks 8 to 1 joined
// by "/", each from file a to h. Uses ROW, COL, INDEX and COUNT as scratch.
void build_placement_text();

}  // namespace notation
