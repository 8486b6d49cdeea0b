// A small X tool for the end-to-end tests:
//   xwin close WINDOW   asks WINDOW to close, as a window manager's close button does
//   xwin grab FILE      writes the whole screen to FILE as a PPM
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "ppm.h"

namespace {

// A WM_DELETE_WINDOW ClientMessage, the request a window's close button sends.
int send_close(Display* display, Window window) {
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = long(XInternAtom(display, "WM_DELETE_WINDOW", False));
  event.xclient.data.l[1] = CurrentTime;
  XSendEvent(display, window, False, NoEventMask, &event);
  XSync(display, False);
  return 0;
}

int grab_screen(Display* display, const char* path) {
  Window root = DefaultRootWindow(display);
  XWindowAttributes attributes;
  XGetWindowAttributes(display, root, &attributes);
  XImage* image = XGetImage(display, root, 0, 0, attributes.width, attributes.height, AllPlanes, ZPixmap);
  if (!image) return 1;
  ppm::Picture picture{image->width, image->height, {}};
  picture.rgb.reserve(std::size_t(image->width) * image->height * 3);
  for (int y = 0; y < image->height; ++y)
    for (int x = 0; x < image->width; ++x) {
      unsigned long pixel = XGetPixel(image, x, y);
      picture.rgb.push_back(static_cast<std::uint8_t>((pixel & image->red_mask) >> 16));
      picture.rgb.push_back(static_cast<std::uint8_t>((pixel & image->green_mask) >> 8));
      picture.rgb.push_back(static_cast<std::uint8_t>(pixel & image->blue_mask));
    }
  XDestroyImage(image);
  return ppm::write_ppm(path, picture) ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: xwin close WINDOW | xwin grab FILE\n");
    return 2;
  }
  Display* display = XOpenDisplay(nullptr);
  if (!display) {
    std::fprintf(stderr, "xwin: no display\n");
    return 1;
  }
  std::string command = argv[1];
  int status = command == "close"  ? send_close(display, std::strtoul(argv[2], nullptr, 0))
               : command == "grab" ? grab_screen(display, argv[2])
                                   : 2;
  XCloseDisplay(display);
  return status;
}
