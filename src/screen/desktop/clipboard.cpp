#include "screen/desktop/clipboard.h"

#include <X11/Xatom.h>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <iterator>
#include <system_error>

#include "screen/desktop/x_errors.h"

namespace screen::desktop {
namespace {

// How long set() waits for the server to hand the selection over.
constexpr auto kOwnershipLimit = std::chrono::seconds(2);

}  // namespace

Clipboard::~Clipboard() {
  if (server_.joinable()) {
    {
      std::lock_guard lock(mutex_);
      stopping_ = true;
    }
    (void)!write(wake_[1], "x", 1);
    server_.join();
  }
  close_connection();
}

bool Clipboard::start_serving() {
  display_ = XOpenDisplay(nullptr);
  if (!display_) return false;
  count_connection(display_);
  expect_vanishing_windows(display_);
  // An unmapped window of our own: it owns the selection and gets the time stamps.
  window_ = XCreateSimpleWindow(display_, DefaultRootWindow(display_), 0, 0, 1, 1, 0, 0, 0);
  XSelectInput(display_, window_, PropertyChangeMask);
  clipboard_ = XInternAtom(display_, "CLIPBOARD", False);
  targets_ = XInternAtom(display_, "TARGETS", False);
  timestamp_ = XInternAtom(display_, "TIMESTAMP", False);
  multiple_ = XInternAtom(display_, "MULTIPLE", False);
  atom_pair_ = XInternAtom(display_, "ATOM_PAIR", False);
  utf8_string_ = XInternAtom(display_, "UTF8_STRING", False);
  text_ = XInternAtom(display_, "TEXT", False);
  stamp_ = XInternAtom(display_, "_QV_CLIPBOARD_STAMP", False);
  XFlush(display_);
  if (pipe2(wake_, O_CLOEXEC | O_NONBLOCK) == 0) {
    try {
      server_ = std::thread(&Clipboard::serve, this);
      return true;
    } catch (const std::system_error&) {  // no room for a thread now; the next set() tries again
    }
  }
  close_connection();
  return false;
}

void Clipboard::close_connection() {
  if (display_) {
    forget_vanishing_windows(display_);
    forget_connection(display_);
    XCloseDisplay(display_);
    display_ = nullptr;
  }
  for (int& fd : wake_) {
    if (fd >= 0) close(fd);
    fd = -1;
  }
}

bool Clipboard::set(const std::string& text) {
  if (!server_.joinable() && !start_serving()) return false;
  std::unique_lock lock(mutex_);
  wanted_ = text;
  std::uint64_t ticket = ++asked_;
  (void)!write(wake_[1], "x", 1);
  done_.wait_for(lock, kOwnershipLimit, [&] { return answered_ >= ticket; });
  return answered_ >= ticket && owned_;
}

// The clipboard thread: X events and wake-ups until the destructor stops it.
void Clipboard::serve() {
  pollfd fds[2] = {{ConnectionNumber(display_), POLLIN, 0}, {wake_[0], POLLIN, 0}};
  for (;;) {
    while (XPending(display_)) {  // also flushes what we sent
      XEvent event;
      XNextEvent(display_, &event);
      handle(event);
    }
    if (poll(fds, 2, -1) < 0 && errno != EINTR) return;
    if (!(fds[1].revents & POLLIN)) continue;
    char drain[64];
    while (read(wake_[0], drain, sizeof drain) > 0) {
    }
    bool asked;
    {
      std::lock_guard lock(mutex_);
      if (stopping_) return;
      asked = asked_ > answered_;
    }
    if (asked) ask_for_time_stamp();
  }
}

// Selection ownership wants a real server time, not CurrentTime: an empty
// append to a property of our window brings a PropertyNotify that carries one.
void Clipboard::ask_for_time_stamp() {
  if (stamp_in_flight_) return;
  XChangeProperty(display_, window_, stamp_, XA_STRING, 8, PropModeAppend, nullptr, 0);
  XFlush(display_);
  stamp_in_flight_ = true;
}

void Clipboard::handle(XEvent& event) {
  switch (event.type) {
    case PropertyNotify:
      if (event.xproperty.window == window_ && event.xproperty.atom == stamp_ && stamp_in_flight_) {
        stamp_in_flight_ = false;
        take_ownership(event.xproperty.time);
      }
      break;
    case SelectionRequest:
      answer(event.xselectionrequest);
      break;
    case SelectionClear:  // another program took the clipboard
      if (event.xselectionclear.selection == clipboard_) {
        serving_ = false;
        served_.clear();
        std::lock_guard lock(mutex_);
        owned_ = false;
      }
      break;
  }
}

// Takes the selection for the latest text asked for; every waiting set() returns.
void Clipboard::take_ownership(Time when) {
  std::string text;
  std::uint64_t ticket;
  {
    std::lock_guard lock(mutex_);
    text = wanted_;
    ticket = asked_;
  }
  served_ = std::move(text);
  XSetSelectionOwner(display_, clipboard_, window_, when);
  serving_ = XGetSelectionOwner(display_, clipboard_) == window_;
  owned_since_ = when;
  {
    std::lock_guard lock(mutex_);
    owned_ = serving_;
    answered_ = ticket;
  }
  done_.notify_all();
}

// Puts the text (or the list of targets, or the time the selection was
// taken) into `property` of `requestor` as `target` asks; false for a target
// we do not offer, or a text too long for one request.
bool Clipboard::convert(Window requestor, Atom target, Atom property) {
  if (target == targets_) {
    Atom offered[] = {targets_, timestamp_, multiple_, utf8_string_, XA_STRING, text_};
    XChangeProperty(display_, requestor, property, XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(offered), std::size(offered));
    return true;
  }
  if (target == timestamp_) {
    long when = long(owned_since_);  // format 32 properties are handed over as longs
    XChangeProperty(display_, requestor, property, XA_INTEGER, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(&when), 1);
    return true;
  }
  const std::size_t longest = std::size_t(XMaxRequestSize(display_)) * 4 - 64;
  if ((target != utf8_string_ && target != XA_STRING && target != text_) || served_.size() > longest) return false;
  Atom type = target == text_ ? utf8_string_ : target;
  XChangeProperty(display_, requestor, property, type, 8, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(served_.data()), int(served_.size()));
  return true;
}

// MULTIPLE: `pairs` on the requestor lists (target, property) pairs; each is
// converted in turn, and a pair that could not be has its property replaced
// by None in the list written back.
bool Clipboard::convert_each(Window requestor, Atom pairs) {
  Atom type;
  int format;
  unsigned long count, after;
  unsigned char* data = nullptr;
  if (XGetWindowProperty(display_, requestor, pairs, 0, 1024, False, atom_pair_, &type, &format, &count, &after,
                         &data) != Success)
    return false;
  bool listed = type == atom_pair_ && format == 32 && count % 2 == 0;
  if (listed) {
    long* list = reinterpret_cast<long*>(data);
    for (unsigned long i = 0; i < count; i += 2) {
      Atom target = Atom(list[i]), property = Atom(list[i + 1]);
      if (target == multiple_ || property == None || !convert(requestor, target, property)) list[i + 1] = None;
    }
    XChangeProperty(display_, requestor, pairs, atom_pair_, 32, PropModeReplace, data, int(count));
  }
  if (data) XFree(data);
  return listed;
}

// Answers a paste: each target convert() knows, or several at once through MULTIPLE.
void Clipboard::answer(const XSelectionRequestEvent& request) {
  XSelectionEvent reply{};
  reply.type = SelectionNotify;
  reply.display = request.display;
  reply.requestor = request.requestor;
  reply.selection = request.selection;
  reply.target = request.target;
  reply.time = request.time;
  reply.property = None;
  if (request.selection == clipboard_ && serving_) {
    if (request.target == multiple_) {
      if (request.property != None && convert_each(request.requestor, request.property))
        reply.property = request.property;
    } else {
      // Clients from before ICCCM 2 name no property: the target stands in for it.
      Atom property = request.property != None ? request.property : request.target;
      if (convert(request.requestor, request.target, property)) reply.property = property;
    }
  }
  XSendEvent(display_, request.requestor, False, NoEventMask, reinterpret_cast<XEvent*>(&reply));
  XFlush(display_);
}

}  // namespace screen::desktop
