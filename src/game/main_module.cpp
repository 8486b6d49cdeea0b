#include "game/main_module.h"

#include "screen/layer.h"

namespace game {

// Placeholder until the game flow lands: the start-up's window steps, then Esc ends the run.
void main_module() {
  screen::wait_for_window();
  screen::set_title("Quorvelandine for Chess");
  screen::request_full_screen();
  for (;;)
    if (screen::poll_key() == "\x1b") screen::end_program();
}

}  // namespace game
