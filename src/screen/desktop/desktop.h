// Starting the program on the desktop: the window on the process main thread,
// the program's own logic on a program thread of its own.
#pragma once
#include <chrono>

#include "screen/desktop/desktop_host.h"

namespace screen::desktop {

// Installs a layer behind the desktop host, starts `program` on the program
// thread and runs the window on the calling thread until the process ends
// (`program` ending counts as program end with status 0). `name` heads the
// program's messages on stderr. When no X display can be reached, or no window
// opened, the process ends with status 1 after one line on stderr.
// `full_screen_limit` bounds each wait of a shell command for the window to
// leave or re-enter full screen (the test program makes it long, so that a
// wait that runs into it shows).
[[noreturn]] void run(const char* name, void (*program)(),
                      std::chrono::milliseconds full_screen_limit = DesktopHost::kFullScreenLimit);

}  // namespace screen::desktop
