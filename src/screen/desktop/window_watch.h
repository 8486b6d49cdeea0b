// The program's window as the X server and the window manager see it, watched
// from an X connection of its own on the window thread: whether the window is
// in full screen (read back from the window every time something about it
// changes, never a record of what was asked), whether it still exists, and the
// full-screen changes themselves. With a window manager that offers the
// full-screen state, full screen is that state on a window covering a whole
// head; without one (or after it has gone) it is the window's own size and
// place over a head, which this class then sets itself.
#pragma once
#include <X11/Xlib.h>

#include <optional>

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
  // and the next queued change sent once the last one shows.
  void take_events();
  // Whether events were read in already (by a round trip) that take_events() has still to see.
  bool events_waiting() const;

  // Reads the window back now, whatever events are still on their way.
  void read_back();
  // Whether the window is in full screen, as last read back.
  bool full_screen() const { return shown_; }
  // Whether another client has destroyed the window.
  bool destroyed() const { return destroyed_; }

  // The program asks for full screen on or off: sent at once, even while an
  // Alt+Enter change is still under way, so the program's wait ends on it.
  void want(bool on);
  // Alt+Enter: the opposite of what the last press asked for. A press made
  // while a change is under way is sent when that change shows, so quick
  // presses end in the state their count says.
  void toggle();
  // Takes the window off the screen (the program is about to end).
  void hide();

 private:
  struct Rect {
    int x = 0, y = 0, width = 0, height = 0;
    bool covers(const Rect& other) const;
  };
  // The window's place on the root window; nullopt once it is gone.
  std::optional<Rect> place();
  // Whether a running window manager says it handles _NET_WM_STATE_FULLSCREEN.
  bool manager_does_full_screen();
  bool has_full_screen_state();
  // Whether the window covers one whole head (monitor) of the screen; `head` gets that head,
  // or the one under the window's centre.
  bool covers_a_head(const Rect& window, Rect& head);
  void send(bool on);
  void send_next();

  Display* display_ = nullptr;
  Window window_ = 0, root_ = 0;
  Atom supporting_check_, supported_, state_, state_full_screen_;
  bool shown_ = false;         // read back from the window
  bool wanted_ = false;        // what the last press or request asked for
  std::optional<bool> asked_;  // the change sent and not yet seen
  Rect windowed_;              // where the window was when last out of full screen
  bool destroyed_ = false;
};

}  // namespace screen::desktop
