#include "screen/desktop/desktop.h"

#include <X11/Xlib.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <exception>
#include <thread>

#include "screen/desktop/desktop_host.h"
#include "screen/desktop/report.h"
#include "screen/desktop/window.h"
#include "screen/desktop/x_errors.h"
#include "screen/layer.h"

namespace screen::desktop {
namespace {

// Descriptors 0 to 2 closed at start would be taken by the first things the
// program opens (its X connection among them), and a line for stderr would
// then go into the X stream. /dev/null holds them instead.
void fill_standard_descriptors() {
  for (int fd = 0; fd <= 2; ++fd)
    if (fcntl(fd, F_GETFD) < 0 && open("/dev/null", O_RDWR) < 0) return;
}

}  // namespace

void run(const char* name, void (*program)(), std::chrono::milliseconds full_screen_limit) {
  fill_standard_descriptors();
  set_program_name(name);
  // The window thread (freeglut's connection and the window watch's) and the
  // clipboard's thread use Xlib at once; the dialog runs on the program thread.
  XInitThreads();
  handle_x_errors();

  // Both live until the process ends: this function never returns from here on.
  DesktopHost host(full_screen_limit);
  Layer layer(host);
  install_layer(&layer);
  std::thread([program, &host] {
    try {
      program();
    } catch (const std::exception& e) {
      report("%s", e.what());
      host.end_program(1);
    }
    host.end_program(0);
  }).detach();
  run_window(host, layer, name);
}

}  // namespace screen::desktop
