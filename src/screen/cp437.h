// Code page 437: the PC character set every text on the page is printed in.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace screen {

// The Unicode code point that CP437 code `code` shows (0 for code 0, which is blank).
char32_t cp437_to_unicode(std::uint8_t code);

// Converts UTF-8 text to CP437 bytes; a character without a CP437 code becomes '?'.
std::string to_cp437(std::string_view utf8);

}  // namespace screen
