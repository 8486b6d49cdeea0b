#include "screen/desktop/report.h"

#include <cstdarg>
#include <cstdio>

namespace screen::desktop {
namespace {

const char* name_given = "";

}  // namespace

void set_program_name(const char* name) { name_given = name; }

// Built in one buffer and written with one call, so that lines from two
// threads never run into each other.
void report(const char* format, ...) {
  char line[512];
  int length = std::snprintf(line, sizeof line, "%s: ", name_given);
  std::va_list args;
  va_start(args, format);
  if (length >= 0 && length < int(sizeof line)) std::vsnprintf(line + length, sizeof line - length, format, args);
  va_end(args);
  std::fprintf(stderr, "%s\n", line);
}

}  // namespace screen::desktop
