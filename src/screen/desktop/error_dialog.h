// The run-time error dialog: a small modal window on an X connection of its own,
// transient for the program's window, that asks whether to go on.
#pragma once
#include <functional>
#include <string>

namespace screen::desktop {

// Shows error `code`, the `place` it was raised at, its `message` and
// "Continue?" with Yes and No, and waits for the answer: a click on a button,
// Y or Enter for Yes, N or Esc for No. `parent` is the main window's X id (0
// for none). The dialog gives up with No once `give_up()` turns true (it is
// asked a few times a second), and when no dialog can be shown at all.
bool ask_in_dialog(unsigned long parent, int code, const std::string& place, const std::string& message,
                   const std::function<bool()>& give_up);

}  // namespace screen::desktop
