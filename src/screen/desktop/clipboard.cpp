#include "screen/desktop/clipboard.h"

#include <X11/Xatom.h>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>

namespace screen::desktop {
namespace {

// How long set() waits for the server to hand the selection over.
constexpr auto kOwnershipLimit = std::chrono::seconds(2);

}  // namespace

Clipboard::Clipboard() {
  display_ = XOpenDisplay(nullptr);
  if (!display_) return;
  // An unmapped window of our own: it owns the selection and gets the time stamps.
  window_ = XCreateSimpleWindow(display_, DefaultRootWindow(display_), 0, 0, 1, 1, 0, 0, 0);
  XSelectInput(display_, window_, PropertyChangeMask);
  clipboard_ = XInternAtom(display_, "CLIPBOARD", False);
  targets_ = XInternAtom(display_, "TARGETS", False);
  utf8_string_ = XInternAtom(display_, "UTF8_STRING", False);
  text_ = XInternAtom(display_, "TEXT", False);
  stamp_ = XInternAtom(display_, "_QV_CLIPBOARD_STAMP", False);
  XFlush(display_);
  if (pipe2(wake_, O_CLOEXEC | O_NONBLOCK) != 0) {
    XCloseDisplay(display_);
    display_ = nullptr;
    return;
  }
  server_ = std::thread(&Clipboard::serve, this);
}

Clipboard::~Clipboard() {
  if (server_.joinable()) {
    {
      std::lock_guard lock(mutex_);
      stopping_ = true;
    }
    (void)!write(wake_[1], "x", 1);
    server_.join();
  }
  if (display_) XCloseDisplay(display_);
  for (int fd : wake_)
    if (fd >= 0) close(fd);
}

bool Clipboard::set(const std::string& text) {
  if (!display_) return false;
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
  {
    std::lock_guard lock(mutex_);
    owned_ = serving_;
    answered_ = ticket;
  }
  done_.notify_all();
}

// Answers a paste: the list of targets, or the text as UTF-8, STRING or TEXT.
// Anything else, or a text too long for one request, is refused.
void Clipboard::answer(const XSelectionRequestEvent& request) {
  XSelectionEvent reply{};
  reply.type = SelectionNotify;
  reply.display = request.display;
  reply.requestor = request.requestor;
  reply.selection = request.selection;
  reply.target = request.target;
  reply.time = request.time;
  reply.property = None;
  // Clients from before ICCCM 2 name no property: the target stands in for it.
  Atom property = request.property != None ? request.property : request.target;
  const std::size_t longest = std::size_t(XMaxRequestSize(display_)) * 4 - 64;

  if (request.selection == clipboard_ && serving_) {
    if (request.target == targets_) {
      Atom offered[] = {targets_, utf8_string_, XA_STRING, text_};
      XChangeProperty(display_, request.requestor, property, XA_ATOM, 32, PropModeReplace,
                      reinterpret_cast<unsigned char*>(offered), 4);
      reply.property = property;
    } else if ((request.target == utf8_string_ || request.target == XA_STRING || request.target == text_) &&
               served_.size() <= longest) {
      Atom type = request.target == text_ ? utf8_string_ : request.target;
      XChangeProperty(display_, request.requestor, property, type, 8, PropModeReplace,
                      reinterpret_cast<const unsigned char*>(served_.data()), int(served_.size()));
      reply.property = property;
    }
  }
  XSendEvent(display_, request.requestor, False, NoEventMask, reinterpret_cast<XEvent*>(&reply));
  XFlush(display_);
}

}  // namespace screen::desktop
