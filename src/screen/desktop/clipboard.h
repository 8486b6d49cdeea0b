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
  // Opens the connection and starts serving; owns nothing until set().
  Clipboard();
  ~Clipboard();
  Clipboard(const Clipboard&) = delete;
  Clipboard& operator=(const Clipboard&) = delete;

  // Whether the connection could be opened.
  bool usable() const { return display_ != nullptr; }
  // Makes `text` the clipboard's content; returns once the selection is owned
  // (true) or could not be taken in time (false).
  bool set(const std::string& text);

 private:
  void serve();
  void handle(XEvent& event);
  void answer(const XSelectionRequestEvent& request);
  void take_ownership(Time when);
  void ask_for_time_stamp();

  Display* display_ = nullptr;
  Window window_ = 0;
  Atom clipboard_, targets_, utf8_string_, text_, stamp_;
  int wake_[2] = {-1, -1};  // set() and the destructor wake the server through this pipe

  // Used only by the clipboard thread.
  std::string served_;           // the text handed out while we own the selection
  bool serving_ = false;         // whether we own it
  bool stamp_in_flight_ = false;  // a property change asked for a server time stamp

  std::mutex mutex_;
  std::condition_variable done_;
  std::string wanted_;
  std::uint64_t asked_ = 0, answered_ = 0;  // set() requests made and carried out
  bool owned_ = false, stopping_ = false;
  std::thread server_;
};

}  // namespace screen::desktop
