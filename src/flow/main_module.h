// The main module: start-up once, then the game flow until the program ends.
// It sits above the game and the notation and is the only place that joins them:
// the key loops deal the stages and make the notation requests.
#pragma once

namespace flow {

// Runs on the program thread; never returns (the run ends by program end).
[[noreturn]] void main_module();

}  // namespace flow
