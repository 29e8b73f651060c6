#include <cstdio>
#include <fstream>
#include <iterator>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench_platform.h"
#include "platform/virtual/virtual_machine.h"
#include "runs.h"
#include "runtime/lifecycle.h"
#include "scripted_keyboard.h"

namespace tarvelin::bench {

namespace {
// Until the host printer is there: bytes gathered and written to a file in large pieces.
class FilePrinter final : public platform::Printer {
 public:
  explicit FilePrinter(const std::filesystem::path& path) : file_(std::fopen(path.c_str(), "wb")) {
    buffer_.reserve(64 * 1024);
  }
  ~FilePrinter() override {
    flush();
    std::fclose(file_);
  }
  bool portPresent(std::uint8_t printer) override { return printer == 0; }
  std::uint8_t initialisePort(std::uint8_t) override { return platform::printer_status::kReady; }
  std::uint8_t printChar(std::uint8_t, std::uint8_t byte) override {
    buffer_.push_back(byte);
    if (buffer_.size() == 64 * 1024) flush();
    return platform::printer_status::kReady;
  }
  platform::PrintedRun printChars(std::uint8_t, std::span<const std::uint8_t> bytes) override {
    buffer_.insert(buffer_.end(), bytes.begin(), bytes.end());
    if (buffer_.size() >= 64 * 1024) flush();
    return {bytes.size(), platform::printer_status::kReady};
  }
  void flush() {
    std::fwrite(buffer_.data(), 1, buffer_.size(), file_);
    buffer_.clear();
  }

 private:
  std::FILE* file_;
  std::vector<std::uint8_t> buffer_;
};
}  // namespace

RunFigures runHeadlessListing(const std::filesystem::path& corpus,
                              const std::filesystem::path& workDir) {
  // The in-memory machine's disk and printer stand in until the host ones are there.
  std::ifstream in(corpus, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + corpus.string());
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  platform::VirtualMachine vm;
  vm.setPortPresent(0, true);
  vm.addFile("LISTING.TXT", bytes);

  ScriptedKeyboard user("listing.txt");
  const std::filesystem::path capture = workDir / "printer.out";
  std::optional<FilePrinter> printer(std::in_place, capture);
  BenchPlatform machine(vm.video(), user, vm.sound(), vm.disk(), *printer);
  machine.forwardHandlersTo(vm);
  Runtime runtime(machine);
  user.watch(runtime);
  if (runtime.startRuntime() != ExitKind::Normal) throw std::runtime_error("abnormal end");

  RunFigures figures;
  figures.seconds = user.listingSeconds();
  figures.lines = user.listingPolls();
  figures.errorCode = user.errorCode();
  printer.reset();
  figures.outputHash = hashFile(capture, &figures.outputBytes);
  return figures;
}

}  // namespace tarvelin::bench
