#include "screen/layer.h"

#include <cassert>
#include <cstdlib>

namespace screen {
namespace {

Layer* installed = nullptr;

// Window close ends the program at the program thread's next service call.
Layer& open_layer() {
  Layer& l = layer();
  if (l.host().close_requested()) l.host().end_program(0);
  return l;
}

// Every service but the key poll: the program no longer waits for a key, and
// the host may need to look for drawing again.
Layer& live() {
  Layer& l = open_layer();
  if (l.key_pace().other_service_called()) l.host().key_wait_ended();
  return l;
}

const char* message_of(int code) {
  switch (code) {
    case kIllegalFunctionCall: return "Illegal function call";
    case kSubscriptOutOfRange: return "Subscript out of range";
    default: return "Unprintable error";
  }
}

// "game/board.cpp:42": the source file below src/, and the line.
std::string place_of(Where where) {
  std::string_view file = where.file_name();
  if (auto at = file.rfind("src/"); at != std::string_view::npos) file.remove_prefix(at + 4);
  return std::string(file) + ":" + std::to_string(where.line());
}

// Drawing is refused while the text mode is shown.
bool drawable(Layer& l, Where where) {
  if (l.read_page([](const Page& p) { return p.graphics(); })) return true;
  raise_error(kIllegalFunctionCall, where);
  return false;
}

}  // namespace

void install_layer(Layer* layer) { installed = layer; }

Layer& layer() {
  assert(installed && "no display layer installed");
  return *installed;
}

void raise_error(int code, Where where) {
  Host& host = layer().host();
  if (!host.ask_continue(code, place_of(where), message_of(code))) host.end_program(kStatusStoppedByError);
}

void set_mode(int mode, Where where) {
  Layer& l = live();
  if (!Page::is_mode(mode)) return raise_error(kIllegalFunctionCall, where);
  l.change_page([&](Page& p) { p.set_mode(mode); });
}

void select_color(int colour, Where where) {
  Layer& l = live();
  if (l.read_page([](const Page& p) { return p.mode() == 1; })) return raise_error(kIllegalFunctionCall, where);
  l.change_page([&](Page& p) { p.select_color(colour); });
}

void locate(int row, int col, Where where) {
  Layer& l = live();
  if (!l.change_page([&](Page& p) { return p.locate(row, col); })) raise_error(kIllegalFunctionCall, where);
}

void print(std::string_view text, Where where) { print({text}, where); }

void print(std::initializer_list<std::string_view> pieces, Where) {
  live().change_page([&](Page& p) { p.print(std::vector<std::string_view>(pieces)); });
}

void clear_screen(Where) {
  live().change_page([](Page& p) { p.clear(); });
}

void draw_line(int x1, int y1, int x2, int y2, int colour, Where where) {
  Layer& l = live();
  if (drawable(l, where)) l.change_page([&](Page& p) { p.line(x1, y1, x2, y2, colour); });
}

void draw_box(int x1, int y1, int x2, int y2, int colour, Where where) {
  Layer& l = live();
  if (drawable(l, where)) l.change_page([&](Page& p) { p.box(x1, y1, x2, y2, colour); });
}

void fill_box(int x1, int y1, int x2, int y2, int colour, Where where) {
  Layer& l = live();
  if (drawable(l, where)) l.change_page([&](Page& p) { p.fill_box(x1, y1, x2, y2, colour); });
}

void plot(int x, int y, int colour, Where where) {
  Layer& l = live();
  if (drawable(l, where)) l.change_page([&](Page& p) { p.plot(x, y, colour); });
}

std::string poll_key() {
  Layer& l = open_layer();
  std::string key = l.keys().pop();
  if (key.empty()) {
    l.host().await_key(l.keys(), l.key_pace().empty_poll(l.version()));
    open_layer();  // the window may have been closed during the wait
    key = l.keys().pop();
  }
  if (!key.empty() && l.key_pace().key_taken()) l.host().key_wait_ended();
  return key;
}

double random_number() { return live().next_random(); }

void reseed(double seed) { live().reseed(seed); }

double tick_clock() {
  live();
  return clock_seconds();
}

void wait_for_window() { live().host().wait_for_window(); }

void set_title(std::string_view title) { live().host().set_title(std::string(title)); }

void request_full_screen() { live().host().request_full_screen(); }

void set_clipboard(std::string_view text) { live().host().set_clipboard(std::string(text)); }

void run_shell(std::string_view command) {
  live().host().run_shell(std::string(command));
  live();  // a close during the command takes effect once it has returned
}

std::string platform_tag() { return sizeof(void*) == 8 ? "[LINUX][64BIT]" : "[LINUX][32BIT]"; }

void end_program() {
  layer().host().end_program(0);
  std::_Exit(0);  // a host's end_program never returns; this only keeps the promise
}

}  // namespace screen
