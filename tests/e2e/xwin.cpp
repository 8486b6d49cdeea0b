// A small X tool for the end-to-end tests:
//   xwin close WINDOW         asks WINDOW to close, as a window manager's close button does
//   xwin destroy WINDOW       destroys WINDOW outright, as another client or a force-close may
//   xwin full-screen WINDOW on|off
//                             asks the window manager to change WINDOW's full-screen state,
//                             as its own key binding would
//   xwin grab FILE            writes the whole screen to FILE as a PPM
//   xwin paste TARGET...      asks the clipboard's owner for one target, or for several at
//                             once through MULTIPLE; prints one line a target: its type and
//                             its value (text, numbers, atom names), or "refused"
//   xwin vanish TARGET        asks for the clipboard and destroys its window at once, as a
//                             paste requestor that goes away before the answer
//   xwin bad-request          hands the clipboard's owner a request naming a property atom
//                             that does not exist, so that its answer fails
//   xwin crowd KEY [SPARE]    opens connections until the server refuses one, types KEY (a
//                             key sym name) on one of them, closes SPARE of them again
//                             (room for that many clients), prints how many it holds, and
//                             closes them when a line comes on stdin
//   xwin manager KIND         a stand-in window manager, reporting on stdout what it is asked:
//                             "managing" once it is, "map WINDOW NAME CLASS" (the class the
//                             window had when it was taken, "- -" for none), "configure
//                             WINDOW X Y WIDTH HEIGHT" for a move or resize, "state add|remove"
//                             for a _NET_WM_STATE_FULLSCREEN message, each with " ignored"
//                             when it does nothing with it. KIND:
//                               frames  only frames windows, answering every request at once
//                               held    the same, but holds each move or resize until a line
//                                       comes on stdin (one line lets the oldest go)
//                               state   offers the full-screen state and ignores the first
//                                       request for it
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <poll.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <iostream>
#include <string>
#include <vector>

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

// A _NET_WM_STATE request to the window manager, as a pager or the manager's own binding sends it.
int send_full_screen(Display* display, Window window, bool on) {
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = XInternAtom(display, "_NET_WM_STATE", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = on ? 1 : 0;  // add or remove
  event.xclient.data.l[1] = long(XInternAtom(display, "_NET_WM_STATE_FULLSCREEN", False));
  event.xclient.data.l[3] = 2;  // from a pager: the manager's own doing
  XSendEvent(display, DefaultRootWindow(display), False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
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

Atom atom(Display* display, const char* name) { return XInternAtom(display, name, False); }

std::string name_of(Display* display, Atom a) {
  if (a == None) return "None";
  char* name = XGetAtomName(display, a);
  std::string text = name ? name : "?";
  XFree(name);
  return text;
}

// One line for a property: its type and value, or "refused" when there is none.
std::string describe(Display* display, Window window, Atom property) {
  Atom type;
  int format;
  unsigned long count, after;
  unsigned char* data = nullptr;
  if (property == None ||
      XGetWindowProperty(display, window, property, 0, 1 << 20, True, AnyPropertyType, &type, &format, &count,
                         &after, &data) != Success ||
      type == None)
    return "refused";
  std::string line = name_of(display, type);
  if (format == 8) {
    line += " " + std::string(reinterpret_cast<char*>(data), count);
  } else if (format == 32) {
    const long* values = reinterpret_cast<const long*>(data);
    for (unsigned long i = 0; i < count; ++i)
      line += " " + (type == XA_ATOM ? name_of(display, Atom(values[i])) : std::to_string(values[i] & 0xffffffff));
  }
  XFree(data);
  return line;
}

// Waits for the owner's SelectionNotify (30 s at most, far beyond a slow owner); false when none came.
bool await_answer(Display* display, Window window, XEvent& event) {
  XFlush(display);
  pollfd connection{ConnectionNumber(display), POLLIN, 0};
  for (int waited = 0; waited < 30000; waited += 50) {
    if (XCheckTypedWindowEvent(display, window, SelectionNotify, &event)) return true;
    poll(&connection, 1, 50);
  }
  return false;
}

// A paste of one target, or of several at once through MULTIPLE.
int paste(Display* display, int count, char** targets) {
  Window window = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, 0, 0);
  Atom clipboard = atom(display, "CLIPBOARD"), answer = atom(display, "XWIN_ANSWER");
  std::vector<Atom> pairs;  // target, property; for MULTIPLE
  Atom target = atom(display, targets[0]);
  if (count > 1) {
    for (int i = 0; i < count; ++i) {
      pairs.push_back(atom(display, targets[i]));
      pairs.push_back(atom(display, ("XWIN_PART_" + std::to_string(i)).c_str()));
    }
    XChangeProperty(display, window, answer, atom(display, "ATOM_PAIR"), 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(pairs.data()), int(pairs.size()));
    target = atom(display, "MULTIPLE");
  }
  XConvertSelection(display, clipboard, target, answer, window, CurrentTime);
  XEvent event;
  if (!await_answer(display, window, event)) {
    std::fprintf(stderr, "xwin: no answer from the clipboard's owner\n");
    return 1;
  }
  if (count == 1) {
    std::printf("%s\n", describe(display, window, event.xselection.property).c_str());
    return 0;
  }
  if (event.xselection.property == None) {
    std::printf("refused\n");
    return 0;
  }
  // The owner marks each pair it could not convert by replacing its property with None.
  Atom type;
  int format;
  unsigned long got, after;
  unsigned char* data = nullptr;
  XGetWindowProperty(display, window, answer, 0, 1024, False, AnyPropertyType, &type, &format, &got, &after, &data);
  const long* answered = reinterpret_cast<const long*>(data);
  for (int i = 0; i < count; ++i) {
    Atom property = std::size_t(2 * i + 1) < got ? Atom(answered[2 * i + 1]) : None;
    std::printf("%s %s\n", targets[i], describe(display, window, property).c_str());
  }
  if (data) XFree(data);
  return 0;
}

// Asks for the clipboard and destroys the asking window in the same breath: the
// server has handled both before the owner can answer.
int vanish(Display* display, const char* target) {
  Window window = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, 0, 0);
  XConvertSelection(display, atom(display, "CLIPBOARD"), atom(display, target), atom(display, "XWIN_ANSWER"), window,
                    CurrentTime);
  XDestroyWindow(display, window);
  XSync(display, False);
  return 0;
}

// A SelectionRequest sent straight to the owner, naming a property atom that
// was never made: the owner's answer is refused by the server.
int bad_request(Display* display) {
  Atom clipboard = atom(display, "CLIPBOARD");
  Window owner = XGetSelectionOwner(display, clipboard);
  if (owner == None) {
    std::fprintf(stderr, "xwin: nobody owns the clipboard\n");
    return 1;
  }
  Window window = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, 0, 0);
  XEvent event{};
  event.xselectionrequest.type = SelectionRequest;
  event.xselectionrequest.owner = owner;
  event.xselectionrequest.requestor = window;
  event.xselectionrequest.selection = clipboard;
  event.xselectionrequest.target = atom(display, "UTF8_STRING");
  event.xselectionrequest.property = Atom(0x1fffffff);
  event.xselectionrequest.time = CurrentTime;
  XSendEvent(display, owner, False, NoEventMask, &event);
  XSync(display, False);
  XEvent answer;
  await_answer(display, window, answer);
  return 0;
}

// Holds as many connections as the server takes, until stdin says to let go;
// the key is typed once the server is full, so that what it sets off finds no room.
int crowd(const char* key, int spare) {
  std::vector<Display*> held;
  while (Display* display = XOpenDisplay(nullptr)) held.push_back(display);
  if (int(held.size()) <= spare) return 1;
  for (; spare > 0; --spare) {
    XCloseDisplay(held.back());
    held.pop_back();
  }
  Display* display = held.front();
  KeyCode code = XKeysymToKeycode(display, XStringToKeysym(key));
  XTestFakeKeyEvent(display, code, True, CurrentTime);
  XTestFakeKeyEvent(display, code, False, CurrentTime);
  XSync(display, False);
  std::printf("holding %zu\n", held.size());
  std::fflush(stdout);
  std::string line;
  std::getline(std::cin, line);
  for (Display* display : held) XCloseDisplay(display);
  return 0;
}

// A window manager that takes the screen's top-level windows over (its
// SubstructureRedirect on the root) and frames none of them: it carries a
// request out on the window itself, and then, as ICCCM asks, also tells the
// window where it is with a made-up ConfigureNotify.
class Manager {
 public:
  Manager(Display* display, const std::string& kind)
      : display_(display), root_(DefaultRootWindow(display)), held_(kind == "held"), state_(kind == "state") {
    XSelectInput(display_, root_, SubstructureRedirectMask | SubstructureNotifyMask);
    wm_state_ = atom(display_, "_NET_WM_STATE");
    full_screen_ = atom(display_, "_NET_WM_STATE_FULLSCREEN");
    if (state_) announce();
    XSync(display_, False);
    say("managing");
  }

  int run() {
    pollfd sources[] = {{ConnectionNumber(display_), POLLIN, 0}, {0, POLLIN, 0}};
    for (;;) {
      while (XPending(display_)) {
        XEvent event;
        XNextEvent(display_, &event);
        take(event);
      }
      XFlush(display_);
      if (poll(sources, held_ ? 2 : 1, -1) < 0) return 1;
      if (sources[1].revents & (POLLIN | POLLHUP)) {
        char ch;
        if (read(0, &ch, 1) <= 0) return 0;
        if (ch == '\n' && !waiting_.empty()) {
          carry_out(waiting_.front());
          waiting_.pop_front();
        }
      }
    }
  }

 private:
  static void say(const std::string& line) {
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
  }

  // The check window and the list of what is supported, as a manager that follows the desktop conventions has.
  void announce() {
    Window check = XCreateSimpleWindow(display_, root_, -10, -10, 1, 1, 0, 0, 0);
    Atom supporting = atom(display_, "_NET_SUPPORTING_WM_CHECK");
    for (Window on : {root_, check})
      XChangeProperty(display_, on, supporting, XA_WINDOW, 32, PropModeReplace,
                      reinterpret_cast<unsigned char*>(&check), 1);
    long supported[] = {long(wm_state_), long(full_screen_)};
    XChangeProperty(display_, root_, atom(display_, "_NET_SUPPORTED"), XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(supported), 2);
  }

  void take(const XEvent& event) {
    if (event.type == MapRequest) {
      Window window = event.xmaprequest.window;
      XClassHint names{};
      bool named = XGetClassHint(display_, window, &names);
      say("map " + std::to_string(window) + " " + (named ? std::string(names.res_name) + " " + names.res_class
                                                         : std::string("- -")));
      if (named) {
        XFree(names.res_name);
        XFree(names.res_class);
      }
      XMapWindow(display_, window);
    } else if (event.type == ConfigureRequest) {
      const XConfigureRequestEvent& asked = event.xconfigurerequest;
      bool moves = asked.value_mask & (CWX | CWY | CWWidth | CWHeight);
      if (moves)
        say("configure " + std::to_string(asked.window) + " " + std::to_string(asked.x) + " " +
            std::to_string(asked.y) + " " + std::to_string(asked.width) + " " + std::to_string(asked.height));
      if (held_ && moves)
        waiting_.push_back(asked);
      else
        carry_out(asked);
    } else if (event.type == ClientMessage && event.xclient.message_type == wm_state_ &&
               (Atom(event.xclient.data.l[1]) == full_screen_ || Atom(event.xclient.data.l[2]) == full_screen_)) {
      bool on = event.xclient.data.l[0] == 1;
      std::string line = std::string("state ") + (on ? "add" : "remove");
      if (!ignored_one_) {
        ignored_one_ = true;
        say(line + " ignored");
        return;
      }
      say(line);
      set_full_screen(event.xclient.window, on);
    }
  }

  void carry_out(const XConfigureRequestEvent& asked) {
    XWindowChanges changes{};
    changes.x = asked.x;
    changes.y = asked.y;
    changes.width = asked.width;
    changes.height = asked.height;
    changes.border_width = asked.border_width;
    changes.sibling = asked.above;
    changes.stack_mode = asked.detail;
    XConfigureWindow(display_, asked.window, unsigned(asked.value_mask), &changes);
    tell_where(asked.window);
  }

  void tell_where(Window window) {
    XWindowAttributes now{};
    if (!XGetWindowAttributes(display_, window, &now)) return;
    XEvent told{};
    told.xconfigure.type = ConfigureNotify;
    told.xconfigure.event = told.xconfigure.window = window;
    told.xconfigure.x = now.x;
    told.xconfigure.y = now.y;
    told.xconfigure.width = now.width;
    told.xconfigure.height = now.height;
    XSendEvent(display_, window, False, StructureNotifyMask, &told);
  }

  // The window over the whole screen, or back where it was; the state follows the size.
  void set_full_screen(Window window, bool on) {
    if (on) {
      XWindowAttributes now{};
      XGetWindowAttributes(display_, window, &now);
      before_ = {now.x, now.y, now.width, now.height};
      XMoveResizeWindow(display_, window, 0, 0, unsigned(DisplayWidth(display_, 0)),
                        unsigned(DisplayHeight(display_, 0)));
      XChangeProperty(display_, window, wm_state_, XA_ATOM, 32, PropModeReplace,
                      reinterpret_cast<unsigned char*>(&full_screen_), 1);
    } else {
      XMoveResizeWindow(display_, window, before_[0], before_[1], unsigned(before_[2]), unsigned(before_[3]));
      XChangeProperty(display_, window, wm_state_, XA_ATOM, 32, PropModeReplace, nullptr, 0);
    }
  }

  Display* display_;
  Window root_;
  bool held_, state_;
  Atom wm_state_, full_screen_;
  bool ignored_one_ = false;
  std::deque<XConfigureRequestEvent> waiting_;
  std::vector<int> before_{0, 0, 640, 400};
};

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: see the top of xwin.cpp\n");
    return 2;
  }
  std::string command = argv[1];
  if (command == "crowd" && (argc == 3 || argc == 4)) return crowd(argv[2], argc == 4 ? std::atoi(argv[3]) : 0);
  Display* display = XOpenDisplay(nullptr);
  if (!display) {
    std::fprintf(stderr, "xwin: no display\n");
    return 1;
  }
  Window window = argc > 2 ? std::strtoul(argv[2], nullptr, 0) : 0;
  int status = 2;
  if (command == "close" && argc == 3) {
    status = send_close(display, window);
  } else if (command == "destroy" && argc == 3) {
    XDestroyWindow(display, window);
    XSync(display, False);
    status = 0;
  } else if (command == "full-screen" && argc == 4) {
    status = send_full_screen(display, window, std::string(argv[3]) == "on");
  } else if (command == "grab" && argc == 3) {
    status = grab_screen(display, argv[2]);
  } else if (command == "paste" && argc >= 3) {
    status = paste(display, argc - 2, argv + 2);
  } else if (command == "vanish" && argc == 3) {
    status = vanish(display, argv[2]);
  } else if (command == "manager" && argc == 3) {
    status = Manager(display, argv[2]).run();
  } else if (command == "bad-request" && argc == 2) {
    status = bad_request(display);
  }
  XCloseDisplay(display);
  return status;
}
