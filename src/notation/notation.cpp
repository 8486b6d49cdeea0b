#include "notation/notation.h"

namespace notation {

// Empty until the notation screen is built.
void NOTATION() {}

}  // namespace notation
