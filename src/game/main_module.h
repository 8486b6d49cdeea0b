// The main module: start-up once, then the game flow until the program ends.
#pragma once

namespace game {

// Runs on the program thread; never returns (the run ends by program end).
[[noreturn]] void main_module();

}  // namespace game
