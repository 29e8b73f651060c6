// Long runs: thousands of listings and failures in a row in one run of the program, on the
// test machine and on the real host disk with a real printer target. Every start of the
// Driver must find what the first one found: no text in the text storage, no channel open,
// no host file or descriptor still held, the error trap reset, and no more memory in use
// than after the warm-up. Each listing prints the same bytes as the same listing did in the
// cycle before.

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "host/printer/open_printer.h"
#include "host/temp_dir.h"
#include "listing_files.h"
#include "rig.h"

namespace tarvelin::reliability {
namespace {

namespace fs = std::filesystem;
using hosttest::readFile;
using hosttest::TempDir;
using hosttest::writeFile;

constexpr std::uint8_t kDriveA = 1;
constexpr std::uint8_t kDriveD = 4;
constexpr std::uint8_t kNotReady = 2;
constexpr std::uint8_t kReadFault = 11;
constexpr std::uint8_t kPaperOut = 0x28;
constexpr std::uint8_t kTimeOut = 0x01;

// Memory in use may move by a few blocks as containers settle; a leak of even a few bytes a
// listing over these runs is far above this.
constexpr std::size_t kMemorySlack = 8 * 1024;
constexpr std::size_t kWarmUpPrompts = 100;

// One listing attempt of a cycle.
struct Step {
  std::string typed;
  int error = 0;  // the code the error screen must show, 0 for none
  std::function<void()> before = {};
  bool abort = false;  // "x" typed while the listing runs
};

// Drives a rig through `cycles` rounds of `steps`, checking at every prompt what every start
// of the Driver must find. `checkPlatform` adds the checks of the platform under the rig.
class LongRun {
 public:
  LongRun(Rig& rig, std::vector<Step> steps, std::size_t cycles)
      : rig_(rig), steps_(std::move(steps)), prompts_(steps_.size() * cycles) {
    printedInCycle_.resize(steps_.size());
    rig_.keepErrorsShown(false);
    rig_.onPrompt([this](std::size_t prompt) { return atPrompt(prompt); });
    rig_.onErrorScreen([this](int code) { noteError(code); });
    rig_.whileListing([this] {
      if (current_ != nullptr && current_->abort && rig_.vm.keysLeft() == 0) rig_.vm.pressKey('x');
    });
  }

  void checkPlatform(std::function<bool(std::size_t prompt)> check) {
    checkPlatform_ = std::move(check);
  }

  void run() {
    ASSERT_EQ(rig_.run(), ExitKind::Normal);
    EXPECT_EQ(promptsSeen_, prompts_ + 1);
    EXPECT_EQ(failedChecks_, 0u) << "first at prompt " << firstFailedCheck_;
    EXPECT_EQ(wrongErrors_, 0u) << "first at prompt " << firstWrongError_;
    EXPECT_EQ(missedErrors_, 0u) << "first at prompt " << firstMissedError_;
    EXPECT_EQ(changedListings_, 0u) << "first at prompt " << firstChangedListing_;
    EXPECT_LE(memoryAtEnd_, memoryAfterWarmUp_ + kMemorySlack)
        << "grew by " << memoryAtEnd_ - memoryAfterWarmUp_ << " bytes after the warm-up";
  }

 private:
  std::string atPrompt(std::size_t prompt) {
    promptsSeen_ = prompt + 1;
    Program& program = rig_.program();
    const bool clean = program.storage().liveTexts() == 0 && program.storage().bytesInUse() == 0 &&
                       program.channels().openChannels() == 0 && rig_.vm.openFiles() == 0 &&
                       program.errorTrap().lastErrorCode() == 0 &&
                       !program.errorTrap().inHandler() && program.driverStarts() == prompt + 1 &&
                       (!checkPlatform_ || checkPlatform_(prompt));
    note(!clean, failedChecks_, firstFailedCheck_, prompt);
    if (current_ != nullptr) finishStep(prompt);

    if (prompt == kWarmUpPrompts) memoryAfterWarmUp_ = allocatedBytes();
    if (prompt == prompts_) {
      memoryAtEnd_ = allocatedBytes();
      current_ = nullptr;
      return {};
    }
    const std::size_t index = prompt % steps_.size();
    current_ = &steps_[index];
    errorSeen_ = false;
    if (current_->before) current_->before();
    return current_->typed;
  }

  void finishStep(std::size_t prompt) {
    note(current_->error != 0 && !errorSeen_, missedErrors_, firstMissedError_, prompt);
    // The first cycle starts from a printer column of its own; from the second on, each
    // listing starts where the same listing started a cycle before.
    const std::size_t index = (prompt - 1) % steps_.size();
    const std::size_t cycle = (prompt - 1) / steps_.size();
    if (cycle == 1) {
      printedInCycle_[index] = rig_.vm.printed();
    } else if (cycle > 1) {
      note(rig_.vm.printed() != printedInCycle_[index], changedListings_, firstChangedListing_,
           prompt);
    }
    rig_.vm.clearPrinted();
  }

  void noteError(int code) {
    note(current_ == nullptr || code != current_->error, wrongErrors_, firstWrongError_,
         promptsSeen_);
    errorSeen_ = true;
    rig_.vm.repairPrinter();
  }

  static void note(bool failed, std::size_t& count, std::size_t& first, std::size_t prompt) {
    if (failed && count++ == 0) first = prompt;
  }

  Rig& rig_;
  std::vector<Step> steps_;
  std::size_t prompts_;
  std::function<bool(std::size_t)> checkPlatform_;
  const Step* current_ = nullptr;
  bool errorSeen_ = false;
  std::vector<std::string> printedInCycle_;
  std::size_t promptsSeen_ = 0;
  std::size_t failedChecks_ = 0, firstFailedCheck_ = 0;
  std::size_t wrongErrors_ = 0, firstWrongError_ = 0;
  std::size_t missedErrors_ = 0, firstMissedError_ = 0;
  std::size_t changedListings_ = 0, firstChangedListing_ = 0;
  std::size_t memoryAfterWarmUp_ = 0;
  std::size_t memoryAtEnd_ = 0;
};

TEST(LongRunTest, ThousandsOfListingsAndFailuresOnTheTestMachine) {
  Rig rig;
  rig.vm.addFile("prog.bas", listingFile(25), kDriveD);
  rig.vm.addFile("bad.bas", listingFile(25), kDriveD);
  rig.vm.failRecord("bad.bas", 1, kReadFault, kDriveD);
  rig.vm.failDrive(kDriveA, kNotReady);
  LongRun run(rig,
              {
                  {"d:prog.bas"},
                  {"d:missing.bas", 53},
                  {"d:prog.bas", 27, [&] { rig.vm.failPrinterAfter(300, kPaperOut); }},
                  {"d:bad.bas", 72},
                  {"kybd:", 5},
                  {"lpt1:", 54},
                  {"d:prog.bas", 0, {}, true},
                  {"a:prog.bas", 71},
                  {"d:prog.bas", 24, [&] { rig.vm.failPrinterAfter(0, kTimeOut); }},
                  {"x.y.z", 52},
              },
              300);
  run.run();
}

TEST(LongRunTest, ThousandsOfListingsAndFailuresOnTheHostDisk) {
  TempDir dir;
  fs::create_directories(dir / "d" / "sub");
  fs::create_directory(dir / "out");
  writeFile(dir / "d" / "prog.bas", listingFile(25));
  host::DriveMap drives = host::DriveMap::standard();
  drives.directories[kDriveD - 1] = dir / "d";
  drives.directories['M' - 'A'] = fs::path("/proc/self");
  host::HostDisk disk(drives);
  // A real file target, opened and closed for every listing.
  const fs::path capture = dir / "out" / "LPT1.PRN";
  auto target = host::openHostPrinter({.target = capture.string()});
  Rig rig(&disk, target.get());
  std::vector<std::uintmax_t> captureSizeAtCycle;
  constexpr std::size_t kCycles = 200;
  captureSizeAtCycle.reserve(kCycles + 1);
  const auto printerGone = [&] { fs::rename(dir / "out", dir / "out.away"); };
  const auto printerBack = [&] { fs::rename(dir / "out.away", dir / "out"); };
  LongRun run(rig,
              {
                  {"d:prog.bas", 0,
                   [&] {
                     std::error_code none;
                     captureSizeAtCycle.push_back(fs::file_size(capture, none));
                   }},
                  {"d:missing.bas", 53},
                  {"b:prog.bas", 71},
                  {"m:mem", 72},
                  {"d:sub", 53},
                  {"kybd:", 5},
                  {"d:prog.bas", 0, {}, true},
                  {"d:prog.bas", 25, printerGone},
                  {"d:..", 52, printerBack},
                  {"lpt1:", 54},
              },
              kCycles);
  // The file target holds its file open from start-up to the end of the first listing.
  std::size_t descriptors = 0;
  run.checkPlatform([&](std::size_t prompt) {
    if (prompt == 1) descriptors = openDescriptors();
    return disk.openFiles() == 0 && (prompt == 0 || openDescriptors() == descriptors);
  });
  run.run();

  // Each cycle put the same bytes into the capture file, one after the other.
  const std::string captured = readFile(capture);
  ASSERT_EQ(captureSizeAtCycle.size(), kCycles);
  const std::size_t cycleBytes = captureSizeAtCycle[2] - captureSizeAtCycle[1];
  ASSERT_GT(cycleBytes, 0u);
  EXPECT_EQ(captured.size(), captureSizeAtCycle[1] + (kCycles - 1) * cycleBytes);
  const std::string cycle = captured.substr(captureSizeAtCycle[1], cycleBytes);
  for (std::size_t i = 1; i < kCycles; ++i) {
    ASSERT_EQ(captured.substr(captureSizeAtCycle[i], cycleBytes), cycle) << "cycle " << i;
  }
}

TEST(LongRunTest, ListingFarLongerThanTheTextStorageNeverRunsItOut) {
  // 2000 lines of up to 255 bytes, each split in two, pass through a storage of a few
  // kilobytes and print as they do through the usual one.
  std::string file;
  for (int i = 0; i < 2000; ++i) file += std::to_string(i) + " " + std::string(250, 'L') + "\r\n";
  const auto printedWith = [&](std::size_t storageBytes) {
    Rig rig;
    rig.vm.addFile("long.txt", file, kDriveD);
    rig.answers({"d:long.txt"});
    RuntimeOptions options;
    options.textStorageBytes = storageBytes;
    EXPECT_EQ(rig.run(options), ExitKind::Normal);
    EXPECT_TRUE(rig.errorsShown().empty());
    return rig.vm.printed();
  };
  const std::string printed = printedWith(2 * 1024);
  EXPECT_NE(printed.find("1999 LLL"), std::string::npos);
  EXPECT_EQ(printed, printedWith(TextStorage::kDefaultCapacity));
}

}  // namespace
}  // namespace tarvelin::reliability
