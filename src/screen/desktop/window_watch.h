// The program's window as the X server and the window manager see it, watched
// from an X connection of its own on the window thread: whether the window is
// in full screen (read back from the window every time something about it
// changes, never a record of what was asked), whether it still exists, and the
// full-screen changes themselves.
//
// What full screen is depends on the desktop, read anew each time:
// - a window manager that offers the full-screen state: that state on a window
//   covering a whole head;
// - a manager without it (one that only frames windows, or a stalled one): the
//   window at least the size of a head, set by this class, as near the head's
//   corner as the manager lets it be;
// - no manager: the window's own size and place over a head, set by this class.
//
// One change is under way at a time, sent with one request. It is over when
// what it asked for is granted (the state under a manager that offers it,
// what shows otherwise), when the manager it went through comes or goes, or
// at its deadline; besides that, by the kind of manager it went through:
//
//   manager             asked through                    also over when
//   none                the window's size and place      at once: the server has done it
//   frames only         the same, redirected to it       its ConfigureNotify answering
//                                                        this very request comes
//   full-screen state   a _NET_WM_STATE message          (only when granted, or the deadline)
//   stalled             (seen as frames only)            (only the deadline)
//
// A press or a request of the program made meanwhile is sent once it is over,
// and again if a change that was over without showing is carried out after
// all (a manager's answer may be a late one to an earlier request).
#pragma once
#include <X11/Xlib.h>

#include <chrono>
#include <optional>
#include <vector>

namespace screen::desktop {

class WindowWatch {
 public:
  WindowWatch() = default;
  ~WindowWatch();
  WindowWatch(const WindowWatch&) = delete;
  WindowWatch& operator=(const WindowWatch&) = delete;

  // Starts watching `window` on `display`, a connection of its own that it
  // keeps. Out of full screen the window is `windowed_width` x
  // `windowed_height` at its place until it has been seen out of it. A change
  // is given up `limit` after it was sent, whatever the manager does.
  void watch(Display* display, Window window, int windowed_width, int windowed_height,
             std::chrono::milliseconds limit);
  // Readable when something about the window has changed; then call take_events().
  int fd() const { return ConnectionNumber(display_); }
  // Reads what the server sent, reads the window back and decides: a change
  // under way over or not, and what to send next. Call it also when
  // poll_timeout() has run out.
  void take_events();
  // Whether events were read in already (by a round trip) that take_events() has still to see.
  bool events_waiting() const;
  // How long the window thread may sleep, in ms, for a poll that would
  // otherwise wait `longest` (-1: for ever): no longer than to the deadline of
  // the change under way.
  int poll_timeout(int longest) const;

  // Reads the window back now, whatever events are still on their way.
  void read_back();
  // Whether the window shows full screen, as last read back: what the wait of
  // a shell command goes by.
  bool full_screen() const { return shows_full_screen_; }
  // Whether no change of full screen is under way (none then waits to be sent).
  bool settled() const { return !change_; }
  // Whether another client has destroyed the window.
  bool destroyed() const { return destroyed_; }

  // The program asks for full screen on or off: sent once the change under
  // way, if any, is over, so that the program's wait ends with its own.
  void want(bool on);
  // Alt+Enter: the opposite of what the window is now, or of what the last
  // press asked for while that is still to come, so quick presses end in the
  // state their count says. Judged after a round trip, against all the server
  // did before the press.
  void toggle();
  // Takes the window off the screen (the program is about to end).
  void hide();

 private:
  using Clock = std::chrono::steady_clock;
  struct Rect {
    int x = 0, y = 0, width = 0, height = 0;
    bool covers(const Rect& other) const;
    bool operator==(const Rect& other) const = default;
  };
  enum class Manager { none, frames_only, full_screen_state };
  // The change under way: what it asks, through which kind of manager, the
  // request it was sent with, and when it is given up.
  struct Change {
    bool on = false;
    Manager through = Manager::none;
    unsigned long request = 0;
    Clock::time_point deadline;
    bool answered = false;  // a frames-only manager's answer to `request` has come
  };

  // The window's place on the root window; nullopt once it is gone.
  std::optional<Rect> place();
  Manager manager();
  bool framed();
  // The check window of a running window manager that names one, or 0.
  Window manager_check_window();
  // Hears of that window's end from now on: the manager's exit.
  void follow_manager();
  // Whether a running window manager says it handles _NET_WM_STATE_FULLSCREEN.
  bool manager_offers_full_screen();
  bool has_full_screen_state();
  // The screen's heads (monitors) as the server has them now.
  std::vector<Rect> heads();
  // The head the window covers whole, or else the one under its centre.
  Rect head_of(const Rect& window, bool& covered);
  bool looks_full_screen(Manager manager, const Rect& window);
  // Takes a frames-only manager's ConfigureNotify, of request `serial` or
  // later, as the answer to the oldest change still waiting for one.
  void take_answer(unsigned long serial);
  // Whether what `change` asked for shows, or can no longer come.
  bool shows(const Change& change) const;
  // Whether the change under way is over, by the table above.
  bool over(const Change& change) const;
  // Ends the change under way if it is over and sends what is to come next.
  void decide();
  void send(bool on);

  Display* display_ = nullptr;
  Window window_ = 0, root_ = 0;
  Atom supporting_check_, supported_, state_, state_full_screen_, motif_hints_;
  Window followed_check_ = 0;  // the manager's check window whose end is heard of
  std::chrono::milliseconds limit_{0};
  // Read back by read_back():
  Manager manager_ = Manager::none;  // the kind of window manager running now
  bool shows_full_screen_ = false;   // the window covers a head as full screen does
  // Full screen as the manager has granted it: its state on the window, or
  // what shows without that state. Presses and changes compare with it.
  bool granted_full_screen_ = false;
  Rect windowed_;                    // where the window was when last out of full screen
  bool windowed_in_frame_ = false;   // whether a window manager had framed it then
  bool destroyed_ = false;
  // Decided by decide():
  std::optional<Change> change_;     // the change under way
  std::optional<bool> next_;         // asked for since it was sent, to be sent once it is over
  std::optional<Change> given_up_;   // the last change over without showing, which may still come
  bool wanted_ = false;              // what the last press or request asked for
};

}  // namespace screen::desktop
