// The desktop host: the Host the layer talks to when the program runs in a real
// window. The program thread calls the Host services; the window thread (the
// process main thread, which runs freeglut) takes over the requests that need
// the window and reports back what it has done. This class is that hand-over;
// window.cpp drives the window on freeglut's connection, window_watch.cpp
// follows it on a connection of its own, and clipboard.cpp and error_dialog.cpp
// talk to the X server on connections of their own.
#pragma once
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "screen/host.h"

namespace screen {
class Layer;
}

namespace screen::desktop {

class Clipboard;

// What the window thread has to carry out on its next turn.
struct WindowRequests {
  std::optional<std::string> title;
  std::optional<bool> full_screen;  // true: enter full screen, false: leave it
  std::uint64_t full_screen_ticket = 0;  // which request that is, for full_screen_taken()
};

class DesktopHost : public Host {
 public:
  // How long a shell command waits, at most, for the window to leave or
  // re-enter full screen: a hung window manager must not hold the program.
  static constexpr std::chrono::milliseconds kFullScreenLimit{2000};

  explicit DesktopHost(std::chrono::milliseconds full_screen_limit = kFullScreenLimit);
  ~DesktopHost() override;

  // Host services, called on the program thread.
  void wait_for_window() override;
  void set_title(const std::string& title) override;
  void request_full_screen() override;
  void set_clipboard(const std::string& text) override;
  void run_shell(const std::string& command) override;
  bool ask_continue(int code, const std::string& place, const std::string& message) override;
  [[noreturn]] void end_program(int status) override;
  bool close_requested() override;
  void await_key(KeyBuffer& keys, std::chrono::milliseconds limit) override;
  void key_wait_ended() override;

  // Window side, called on the window thread.
  // The bound on each full-screen change.
  std::chrono::milliseconds full_screen_limit() const { return full_screen_limit_; }
  // The page the window shows; a key wait then wakes the window when it has changed.
  void set_shown_layer(const Layer& layer) { layer_ = &layer; }
  // Readable while the window has something to do: the program asked for
  // something, or drew and now waits for a key.
  int wake_fd() const { return wake_fd_; }
  // Whether the program thread waits for a key: it draws nothing until a key
  // comes or it calls another service, and either wakes the window.
  bool program_waits_for_key() const { return waiting_for_key_.load(); }
  // Whether the program has shown a page yet: it drew and then waited for a
  // key, or raised the run-time error dialog. Until then the page may be the
  // blank one it starts with, or half drawn.
  bool page_shown() const { return page_shown_.load(); }
  // Clears wake_fd(); the window then looks for what there is to do.
  void take_wake();
  // The window exists; `x_window` is its X id (the dialog is transient for it).
  void window_opened(unsigned long x_window);
  // Takes what the program asked for since the last turn.
  WindowRequests take_requests();
  // Whether the window is in full screen, as read back from it after a change,
  // and whether the change under way, if any, has settled.
  void full_screen_shown(bool on, bool settled);
  // The window thread has taken full-screen request `ticket`, reading the
  // window back just before: `on` is what it was then.
  void full_screen_taken(std::uint64_t ticket, bool on);
  // The close button: the program ends at its next service call.
  void window_closed(KeyBuffer& keys);
  // While the run-time error dialog is up, the main window takes no keys.
  bool dialog_open() const { return dialog_open_.load(); }

 private:
  // Asks for full screen on or off and waits (bounded) until the window shows it.
  // Returns whether the window was in full screen before.
  bool change_full_screen_and_wait(bool on);
  // Makes wake_fd() readable.
  void wake_window();
  // Wakes the window if the page changed since the last call: what was drawn
  // before the program stops to wait is complete, so it is shown at once.
  void show_drawn_page();

  // Set once, before either thread uses them.
  const std::chrono::milliseconds full_screen_limit_;
  const int wake_fd_;

  // Guarded by mutex_; changed_ tells the program thread of each change.
  std::mutex mutex_;
  std::condition_variable changed_;
  bool window_exists_ = false;
  unsigned long x_window_ = 0;
  std::optional<std::string> title_;
  std::optional<bool> full_screen_request_;  // for the window thread's next turn
  std::uint64_t full_screen_asked_ = 0, full_screen_taken_ = 0;  // requests made and taken
  std::uint64_t full_screen_settled_ = 0;  // the last request taken whose change has settled
  bool full_screen_ = false;        // what the window is, read back from it
  bool full_screen_at_taking_ = false;  // what it was when the last request was taken

  // Read and written by both threads without the mutex.
  std::atomic<bool> closed_{false};
  std::atomic<bool> dialog_open_{false};
  std::atomic<bool> waiting_for_key_{false};
  std::atomic<bool> page_shown_{false};
  std::atomic<const Layer*> layer_{nullptr};

  // The program thread's own.
  std::unique_ptr<Clipboard> clipboard_;  // opened with the first clipboard text
  std::uint64_t announced_version_ = ~std::uint64_t{0};
};

}  // namespace screen::desktop
