// The program's window as the X server and the window manager see it, watched
// from an X connection of its own on the window thread: whether the window is
// in full screen (read back from the window every time something about it
// changes, never a record of what was asked), whether it still exists, and the
// full-screen changes themselves.
//
// What full screen is depends on the desktop, read anew each time:
// - a window manager that offers the full-screen state: that state on a window
//   covering a whole head;
// - a manager without it (one that only frames windows, or a stalled one): the window at least
//   the size of a head, set by this class, as near the head's corner as the
//   manager lets it be;
// - no manager: the window's own size and place over a head, set by this class.
#pragma once
#include <X11/Xlib.h>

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
  // `windowed_height` at its place until it has been seen out of it.
  void watch(Display* display, Window window, int windowed_width, int windowed_height);
  // Readable when something about the window has changed; then call take_events().
  int fd() const { return ConnectionNumber(display_); }
  // Reads what the server sent and follows it: full screen read back again,
  // and a change under way settled once the window or the manager answers it.
  void take_events();
  // Whether events were read in already (by a round trip) that take_events() has still to see.
  bool events_waiting() const;

  // Reads the window back now, whatever events are still on their way.
  void read_back();
  // Whether the window is in full screen, as last read back.
  bool full_screen() const { return shown_; }
  // Whether no change of full screen is under way: the last one sent shows,
  // or the window or the manager answered it otherwise (it cannot show).
  bool settled() const { return !asked_; }
  // Whether another client has destroyed the window.
  bool destroyed() const { return destroyed_; }

  // The program asks for full screen on or off: sent at once, even while an
  // Alt+Enter change is still under way, so the program's wait ends on it.
  void want(bool on);
  // Alt+Enter: the opposite of what the window is now, or of what the last
  // press asked for while that change is under way, so quick presses end in
  // the state their count says. Judged after a round trip, against all the
  // server did before the press.
  void toggle();
  // Takes the window off the screen (the program is about to end).
  void hide();

 private:
  struct Rect {
    int x = 0, y = 0, width = 0, height = 0;
    bool covers(const Rect& other) const;
  };
  enum class Manager { none, frames_only, full_screen_state };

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
  bool shows_full_screen(Manager manager, const Rect& window);
  void send(bool on);
  void settle();

  Display* display_ = nullptr;
  Window window_ = 0, root_ = 0;
  Atom supporting_check_, supported_, state_, state_full_screen_, motif_hints_;
  Window followed_check_ = 0;  // the manager's check window whose end is heard of
  bool shown_ = false;         // read back from the window
  bool level_ = false;         // full screen as the manager has it, or as it shows without one
  bool wanted_ = false;        // what the last press or request asked for
  std::optional<bool> asked_;  // the change sent and not yet settled
  unsigned long asked_serial_ = 0;  // the request that sent it
  Manager asked_through_ = Manager::none;
  Rect windowed_;              // where the window was when last out of full screen
  bool windowed_in_frame_ = false;  // whether a window manager had framed it then
  bool destroyed_ = false;
};

}  // namespace screen::desktop
