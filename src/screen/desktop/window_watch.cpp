#include "screen/desktop/window_watch.h"

#include <X11/Xatom.h>
#include <X11/extensions/Xinerama.h>

#include <vector>

#include "screen/desktop/x_errors.h"

namespace screen::desktop {
namespace {

// A property of 32-bit items (windows, atoms), empty when it is missing or the window is gone.
std::vector<long> items_of(Display* display, Window window, Atom name, Atom type) {
  Atom got;
  int format;
  unsigned long count, after;
  unsigned char* data = nullptr;
  std::vector<long> items;
  if (XGetWindowProperty(display, window, name, 0, 4096, False, type, &got, &format, &count, &after, &data) ==
          Success &&
      got == type && format == 32)
    items.assign(reinterpret_cast<long*>(data), reinterpret_cast<long*>(data) + count);
  if (data) XFree(data);
  return items;
}

bool holds(const std::vector<long>& items, Atom wanted) {
  for (long item : items)
    if (Atom(item) == wanted) return true;
  return false;
}

}  // namespace

bool WindowWatch::Rect::covers(const Rect& other) const {
  return x <= other.x && y <= other.y && x + width >= other.x + other.width && y + height >= other.y + other.height;
}

WindowWatch::~WindowWatch() {
  if (!display_) return;
  forget_vanishing_windows(display_);
  XCloseDisplay(display_);
}

void WindowWatch::watch(Display* display, Window window, int windowed_width, int windowed_height) {
  display_ = display;
  // The window manager's check window, and our own window at its end, may be gone when asked about.
  expect_vanishing_windows(display_);
  window_ = window;
  root_ = DefaultRootWindow(display_);
  supporting_check_ = XInternAtom(display_, "_NET_SUPPORTING_WM_CHECK", False);
  supported_ = XInternAtom(display_, "_NET_SUPPORTED", False);
  state_ = XInternAtom(display_, "_NET_WM_STATE", False);
  state_full_screen_ = XInternAtom(display_, "_NET_WM_STATE_FULLSCREEN", False);
  // Size, place, parent and end of the window, its state, and a window manager coming or going.
  XSelectInput(display_, window_, StructureNotifyMask | PropertyChangeMask);
  XSelectInput(display_, root_, PropertyChangeMask);
  if (auto rect = place()) windowed_ = {rect->x, rect->y, windowed_width, windowed_height};
  read_back();
}

// Reading back makes round trips, which may bring further events in: those
// are taken too before the window thread sleeps.
void WindowWatch::take_events() {
  while (!destroyed_ && XPending(display_)) {
    while (XPending(display_)) {
      XEvent event;
      XNextEvent(display_, &event);
      if (event.type == DestroyNotify && event.xdestroywindow.window == window_) destroyed_ = true;
    }
    if (!destroyed_) read_back();
  }
}

bool WindowWatch::events_waiting() const { return XEventsQueued(display_, QueuedAlready) > 0; }

void WindowWatch::want(bool on) {
  wanted_ = on;
  if (asked_.value_or(shown_) != on) send(on);
}

void WindowWatch::toggle() {
  wanted_ = !wanted_;
  send_next();
}

void WindowWatch::hide() {
  XWithdrawWindow(display_, window_, DefaultScreen(display_));
  XFlush(display_);
}

std::optional<WindowWatch::Rect> WindowWatch::place() {
  Window root, child;
  int x, y;
  unsigned width, height, border, depth;
  if (!XGetGeometry(display_, window_, &root, &x, &y, &width, &height, &border, &depth) ||
      !XTranslateCoordinates(display_, window_, root_, 0, 0, &x, &y, &child))
    return std::nullopt;
  return Rect{x, y, int(width), int(height)};
}

// A manager that offers full screen names a check window on the root window
// that names itself, and lists the state among what it supports. One that has
// exited leaves at most a stale name behind.
bool WindowWatch::manager_does_full_screen() {
  auto check = items_of(display_, root_, supporting_check_, XA_WINDOW);
  if (check.size() != 1) return false;
  auto itself = items_of(display_, Window(check[0]), supporting_check_, XA_WINDOW);
  if (itself.size() != 1 || itself[0] != check[0]) return false;
  XSelectInput(display_, Window(check[0]), StructureNotifyMask);  // hear of the manager's exit
  return holds(items_of(display_, root_, supported_, XA_ATOM), state_full_screen_);
}

bool WindowWatch::has_full_screen_state() {
  return holds(items_of(display_, window_, state_, XA_ATOM), state_full_screen_);
}

bool WindowWatch::covers_a_head(const Rect& window, Rect& head) {
  std::vector<Rect> heads;
  int count = 0;
  if (XineramaIsActive(display_)) {
    if (XineramaScreenInfo* info = XineramaQueryScreens(display_, &count)) {
      for (int i = 0; i < count; ++i) heads.push_back({info[i].x_org, info[i].y_org, info[i].width, info[i].height});
      XFree(info);
    }
  }
  int screen = DefaultScreen(display_);
  if (heads.empty()) heads.push_back({0, 0, DisplayWidth(display_, screen), DisplayHeight(display_, screen)});
  for (const Rect& each : heads)
    if (window.covers(each)) {
      head = each;
      return true;
    }
  head = heads.front();
  Rect centre{window.x + window.width / 2, window.y + window.height / 2, 1, 1};
  for (const Rect& each : heads)
    if (each.covers(centre)) head = each;
  return false;
}

void WindowWatch::read_back() {
  auto rect = place();
  if (!rect) return;  // gone: its DestroyNotify is on the way
  Rect head;
  bool covers = covers_a_head(*rect, head);
  if (!covers) windowed_ = *rect;
  bool now = covers && (!manager_does_full_screen() || has_full_screen_state());
  if (now != shown_) {
    shown_ = now;
    if (asked_) {
      if (*asked_ == now) asked_.reset();
    } else {
      wanted_ = now;  // changed by someone else: the window manager, the user, another client
    }
  }
  send_next();
}

void WindowWatch::send_next() {
  if (!asked_ && wanted_ != shown_) send(wanted_);
}

// With a window manager that offers the state, asks it; without one, sets the
// window's size and place over the head it is on, or back to where it was.
void WindowWatch::send(bool on) {
  asked_ = on;
  if (manager_does_full_screen()) {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window_;
    event.xclient.message_type = state_;
    event.xclient.format = 32;
    event.xclient.data.l[0] = on ? 1 : 0;  // add, remove
    event.xclient.data.l[1] = long(state_full_screen_);
    event.xclient.data.l[3] = 1;  // asked by the application itself
    XSendEvent(display_, root_, False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
  } else if (auto rect = place()) {
    Rect head;
    covers_a_head(*rect, head);
    const Rect& to = on ? head : windowed_;
    XMoveResizeWindow(display_, window_, to.x, to.y, unsigned(to.width), unsigned(to.height));
    if (on) XRaiseWindow(display_, window_);
  }
  XFlush(display_);
}

}  // namespace screen::desktop
