// The headless page of a scripted run: the picture the real window must show
// after the same keys.
//
//   expected_page OUT.ppm [KEY...]  runs the program on a scripted host that types
//                                   the keys one at a time (xdotool's names Return,
//                                   Escape and space, or a single character) and
//                                   writes the page's 640 x 400 picture as a PPM
//   expected_page --viewer-host     prints the tablebase viewer's host of this build
#include <cstdio>
#include <string>

#include "game/state.h"
#include "headless/scripted_run.h"
#include "notation/viewer.h"
#include "ppm.h"

namespace {

// The key's text as the layer's poll gives it; empty for a name not known here.
std::string key_text(const std::string& name) {
  if (name == "Return") return "\r";
  if (name == "Escape") return "\x1b";
  if (name == "space") return " ";
  return name.size() == 1 ? name : "";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && std::string(argv[1]) == "--viewer-host") {
    std::printf("%.*s\n", int(notation::kViewerHost.size()), notation::kViewerHost.data());
    return 0;
  }
  if (argc < 2) {
    std::fprintf(stderr, "usage: expected_page OUT.ppm [KEY...] | expected_page --viewer-host\n");
    return 2;
  }
  headless::ScriptedLayer s;
  for (int i = 2; i < argc; ++i) {
    std::string key = key_text(argv[i]);
    if (key.empty()) {
      std::fprintf(stderr, "expected_page: unknown key %s\n", argv[i]);
      return 2;
    }
    s.host.type({key});
  }
  game::reset_state();
  headless::run_main_module();
  ppm::Picture picture{screen::kPictureWidth, screen::kPictureHeight, headless::picture_of(s)};
  if (!ppm::write_ppm(argv[1], picture)) {
    std::fprintf(stderr, "expected_page: cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
