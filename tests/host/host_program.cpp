/*
 * Supplies the test's scripted reply whenever the program waits, at the prompt or the error
 * screen, and throws if neither fits.
 */
#include "host_program.h"

#include <cstdlib>
#include <stdexcept>

namespace tarvelin::hosttest {

namespace {
constexpr int kErrorRow = 20;
}  // namespace

void HostProgram::waiting() {
  printer_.onIdle();
  if (vm.cursorVisible()) {
    // The prompt shows the cursor; nothing else the program waits in does.
    if (answers_.empty()) throw std::logic_error("the prompt waits for an answer the test lacks");
    Answer next = std::move(answers_.front());
    // Removed before its callback runs, so the callback can queue further answers.
    answers_.pop_front();
    if (next.before) next.before();
    vm.type(next.text);
    vm.pressKey('\r');
    return;
  }
  const std::string row = vm.rowText(kErrorRow);
  const std::size_t word = row.find("Error");
  if (word == std::string::npos) throw std::logic_error("waiting outside the prompt: " + row);
  // Skips the five letters of "Error"; atoi passes over spaces, so "Error 53" gives 53.
  errorsShown_.push_back(std::atoi(row.c_str() + word + 5));
  if (!errorResponses_.empty()) {
    auto respond = std::move(errorResponses_.front());
    errorResponses_.pop_front();
    if (respond) respond();
  }
  vm.pressKey('q');
}

}  // namespace tarvelin::hosttest
