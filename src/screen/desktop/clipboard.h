// The X11 CLIPBOARD selection, owned on an X connection of its own and served
// by a thread of its own, so pasting in another program works whatever the
// program thread and the window thread are doing.
#pragma once
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>

#include <X11/Xlib.h>

namespace screen::desktop {

class Clipboard {
 public:
  // Owns nothing and holds no connection until set().
  Clipboard() = default;
  ~Clipboard();
  Clipboard(const Clipboard&) = delete;
  Clipboard& operator=(const Clipboard&) = delete;

  // Makes `text` the clipboard's content; returns once the selection is owned
  // (true) or could not be taken in time (false). The first call opens the
  // connection and starts the thread; a call after one that could not (no room
  // on the server, no descriptor, no thread) tries again.
  bool set(const std::string& text);

 private:
  // Opens the connection and starts serving; false, with nothing left open, when either fails.
  bool start_serving();
  void close_connection();
  void serve();
  void handle(XEvent& event);
  void answer(const XSelectionRequestEvent& request);
  bool convert(Window requestor, Atom target, Atom property);
  bool convert_each(Window requestor, Atom pairs);
  void take_ownership(Time when);
  void ask_for_time_stamp();

  Display* display_ = nullptr;
  Window window_ = 0;
  Atom clipboard_, targets_, timestamp_, multiple_, atom_pair_, utf8_string_, text_, stamp_;
  int wake_[2] = {-1, -1};  // set() and the destructor wake the server through this pipe

  // Used only by the clipboard thread.
  std::string served_;           // the text handed out while we own the selection
  bool serving_ = false;         // whether we own it
  Time owned_since_ = 0;         // the time stamp the selection was taken with
  bool stamp_in_flight_ = false;  // a property change asked for a server time stamp

  std::mutex mutex_;
  std::condition_variable done_;
  std::string wanted_;
  std::uint64_t asked_ = 0, answered_ = 0;  // set() requests made and carried out
  bool owned_ = false, stopping_ = false;
  std::thread server_;
};

}  // namespace screen::desktop
