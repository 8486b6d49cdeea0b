// The two CP437 fonts, generated at build time by tools/fontgen.
#pragma once

namespace screen {

// One byte per glyph row, most significant bit leftmost.
extern const unsigned char kFont8x8[256][8];    // graphics modes
extern const unsigned char kFont8x16[256][16];  // text mode

}  // namespace screen
