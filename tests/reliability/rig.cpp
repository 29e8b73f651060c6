#include "rig.h"

#include <malloc.h>

#include <cstdlib>
#include <filesystem>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <stdexcept>

#include "platform/platform.h"

namespace tarvelin::reliability {

namespace {

constexpr int kErrorRow = 20;
constexpr std::string_view kErrorWord = "Error";
constexpr std::string_view kPleaseCorrect = "Please correct";
constexpr std::uint8_t kAnyKey = 'q';

}  // namespace

Rig::Rig(host::HostDisk* disk, host::HostPrinter* printer)
    : hostDisk_(disk), hostPrinter_(printer) {
  vm.onKeyTest([this] { atKeyTest(); });
  // As the host wires them: a printer that names its jobs hears of every file opened.
  if (disk != nullptr && printer != nullptr) {
    disk->setOpenObserver([printer](const std::string& name) { printer->setListedFile(name); });
  }
}

void Rig::answers(std::vector<std::string> names) {
  onPrompt([names = std::move(names)](std::size_t prompt) {
    return prompt < names.size() ? names[prompt] : std::string();
  });
}

ExitKind Rig::run(RuntimeOptions options) {
  // Prompt numbers restart at 0 on each run, while errorsShown_ keeps growing across runs.
  prompts_ = 0;
  program_ = std::make_unique<Program>(*this, options);
  const ExitKind kind = program_->run();
  // Bytes sent since the last wait get one more chance to leave before the test looks at the
  // target.
  if (hostPrinter_ != nullptr) hostPrinter_->onIdle();
  return kind;
}

platform::Disk& Rig::disk() {
  return hostDisk_ != nullptr ? static_cast<platform::Disk&>(*hostDisk_) : vm.disk();
}

platform::Printer& Rig::printer() {
  return hostPrinter_ != nullptr ? static_cast<platform::Printer&>(*hostPrinter_) : vm.printer();
}

void Rig::installHandlers(platform::InterruptHandlers* handlers) {
  vm.installHandlers(handlers);
  if (hostDisk_ != nullptr) hostDisk_->setHandlers(handlers);
}

bool Rig::errorScreenShown() const {
  // On a 40-column screen the second half of the error line wraps to the next row.
  return vm.rowText(kErrorRow).find(kPleaseCorrect) != std::string::npos ||
         vm.rowText(kErrorRow + 1).find(kPleaseCorrect) != std::string::npos;
}

int Rig::codeShown() const {
  const std::string row = vm.rowText(kErrorRow);
  const std::size_t word = row.find(kErrorWord);
  if (word == std::string::npos) throw std::logic_error("no error code on row 20: " + row);
  // atoi skips blanks and stops at the first non-digit, so "Error 25 " gives 25.
  return std::atoi(row.c_str() + word + kErrorWord.size());
}

void Rig::atKeyTest() {
  // A visible cursor wins, so error text still on the screen does not make a prompt an error
  // screen.
  const bool atPrompt = vm.cursorVisible();
  const bool atErrorScreen = !atPrompt && errorScreenShown();
  if (!atPrompt && !atErrorScreen) {
    if (listing_) listing_();
    return;
  }
  // Typed keys not yet taken: the program is still reading what the script typed.
  if (vm.keysLeft() != 0) return;
  if (hostPrinter_ != nullptr) hostPrinter_->onIdle();
  if (atPrompt) {
    if (!answer_) throw std::logic_error("the prompt waits and the test gave no answers");
    vm.type(answer_(prompts_++));
    vm.pressKey('\r');
    return;
  }
  const int code = codeShown();
  if (keepErrors_) errorsShown_.push_back(code);
  // The response runs before the key is pressed, so a repair is in place when the program goes on.
  if (respond_) respond_(code);
  vm.pressKey(kAnyKey);
}

platform::PrintedRun TappedPrinter::printChars(std::uint8_t printer, Bytes text,
                                               platform::RunEnd end) {
  platform::PrintedRun run{0, platform::printer_status::kReady};
  for (Bytes part : {text, platform::runEndBytes(end)}) {
    for (const std::uint8_t& byte : part) {
      const std::size_t index = ++sent_;
      if (before_) before_(index);
      run.status = target_.printChars(printer, Bytes(&byte, 1), platform::RunEnd::None).status;
      if (platform::printer_status::refusesByte(run.status)) {
        refusals_.push_back({index, byte, run.status});
        return run;
      }
      ++run.accepted;
    }
  }
  return run;
}

void refuseLikeTheHost(Rig& rig, std::vector<TappedPrinter::Refusal> refusals) {
  // Shared because the handler's copy of scheduleNext outlives this call and must consume the same
  // list.
  auto pending = std::make_shared<std::vector<TappedPrinter::Refusal>>(std::move(refusals));
  const auto scheduleNext = [&rig, pending] {
    if (pending->empty()) return;
    // With 40 calls made, a refusal at index 101 lets 101 - 1 - 40 = 60 more bytes through.
    // Refusals must therefore be in rising order.
    const TappedPrinter::Refusal next = pending->front();
    pending->erase(pending->begin());
    // The printer counts what it accepts from now; every earlier call is behind us.
    rig.vm.failPrinterAfter(next.index - 1 - rig.vm.printCalls(), next.status);
  };
  scheduleNext();
  rig.onErrorScreen([&rig, scheduleNext](int) {
    rig.vm.repairPrinter();
    scheduleNext();
  });
}

std::size_t openDescriptors() {
  // The iterator's own descriptor is counted as well, equally in each call, so differences between
  // calls hold.
  return static_cast<std::size_t>(std::distance(
      std::filesystem::directory_iterator("/proc/self/fd"), std::filesystem::directory_iterator()));
}

#if defined(__SANITIZE_ADDRESS__)
// Part of the sanitizer run-time's public interface; the compiler ships no header for it.
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#endif

std::size_t allocatedBytes() {
#if defined(__SANITIZE_ADDRESS__)
  // The sanitizer's allocator stands in for malloc's and keeps its own count.
  return __sanitizer_get_current_allocated_bytes();
#else
  return mallinfo2().uordblks;
#endif
}

}  // namespace tarvelin::reliability
