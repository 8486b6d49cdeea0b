// What the layer needs of the desktop: the window, the clipboard, the shell and
// the run-time error dialog. The desktop host (screen/desktop) is the real one;
// unit tests use a scripted host.
#pragma once
#include <chrono>
#include <string>

namespace screen {

class KeyBuffer;

class Host {
 public:
  virtual ~Host() = default;

  virtual void wait_for_window() = 0;
  virtual void set_title(const std::string& title) = 0;
  // Asks for stretched, unsmoothed full screen; returns at once.
  virtual void request_full_screen() = 0;
  // Makes `text` the clipboard's content; returns once it is owned.
  virtual void set_clipboard(const std::string& text) = 0;
  // Runs `command` through /bin/sh and returns when it has ended.
  virtual void run_shell(const std::string& command) = 0;
  // The run-time error dialog: true for Yes (go on), false for No.
  virtual bool ask_continue(int code, const std::string& place, const std::string& message) = 0;
  // Ends the process with `status`.
  [[noreturn]] virtual void end_program(int status) = 0;
  // Whether the window's close button was pressed.
  virtual bool close_requested() = 0;
  // Called by a key poll that found `keys` empty: shows what was drawn, then
  // waits up to `limit` (zero: not at all) for a key or the close button.
  virtual void await_key(KeyBuffer& keys, std::chrono::milliseconds limit) = 0;
  // The program goes on after key polls that waited: a key came, or it calls
  // another service.
  virtual void key_wait_ended() {}
};

}  // namespace screen
