// The notation request made by ENTER in the key loops of the board screen.
#pragma once

namespace notation {

void NOTATION();

}  // namespace notation
