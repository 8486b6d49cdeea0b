#include "screen/desktop/window_watch.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xinerama.h>

#include <algorithm>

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
  forget_connection(display_);
  XCloseDisplay(display_);
}

void WindowWatch::watch(Display* display, Window window, int windowed_width, int windowed_height,
                        std::chrono::milliseconds limit) {
  display_ = display;
  limit_ = limit;
  count_connection(display_);
  // The window manager's check window, and our own window at its end, may be gone when asked about.
  expect_vanishing_windows(display_);
  window_ = window;
  root_ = DefaultRootWindow(display_);
  supporting_check_ = XInternAtom(display_, "_NET_SUPPORTING_WM_CHECK", False);
  supported_ = XInternAtom(display_, "_NET_SUPPORTED", False);
  state_ = XInternAtom(display_, "_NET_WM_STATE", False);
  state_full_screen_ = XInternAtom(display_, "_NET_WM_STATE_FULLSCREEN", False);
  motif_hints_ = XInternAtom(display_, "_MOTIF_WM_HINTS", False);
  // Size, place, parent and end of the window, its state, and a window manager coming or going.
  XSelectInput(display_, window_, StructureNotifyMask | PropertyChangeMask);
  XSelectInput(display_, root_, PropertyChangeMask);
  if (auto rect = place()) windowed_ = {rect->x, rect->y, windowed_width, windowed_height};
  read_back();
}

// Reading back makes round trips, which may bring further events in: those
// are taken too before the window thread sleeps. A manager that only frames
// windows answers every request to move or resize one with a ConfigureNotify,
// real or made up, whatever it did with the request; one generated after the
// server had the change's request carries that request's serial or a later one.
void WindowWatch::take_events() {
  while (!destroyed_ && XPending(display_)) {
    while (XPending(display_)) {
      XEvent event;
      XNextEvent(display_, &event);
      if (event.type == DestroyNotify && event.xdestroywindow.window == window_) destroyed_ = true;
      if (event.type == ConfigureNotify && event.xconfigure.window == window_) take_answer(event.xany.serial);
    }
    if (destroyed_) return;
    read_back();
    decide();
  }
  if (change_) decide();  // its deadline may have come
}

bool WindowWatch::events_waiting() const { return XEventsQueued(display_, QueuedAlready) > 0; }

int WindowWatch::poll_timeout(int longest) const {
  if (!change_) return longest;
  auto left = std::chrono::ceil<std::chrono::milliseconds>(change_->deadline - Clock::now()).count();
  int until_deadline = left > 0 ? int(left) : 0;
  return longest < 0 ? until_deadline : std::min(longest, until_deadline);
}

// A manager answers requests in turn: the first answer after a given-up
// change's request is that change's, and only a later one the next change's.
void WindowWatch::take_answer(unsigned long serial) {
  for (std::optional<Change>* change : {&given_up_, &change_}) {
    if (*change && (*change)->through == Manager::frames_only && serial >= (*change)->request &&
        !(*change)->answered) {
      (*change)->answered = true;
      return;
    }
  }
}

void WindowWatch::want(bool on) {
  next_ = wanted_ = on;
  decide();
}

void WindowWatch::toggle() {
  read_back();
  decide();  // ends a change whose deadline has passed meanwhile
  // A change ended by an answer that did not show may yet come (the answer
  // may have been a late one to an earlier request): until its deadline a
  // press turns round what was asked, as while a change is under way.
  bool under_way = change_ || (given_up_ && Clock::now() < given_up_->deadline);
  next_ = wanted_ = !(under_way ? wanted_ : granted_full_screen_);
  decide();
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

// A window manager, of whatever kind, is the client that redirects what
// others do to the root window's children; one that offers full screen says so.
WindowWatch::Manager WindowWatch::manager() {
  if (manager_offers_full_screen()) return Manager::full_screen_state;
  XWindowAttributes root{};
  if (XGetWindowAttributes(display_, root_, &root) && (root.all_event_masks & SubstructureRedirectMask))
    return Manager::frames_only;
  return Manager::none;
}

// Whether a window manager has put the window in a frame of its own.
bool WindowWatch::framed() {
  Window root, parent = root_, *children = nullptr;
  unsigned count;
  if (XQueryTree(display_, window_, &root, &parent, &children, &count) && children) XFree(children);
  return parent != root_;
}

// A manager that follows the desktop conventions names a check window on the
// root window that names itself. One that has exited leaves at most a stale
// name behind.
Window WindowWatch::manager_check_window() {
  auto check = items_of(display_, root_, supporting_check_, XA_WINDOW);
  if (check.size() != 1) return 0;
  auto itself = items_of(display_, Window(check[0]), supporting_check_, XA_WINDOW);
  return itself.size() == 1 && itself[0] == check[0] ? Window(check[0]) : 0;
}

// The check window's end is the manager's exit: heard of, so that it is followed.
void WindowWatch::follow_manager() {
  Window check = manager_check_window();
  if (!check || check == followed_check_) return;
  followed_check_ = check;
  XSelectInput(display_, followed_check_, StructureNotifyMask);
}

// Such a manager lists the full-screen state among what it supports.
bool WindowWatch::manager_offers_full_screen() {
  return manager_check_window() && holds(items_of(display_, root_, supported_, XA_ATOM), state_full_screen_);
}

bool WindowWatch::has_full_screen_state() {
  return holds(items_of(display_, window_, state_, XA_ATOM), state_full_screen_);
}

// Xinerama's heads, or the root window as it is now: a screen resized since
// the program connected has a new size that Xlib's DisplayWidth never learns.
std::vector<WindowWatch::Rect> WindowWatch::heads() {
  std::vector<Rect> found;
  int count = 0;
  if (XineramaIsActive(display_)) {
    if (XineramaScreenInfo* info = XineramaQueryScreens(display_, &count)) {
      for (int i = 0; i < count; ++i) found.push_back({info[i].x_org, info[i].y_org, info[i].width, info[i].height});
      XFree(info);
    }
  }
  Window root;
  int x, y;
  unsigned width, height, border, depth;
  if (found.empty() && XGetGeometry(display_, root_, &root, &x, &y, &width, &height, &border, &depth))
    found.push_back({0, 0, int(width), int(height)});
  return found;
}

WindowWatch::Rect WindowWatch::head_of(const Rect& window, bool& covered) {
  std::vector<Rect> all = heads();
  covered = false;
  if (all.empty()) return window;
  for (const Rect& each : all)
    if (window.covers(each)) {
      covered = true;
      return each;
    }
  Rect head = all.front();
  Rect centre{window.x + window.width / 2, window.y + window.height / 2, 1, 1};
  for (const Rect& each : all)
    if (each.covers(centre)) head = each;
  return head;
}

bool WindowWatch::looks_full_screen(Manager kind, const Rect& window) {
  bool covered;
  Rect head = head_of(window, covered);
  switch (kind) {
    case Manager::full_screen_state: return covered && has_full_screen_state();
    case Manager::frames_only: return covered || (window.width >= head.width && window.height >= head.height);
    case Manager::none: return covered;
  }
  return false;
}

// Only observes. Under a manager that offers the state, what it has granted is
// its state on the window (the size follows it); otherwise it is what shows.
void WindowWatch::read_back() {
  auto rect = place();
  if (!rect) return;  // gone: its DestroyNotify is on the way
  follow_manager();
  manager_ = manager();
  shows_full_screen_ = looks_full_screen(manager_, *rect);
  granted_full_screen_ = manager_ == Manager::full_screen_state ? has_full_screen_state() : shows_full_screen_;
  if (!shows_full_screen_ && !(change_ && change_->on)) {  // not a step on the way into full screen
    windowed_ = *rect;
    windowed_in_frame_ = framed();
  }
}

// Whether `change` shows: what it asked for is granted, or the manager it went
// through is gone; nothing more is to come of it either way.
bool WindowWatch::shows(const Change& change) const {
  return granted_full_screen_ == change.on || manager_ != change.through;
}

bool WindowWatch::over(const Change& change) const {
  return shows(change) || change.through == Manager::none || change.answered || Clock::now() >= change.deadline;
}

// Once the change under way is over, what was asked meanwhile is sent,
// unless the window already is that. A change over without showing (given
// up at its deadline, or answered otherwise) may still be carried out later,
// undoing what was asked since: that is then asked again. Otherwise, without
// a change under way, what is wanted follows what others do (the manager, the
// user, another client).
void WindowWatch::decide() {
  if (given_up_ && shows(*given_up_)) {
    given_up_.reset();
    if (!next_ && wanted_ != granted_full_screen_) next_ = wanted_;
  }
  while (!change_ || over(*change_)) {
    if (change_ && !shows(*change_) && change_->through != Manager::none) given_up_ = change_;
    change_.reset();
    if (!next_) break;
    bool on = *next_;
    next_.reset();
    if (on != granted_full_screen_) send(on);
  }
  if (!change_ && !given_up_) wanted_ = granted_full_screen_;
}

// With a window manager that offers the state, asks it; otherwise sets the
// window's size and place over the head it is on, or back to where it was,
// and raises it into full screen, all in one request. A manager that only
// frames windows is asked to put full screen's corner at the head's (its
// title bar then goes off the screen) and to leave out its decorations, if it
// reads those hints.
void WindowWatch::send(bool on) {
  auto rect = place();
  if (!rect) return;
  Change change{on, manager(), 0, Clock::now() + limit_};
  if (change.through == Manager::full_screen_state) {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window_;
    event.xclient.message_type = state_;
    event.xclient.format = 32;
    event.xclient.data.l[0] = on ? 1 : 0;  // add, remove
    event.xclient.data.l[1] = long(state_full_screen_);
    event.xclient.data.l[3] = 1;  // asked by the application itself
    change.request = NextRequest(display_);
    XSendEvent(display_, root_, False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
    XFlush(display_);
    change_ = change;
    return;
  }
  bool covered;
  Rect to = on ? head_of(*rect, covered) : windowed_;
  if (change.through == Manager::frames_only) {
    XSizeHints hints{};
    long given = 0;
    XGetWMNormalHints(display_, window_, &hints, &given);
    // The window's own corner where it is put; a place seen before the manager
    // framed it is where the frame goes, the title bar then on the screen.
    hints.flags |= PWinGravity;
    hints.win_gravity = on || windowed_in_frame_ ? StaticGravity : NorthWestGravity;
    XSetWMNormalHints(display_, window_, &hints);
    long motif[5] = {2, 0, on ? 0 : 1, 0, 0};  // decorations: none in full screen
    XChangeProperty(display_, window_, motif_hints_, motif_hints_, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(motif), 5);
  }
  if (to == *rect) {  // nothing to move: no answer will come
    XFlush(display_);
    return;
  }
  XWindowChanges changes{};
  changes.x = to.x;
  changes.y = to.y;
  changes.width = to.width;
  changes.height = to.height;
  changes.stack_mode = Above;
  change.request = NextRequest(display_);
  XConfigureWindow(display_, window_, CWX | CWY | CWWidth | CWHeight | (on ? CWStackMode : 0), &changes);
  change_ = change;
  if (change.through == Manager::none) {
    XSync(display_, False);  // done as soon as the server has it
    read_back();
  } else {
    XFlush(display_);
  }
}

}  // namespace screen::desktop
