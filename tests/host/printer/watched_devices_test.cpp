/*
 * Puts a logging printer and a logging disk behind WatchedPrinter and WatchedDisk and checks what
 * gets through, and in what order. The two fakes and the event callback append to one shared log,
 * so the order of its entries is the order in which things happened. A test raises the pending
 * flag that the fixture gave to the events object, calls through a wrapper, then compares the log
 * and, where they matter, the result, the activity count and the printer's used-since-idle mark.
 */
#include "host/watched_devices.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <string>
#include <vector>

#include "host/terminal/host_fakes.h"

namespace tarvelin::host {
namespace {

using namespace tarvelin::host::testing;

// What happened, in order: the platform acting on events, and the devices' calls.
using Log = std::vector<std::string>;

class LoggingPrinter final : public platform::Printer {
 public:
  explicit LoggingPrinter(Log& log) : log_(log) {}
  bool portPresent(std::uint8_t) override { return true; }
  std::uint8_t initialisePort(std::uint8_t) override { return platform::printer_status::kReady; }
  platform::PrintedRun printChars(std::uint8_t printer, Bytes text, platform::RunEnd end) override {
    const std::string lineEnd = end == platform::RunEnd::LineEnd ? " and its line end" : "";
    log_.push_back("run " + std::string(text.begin(), text.end()) + lineEnd + " to " +
                   std::to_string(printer));
    // One less than the whole run, with a time-out: a wrapper that reported full success by itself
    // would be noticed. For "ab" and its line end the run length is 4, so 3 are reported as
    // accepted.
    return {platform::runLength(text, end) - 1, platform::printer_status::kTimeOut};
  }

 private:
  // Refers to the fixture's log, which is declared before the fakes and so outlives them.
  Log& log_;
};

class LoggingDisk final : public platform::Disk {
 public:
  explicit LoggingDisk(Log& log) : log_(log) {}
  std::optional<platform::FileHandle> openFile(const platform::FileControlName&, Bytes) override {
    return 7;
  }
  platform::RecordRead readRecord(platform::FileHandle file, std::uint32_t record,
                                  std::span<std::uint8_t, platform::kRecordBytes> buffer) override {
    log_.push_back("record " + std::to_string(record) + " of " + std::to_string(file));
    // Marks the caller's buffer, so a test can see that the wrapper handed down that same buffer
    // and not a copy.
    buffer[0] = 'r';
    return platform::RecordRead::Partial;
  }
  void closeFile(platform::FileHandle) override {}

 private:
  Log& log_;
};

class WatchedDevicesTest : public ::testing::Test {
 protected:
  WatchedDevicesTest() {
    events.watch(pending);
    events.onService = [this] {
      log.push_back("events");
      // Lowered before the throw below, so one raised flag gives one "events" entry even when the
      // callback ends in an exception.
      pending = false;
      if (terminate) throw 15;
    };
  }

  Log log;
  FakeEvents events;
  std::atomic<bool> pending{false};
  bool terminate = false;
  LoggingPrinter printer{log};
  LoggingDisk disk{log};
  WatchedPrinter watchedPrinter{printer, events};
  WatchedDisk watchedDisk{disk, events};
  // A text and its line end, which go through as they are.
  const Bytes text = bytesOf("ab");
  const platform::RunEnd lineEnd = platform::RunEnd::LineEnd;
};

TEST_F(WatchedDevicesTest, ARunGoesThroughWithItsResultAndCountsAsActivity) {
  const platform::PrintedRun run = watchedPrinter.printChars(1, text, lineEnd);
  EXPECT_EQ(run.accepted, 3u);
  EXPECT_EQ(run.status, platform::printer_status::kTimeOut);
  EXPECT_EQ(log, (Log{"run ab and its line end to 1"}));
  EXPECT_EQ(events.activity(), 1u);
  EXPECT_TRUE(watchedPrinter.takeUsedSinceIdle());
  // Taking the mark also clears it, so a second call with no run in between gives false.
  EXPECT_FALSE(watchedPrinter.takeUsedSinceIdle());
}

TEST_F(WatchedDevicesTest, ARunGoesOutAfterThePendingEventsAreActedOn) {
  pending = true;
  const platform::PrintedRun run = watchedPrinter.printChars(2, text, lineEnd);
  EXPECT_EQ(run.accepted, 3u);
  EXPECT_EQ(log, (Log{"events", "run ab and its line end to 2"}));
  // Acting on the events does not count as activity; only the run does.
  EXPECT_EQ(events.activity(), 1u);
  EXPECT_TRUE(watchedPrinter.takeUsedSinceIdle());
}

TEST_F(WatchedDevicesTest, ARecordReadGoesThroughWithItsResultAndCountsAsActivity) {
  std::array<std::uint8_t, platform::kRecordBytes> buffer{};
  EXPECT_EQ(watchedDisk.readRecord(7, 42, buffer), platform::RecordRead::Partial);
  EXPECT_EQ(buffer[0], 'r');
  EXPECT_EQ(log, (Log{"record 42 of 7"}));
  EXPECT_EQ(events.activity(), 1u);
}

TEST_F(WatchedDevicesTest, EventsThatArrivedAreActedOnBeforeTheCallGoesOn) {
  pending = true;
  watchedPrinter.printChars(0, text, lineEnd);
  pending = true;
  std::array<std::uint8_t, platform::kRecordBytes> buffer{};
  watchedDisk.readRecord(3, 5, buffer);
  EXPECT_EQ(log, (Log{"events", "run ab and its line end to 0", "events", "record 5 of 3"}));
  EXPECT_EQ(events.activity(), 2u);
}

// A termination found at the start of a call ends it before the printer or the disk sees it.
TEST_F(WatchedDevicesTest, AnEndFoundOnTheWayInStopsTheCall) {
  pending = true;
  terminate = true;
  EXPECT_ANY_THROW(watchedPrinter.printChars(0, text, lineEnd));
  EXPECT_FALSE(watchedPrinter.takeUsedSinceIdle());
  // Raised again because the callback lowered it on its way to the first throw.
  pending = true;
  std::array<std::uint8_t, platform::kRecordBytes> buffer{};
  EXPECT_ANY_THROW(watchedDisk.readRecord(3, 5, buffer));
  // Two entries from the callback and none from the fakes: neither the run nor the record read got
  // as far as its device.
  EXPECT_EQ(log, (Log{"events", "events"}));
}

}  // namespace
}  // namespace tarvelin::host
