// A stand-in program for the end-to-end tests and the benchmark. It runs under
// the real desktop host, draws a known page and then does what its options
// say, reporting each step on stdout so that a test can follow it:
//
//   --title TEXT      set the window title (default "Quorvelandine probe")
//   --full-screen     request full screen
//   --picture FILE    write the page's picture as a 640 x 400 PPM
//   --clipboard TEXT  put TEXT on the clipboard
//   --error           raise a run-time error (a text position outside the grid)
//   --shell COMMAND   run COMMAND through the shell
//   --gate STEP       before STEP (error, shell or poll) wait for a line on stdin
//   --latency N       time N keys from the type-ahead buffer to the poll, then end
//   --full-screen-limit S  wait up to S seconds for each full-screen change around a shell command
//
// Then it polls keys for ever, printing "key" and each key's bytes in hex.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "screen/desktop/desktop.h"
#include "screen/cp437.h"
#include "screen/layer.h"
#include "ppm.h"

namespace {

struct Options {
  std::string title = "Quorvelandine probe", picture, clipboard, shell;
  bool full_screen = false, error = false;
  std::set<std::string> gates;
  int latency_keys = 0;
  std::chrono::milliseconds full_screen_limit = screen::desktop::DesktopHost::kFullScreenLimit;
} options;

void say(const std::string& line) { std::cout << line << std::endl; }

void pass_gate(const std::string& step) {
  if (!options.gates.count(step)) return;
  say("gate " + step);
  std::string line;
  std::getline(std::cin, line);
}

// All 256 colours of mode 13 in a 16 x 16 grid, with text over it.
void draw_page() {
  screen::set_mode(13);
  for (int n = 0; n < 256; ++n) {
    int x = (n % 16) * 20, y = (n / 16) * 12;
    screen::fill_box(x, y, x + 19, y + 11, n);
  }
  screen::draw_line(0, 199, 319, 192, 14);
  screen::locate(1, 1);
  screen::print("Quorvelandine probe 0123456789");
  screen::select_color(12);
  screen::locate(13, 5);
  screen::print(screen::to_cp437("╔═╗ ☺ ░▒▓ █"));
}

void write_picture(const std::string& path) {
  ppm::Picture picture{screen::kPictureWidth, screen::kPictureHeight, {}};
  screen::layer().read_page([&](const screen::Page& page) { page.picture(picture.rgb); });
  if (!ppm::write_ppm(path, picture)) std::fprintf(stderr, "probe: cannot write %s\n", path.c_str());
}

std::string hex(const std::string& key) {
  std::string text;
  char byte[4];
  for (unsigned char c : key) {
    std::snprintf(byte, sizeof byte, " %02x", c);
    text += byte;
  }
  return text;
}

// Keys pushed at random moments by a thread standing in for the keyboard
// callback; reports how long each took to come out of the poll.
[[noreturn]] void measure_latency(int keys) {
  using Clock = std::chrono::steady_clock;
  std::vector<std::atomic<Clock::rep>> pushed(keys);
  std::thread typist([&] {
    std::mt19937 chance(1);
    for (int i = 0; i < keys; ++i) {
      std::this_thread::sleep_for(std::chrono::microseconds(2000 + chance() % 18000));
      pushed[i] = Clock::now().time_since_epoch().count();
      screen::layer().keys().push("a");
    }
  });
  std::vector<double> micros;
  while (int(micros.size()) < keys)
    if (!screen::poll_key().empty()) {
      auto arrived = Clock::time_point(Clock::duration(pushed[micros.size()].load()));
      micros.push_back(std::chrono::duration<double, std::micro>(Clock::now() - arrived).count());
    }
  typist.join();
  std::sort(micros.begin(), micros.end());
  std::printf("latency keys %d median_us %.0f p99_us %.0f max_us %.0f\n", keys, micros[keys / 2],
              micros[keys * 99 / 100], micros.back());
  screen::end_program();
}

void probe() {
  screen::wait_for_window();
  say("window");
  screen::set_title(options.title);
  if (options.full_screen) screen::request_full_screen();
  say("tag " + screen::platform_tag());
  if (options.latency_keys) measure_latency(options.latency_keys);
  draw_page();
  if (!options.picture.empty()) write_picture(options.picture);
  say("drawn");
  if (!options.clipboard.empty()) {
    screen::set_clipboard(options.clipboard);
    say("clipboard set");
  }
  if (options.error) {
    pass_gate("error");
    screen::locate(26, 1);
    say("went on");
  }
  if (!options.shell.empty()) {
    pass_gate("shell");
    screen::run_shell(options.shell);
    say("shell returned");
  }
  pass_gate("poll");
  say("polling");
  for (;;)
    if (std::string key = screen::poll_key(); !key.empty()) say("key" + hex(key));
}

}  // namespace

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    std::string option = argv[i];
    auto value = [&] { return i + 1 < argc ? std::string(argv[++i]) : std::string(); };
    if (option == "--title") options.title = value();
    else if (option == "--full-screen") options.full_screen = true;
    else if (option == "--picture") options.picture = value();
    else if (option == "--clipboard") options.clipboard = value();
    else if (option == "--error") options.error = true;
    else if (option == "--shell") options.shell = value();
    else if (option == "--gate") options.gates.insert(value());
    else if (option == "--latency") options.latency_keys = std::stoi(value());
    else if (option == "--full-screen-limit") options.full_screen_limit = std::chrono::seconds(std::stoi(value()));
    else {
      std::fprintf(stderr, "probe: unknown option %s\n", option.c_str());
      return 2;
    }
  }
  screen::desktop::run("probe", probe, options.full_screen_limit);
}
