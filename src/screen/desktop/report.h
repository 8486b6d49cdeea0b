// The program's lines on stderr: each one starts with the program's name.
#pragma once

namespace screen::desktop {

// Names the program in every line report() writes (the name given to run()).
void set_program_name(const char* name);
// Writes "<name>: " and the printf-style text as one line on stderr.
[[gnu::format(printf, 1, 2)]] void report(const char* format, ...);

}  // namespace screen::desktop
