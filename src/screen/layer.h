// The display-and-keyboard services the game and the notation call. They work
// on the layer installed with install_layer(): one page, one key buffer and one
// random generator, behind a host that stands for the desktop.
//
// Every service first ends the program if the window was closed. Requests the
// page refuses (a text position outside the grid, drawing in the text mode, an
// unknown mode, a table index out of bounds) become run-time errors: the host
// asks "Continue?", and Yes skips the step while No ends the program.
#pragma once
#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <source_location>
#include <string>
#include <string_view>
#include <vector>

#include "screen/host.h"
#include "screen/keys.h"
#include "screen/page.h"
#include "screen/random.h"

namespace screen {

using Where = std::source_location;

inline constexpr int kIllegalFunctionCall = 5;
inline constexpr int kSubscriptOutOfRange = 9;

// Status of a program ended by No in the run-time error dialog.
inline constexpr int kStatusStoppedByError = 1;

class Layer {
 public:
  explicit Layer(Host& host) : host_(host) {}

  Host& host() { return host_; }
  KeyBuffer& keys() { return keys_; }
  KeyPace& key_pace() { return key_pace_; }

  // Runs `read` on the page under the page lock (presentation and tests).
  template <class F>
  auto read_page(F&& read) const {
    std::lock_guard lock(page_mutex_);
    return read(page_);
  }
  // Runs `change` on the page under the page lock and marks the page changed.
  template <class F>
  auto change_page(F&& change) {
    std::lock_guard lock(page_mutex_);
    struct Bump {
      std::atomic<std::uint64_t>& v;
      ~Bump() { v.fetch_add(1, std::memory_order_release); }
    } bump{version_};
    return change(page_);
  }
  // Grows by one with every change of the page.
  std::uint64_t version() const { return version_.load(std::memory_order_acquire); }

  double next_random() { return random_source_ ? random_source_() : random_.next(); }
  void reseed(double seed) { random_reseed_ ? random_reseed_(seed) : random_.reseed(seed); }
  // Replaces the generator by `source` (tests that script the dice); `reseed`,
  // when given, takes the reseeds that the replaced generator would have taken.
  void use_random_source(std::function<double()> source, std::function<void(double)> reseed = {}) {
    random_source_ = std::move(source);
    random_reseed_ = std::move(reseed);
  }

 private:
  Host& host_;
  mutable std::mutex page_mutex_;
  Page page_;
  std::atomic<std::uint64_t> version_{0};
  KeyBuffer keys_;
  KeyPace key_pace_;
  Random random_;
  std::function<double()> random_source_;
  std::function<void(double)> random_reseed_;
};

// Installs the layer the services below work on (nullptr uninstalls).
void install_layer(Layer* layer);
Layer& layer();

// Screen modes 0 (text), 1, 7 and 13 (320 x 200 in 4, 16, 256 colours).
void set_mode(int mode, Where where = Where::current());
// Text foreground colour (modes 0, 7 and 13).
void select_color(int colour, Where where = Where::current());
// Text cursor to (row, column), both from 1.
void locate(int row, int col, Where where = Where::current());
// Prints CP437 text and ends the line; several pieces print back to back.
void print(std::string_view text, Where where = Where::current());
void print(std::initializer_list<std::string_view> pieces, Where where = Where::current());
void clear_screen(Where where = Where::current());

void draw_line(int x1, int y1, int x2, int y2, int colour, Where where = Where::current());
void draw_box(int x1, int y1, int x2, int y2, int colour, Where where = Where::current());
void fill_box(int x1, int y1, int x2, int y2, int colour, Where where = Where::current());
void plot(int x, int y, int colour, Where where = Where::current());

// The next waiting key: "", one character, or NUL and a scan code. An empty
// poll returns at once after a key or a drawing, else after a short wait that
// grows over a run of empty polls (see KeyPace); a key ends it at once.
std::string poll_key();

// Uniform in [0, 1) with 24 significant bits.
double random_number();
void reseed(double seed);
// Seconds since midnight, with their fraction.
double tick_clock();

void wait_for_window();
void set_title(std::string_view title);
void request_full_screen();
void set_clipboard(std::string_view text);
void run_shell(std::string_view command);
// "[LINUX][64BIT]" or "[LINUX][32BIT]", by the build's word size.
std::string platform_tag();
[[noreturn]] void end_program();

// Reports run-time error `code` raised at `where` (see the comment at the top).
void raise_error(int code, Where where);

}  // namespace screen
