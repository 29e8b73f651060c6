#pragma once

// Runs the whole program on the test machine: the Driver started through the run-time's
// start-up, files and printer in memory, and keys typed the way a user types them: an
// answer when the program waits at the prompt, a key when the error screen waits. Keys typed
// ahead of time would be taken by the listing's key polls.

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "virtual/virtual_machine.h"
#include "program/program.h"

namespace tarvelin::testing {

using platform::Call;
using platform::Event;
using platform::VirtualMachine;

class ProgramTest : public ::testing::Test {
 protected:
  explicit ProgramTest(std::uint8_t displayMode = 3) : vm(displayMode) {
    vm.onKeyTest([this] { script(); });
  }

  ExitKind run(RuntimeOptions options = {}) {
    program = std::make_unique<Program>(vm, options);
    return program->run();
  }

  // Typed with Enter at the next prompt; `then` may type ahead what follows.
  void answer(std::string_view text, std::function<void()> then = {}) {
    answers_.push_back({std::string(text), std::move(then)});
  }
  // Lists `name` and then ends the program at the next prompt.
  void listThenEnd(std::string_view name) {
    answer(name);
    answer("");
  }
  // What the user does when the error screen next waits (by default, a key).
  void atErrorScreen(std::function<void()> respond = {}) {
    errorResponses_.push_back(std::move(respond));
  }

  // The error screen's row 20 is kept in `row20` when it next waits; then a key is pressed.
  void keepErrorRow(std::string& row20) {
    atErrorScreen([this, &row20] {
      row20 = vm.rowText(20);
      vm.pressKey('q');
    });
  }
  // Row 20 as the error screen shows `code` on an 80-column screen.
  static std::string errorLine(int code) {
    return std::string(14, ' ') + "Error  " + std::to_string(code) +
           "   Please correct and press enter.";
  }

  // Runs at every key test while the program is not at the prompt (the listing's polls and
  // the error screen's wait).
  void whilePolling(std::function<void()> observer) { pollObserver_ = std::move(observer); }
  // Records row `r` at every such key test.
  void watchRow(int r) {
    whilePolling([this, r] { watched_.push_back(vm.rowText(r)); });
  }
  const std::vector<std::string>& watched() const { return watched_; }

  bool errorScreenShown() const {
    return vm.rowText(20).find("Please correct") != std::string::npos ||
           vm.rowText(21).find("Please correct") != std::string::npos;
  }

  std::string row(int r) const { return vm.rowText(r); }

  VirtualMachine vm;
  std::unique_ptr<Program> program;

 private:
  struct Answer {
    std::string text;
    std::function<void()> then;
  };

  void script() {
    const bool atPrompt = vm.cursorVisible();
    if (!atPrompt && pollObserver_) pollObserver_();
    if (vm.keysLeft() != 0) return;
    if (atPrompt && !answers_.empty()) {
      Answer next = std::move(answers_.front());
      answers_.pop_front();
      vm.type(next.text);
      vm.pressKey('\r');
      if (next.then) next.then();
    } else if (!atPrompt && errorScreenShown() && !errorResponses_.empty()) {
      auto respond = std::move(errorResponses_.front());
      errorResponses_.pop_front();
      if (respond) {
        respond();
      } else {
        vm.pressKey('q');
      }
    }
  }

  std::deque<Answer> answers_;
  std::deque<std::function<void()>> errorResponses_;
  std::function<void()> pollObserver_;
  std::vector<std::string> watched_;
};

inline std::string crlf() {
  return "\r\n";
}

}  // namespace tarvelin::testing
