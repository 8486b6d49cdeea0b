// Running the whole program on a scripted host: the unit tests, the README's
// picture renderer and the end-to-end suite's expected pages all do it.
#pragma once
#include <cstdint>
#include <vector>

#include "flow/main_module.h"
#include "headless/scripted_host.h"

namespace headless {

// Runs the main module until the key script ends (-1) or the program ends (its status).
inline int run_main_module() {
  try {
    flow::main_module();
  } catch (const ScriptEnded&) {
    return -1;
  } catch (const ProgramEnded& end) {
    return end.status;
  }
}

// The page as the window would show it: 640 x 400 RGB.
inline std::vector<std::uint8_t> picture_of(const ScriptedLayer& s) {
  std::vector<std::uint8_t> rgb;
  s.page([&](const screen::Page& p) { p.picture(rgb); });
  return rgb;
}

}  // namespace headless
