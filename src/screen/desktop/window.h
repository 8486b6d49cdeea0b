// The program's window: freeglut on the process main thread. It shows the page
// as a texture stretched over the window, turns key callbacks into keys of the
// type-ahead buffer and carries out the requests the host hands over.
#pragma once

#include "screen/desktop/desktop_host.h"
#include "screen/layer.h"

namespace screen::desktop {

// Opens the window (640 x 400 at first) and runs its event loop. After the
// window has been closed the thread only waits for the program thread to end
// the process. No X display, or a window that cannot be opened, ends the
// process with status 1 after one line on stderr.
[[noreturn]] void run_window(DesktopHost& host, Layer& layer, const char* name);

}  // namespace screen::desktop
