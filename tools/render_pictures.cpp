// Renders the README's pictures from the headless page: the adapter menu, and a
// game dealt to stage 4 in the three looks of the adapter profiles 1, 2 and 5.
//
//   render_pictures <folder>          writes the PNG files into <folder>
//   render_pictures --check <folder>  fails if any file there differs from a fresh render
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "game/state.h"
#include "headless/scripted_run.h"
#include "png.h"

namespace {

struct Picture {
  const char* file;
  std::vector<std::string> keys;  // typed one by one in the run that is pictured
};

const Picture kPictures[] = {
    {"menu.png", {}},
    {"board-profile1.png", {"1", " ", " ", " ", " "}},
    {"board-profile2.png", {"2", " ", " ", " ", " "}},
    {"board-profile5.png", {"5", " ", " ", " ", " "}},
};

// Runs the program on a scripted host until its keys are used up; the dice come
// from a fixed seed so every render deals the same game.
std::vector<std::uint8_t> render(const Picture& picture) {
  headless::ScriptedLayer s;
  screen::Random dice;
  dice.reseed(1987.0);
  s.layer.use_random_source([&] { return dice.next(); });
  for (const auto& key : picture.keys) s.host.type({key});
  game::reset_state();
  headless::run_main_module();
  return headless::picture_of(s);
}

}  // namespace

int main(int argc, char** argv) {
  bool check = argc == 3 && std::string(argv[1]) == "--check";
  if (argc != 2 && !check) {
    std::fprintf(stderr, "usage: render_pictures [--check] <folder>\n");
    return 2;
  }
  std::string folder = argv[argc - 1];
  int failures = 0;
  if (!check) std::filesystem::create_directories(folder);
  for (const Picture& picture : kPictures) {
    std::string path = folder + "/" + picture.file;
    std::vector<std::uint8_t> rgb = render(picture);
    if (!check) {
      if (!tools::write_png(path, screen::kPictureWidth, screen::kPictureHeight, rgb)) {
        std::fprintf(stderr, "render_pictures: cannot write %s\n", path.c_str());
        ++failures;
      }
      continue;
    }
    int w, h;
    std::vector<std::uint8_t> stored;
    if (!tools::read_png(path, w, h, stored) || w != screen::kPictureWidth || h != screen::kPictureHeight ||
        stored != rgb) {
      std::fprintf(stderr, "render_pictures: %s differs from the program's page\n", path.c_str());
      ++failures;
    }
  }
  return failures == 0 ? 0 : 1;
}
