// A host without a window, for running the program on the headless page (the
// unit tests, the README's picture renderer, the end-to-end suite's page tools):
// keys come from a script, the clipboard, shell commands and dialog questions
// are recorded, and the program's end is thrown so a caller can unwind. Install
// it with ScriptedLayer, which also installs a fresh layer.
#pragma once
#include <chrono>
#include <deque>
#include <stdexcept>
#include <string>
#include <vector>

#include "screen/layer.h"

namespace headless {

// Thrown when a poll finds the buffer empty and the script has no keys left.
struct ScriptEnded : std::runtime_error {
  ScriptEnded() : std::runtime_error("key script ended") {}
};
// Thrown by program end.
struct ProgramEnded : std::runtime_error {
  int status;
  explicit ProgramEnded(int s) : std::runtime_error("program ended"), status(s) {}
};

struct Question {
  int code;
  std::string place, message;
};

class ScriptedHost : public screen::Host {
 public:
  // Each batch is typed at once into the buffer when a poll finds it empty.
  std::deque<std::vector<std::string>> batches;
  std::deque<bool> answers;  // run-time error dialog: true = Yes
  std::vector<std::string> clipboard, shell;
  // The window calls in the order made: "wait for window", "title <t>", "full screen".
  std::vector<std::string> window_calls;
  std::vector<Question> questions;
  std::vector<std::chrono::milliseconds> waits;  // the limit of every empty poll
  int ended_waits = 0;                           // key_wait_ended() calls
  int empty_polls = 0;
  bool closed = false;

  void wait_for_window() override { window_calls.push_back("wait for window"); }
  void set_title(const std::string& t) override { window_calls.push_back("title " + t); }
  void request_full_screen() override { window_calls.push_back("full screen"); }
  void set_clipboard(const std::string& t) override { clipboard.push_back(t); }
  void run_shell(const std::string& c) override { shell.push_back(c); }
  bool ask_continue(int code, const std::string& place, const std::string& message) override {
    questions.push_back({code, place, message});
    if (answers.empty()) throw std::logic_error("unexpected run-time error: " + message + " at " + place);
    bool yes = answers.front();
    answers.pop_front();
    return yes;
  }
  [[noreturn]] void end_program(int status) override { throw ProgramEnded(status); }
  bool close_requested() override { return closed; }
  void await_key(screen::KeyBuffer& keys, std::chrono::milliseconds limit) override {
    ++empty_polls;
    waits.push_back(limit);
    if (batches.empty()) throw ScriptEnded();
    for (auto& k : batches.front()) keys.push(k);
    batches.pop_front();
  }
  void key_wait_ended() override { ++ended_waits; }

  // Queues keys to arrive one per empty poll, as typed slowly.
  void type(std::initializer_list<std::string> keys) {
    for (auto& k : keys) batches.push_back({k});
  }
  // Queues keys that arrive together, as typed quickly.
  void type_at_once(std::vector<std::string> keys) { batches.push_back(std::move(keys)); }
};

// A scripted host with a fresh layer installed for the test's lifetime.
struct ScriptedLayer {
  ScriptedHost host;
  screen::Layer layer{host};
  ScriptedLayer() { screen::install_layer(&layer); }
  ~ScriptedLayer() { screen::install_layer(nullptr); }
  ScriptedLayer(const ScriptedLayer&) = delete;
  ScriptedLayer& operator=(const ScriptedLayer&) = delete;

  int pixel(int x, int y) const {
    return layer.read_page([&](const screen::Page& p) { return p.pixel(x, y); });
  }
  template <class F>
  auto page(F&& f) const {
    return layer.read_page(std::forward<F>(f));
  }
};

inline const std::string kEnter = "\r", kEsc = "\x1b", kSpace = " ";

}  // namespace headless
