#include "screen/desktop/desktop.h"

#include <X11/Xlib.h>
#include <unistd.h>

#include <cstdio>
#include <exception>
#include <thread>

#include "screen/desktop/desktop_host.h"
#include "screen/desktop/window.h"
#include "screen/layer.h"

namespace screen::desktop {
namespace {

const char* program_name = "";

// The X server went away: end at once instead of hanging or running exit()
// while other threads are still at work.
int end_on_lost_connection(Display*) {
  std::fprintf(stderr, "%s: lost the connection to the X server\n", program_name);
  std::fflush(nullptr);
  _exit(1);
}

// A failed request (say, a paste for a window that closed meanwhile) is worth
// a line, not the end of the program.
int report_x_error(Display* display, XErrorEvent* error) {
  char text[160];
  XGetErrorText(display, error->error_code, text, sizeof text);
  std::fprintf(stderr, "%s: X error: %s (request %d)\n", program_name, text, error->request_code);
  return 0;
}

}  // namespace

void run(const char* name, void (*program)()) {
  program_name = name;
  XInitThreads();  // the window, the clipboard and the dialog each have a connection and a thread
  XSetIOErrorHandler(end_on_lost_connection);
  XSetErrorHandler(report_x_error);

  // Both live until the process ends: this function never returns from here on.
  DesktopHost host;
  Layer layer(host);
  install_layer(&layer);
  std::thread([program, &host] {
    try {
      program();
    } catch (const std::exception& e) {
      std::fprintf(stderr, "%s: %s\n", program_name, e.what());
      host.end_program(1);
    }
    host.end_program(0);
  }).detach();
  run_window(host, layer, name);
}

}  // namespace screen::desktop
