// What a key typed in the window puts in the type-ahead buffer, as a PC's
// keyboard would: a character as itself, a key without one as NUL and its
// scan code.
#pragma once
#include <string>

namespace screen::desktop {

// The buffer text of a freeglut character key (Delete, which freeglut gives as
// the character 127, is a key without a character on a PC).
std::string key_of_character(unsigned char ch);
// The buffer text of a freeglut special key; "" for the modifiers alone and
// keys a PC lacks.
std::string key_of_special(int special);

}  // namespace screen::desktop
