/*
 * Checks that WatchedDisk acts on events that have arrived before it passes a read on, and counts
 * the read as activity. The event callback and the disk underneath write to one shared log, so
 * comparing that log shows the order of their work. A test sets pending to make an event arrive,
 * and the callback clears it again.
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

// What happened, in order: the platform acting on events, and the disk's calls.
using Log = std::vector<std::string>;

class LoggingDisk final : public platform::Disk {
 public:
  explicit LoggingDisk(Log& log) : log_(log) {}
  std::optional<platform::FileHandle> openFile(const platform::FileControlName&, Bytes) override {
    return 7;
  }
  platform::RecordRead readRecord(platform::FileHandle file, std::uint32_t record,
                                  std::span<std::uint8_t, platform::kRecordBytes> buffer) override {
    log_.push_back("record " + std::to_string(record) + " of " + std::to_string(file));
    // The marker byte and the Partial result let a test see that both came back through the
    // wrapper unchanged.
    buffer[0] = 'r';
    return platform::RecordRead::Partial;
  }
  void closeFile(platform::FileHandle) override {}

 private:
  Log& log_;
};

class WatchedDiskTest : public ::testing::Test {
 protected:
  WatchedDiskTest() {
    events.watch(pending);
    // Logs before it may throw, so a read that is cut short still leaves "events" behind. Clearing
    // pending keeps the next read from acting on the same event again.
    events.onService = [this] {
      log.push_back("events");
      pending = false;
      if (terminate) throw 15;
    };
  }

  // The order of declaration matters: disk is built on log, and watchedDisk on disk and events.
  Log log;
  FakeEvents events;
  std::atomic<bool> pending{false};
  bool terminate = false;
  LoggingDisk disk{log};
  WatchedDisk watchedDisk{disk, events};
};

TEST_F(WatchedDiskTest, ARecordReadGoesThroughWithItsResultAndCountsAsActivity) {
  std::array<std::uint8_t, platform::kRecordBytes> buffer{};
  EXPECT_EQ(watchedDisk.readRecord(7, 42, buffer), platform::RecordRead::Partial);
  EXPECT_EQ(buffer[0], 'r');
  EXPECT_EQ(log, (Log{"record 42 of 7"}));
  EXPECT_EQ(events.activity(), 1u);
}

TEST_F(WatchedDiskTest, EventsThatArrivedAreActedOnBeforeTheCallGoesOn) {
  std::array<std::uint8_t, platform::kRecordBytes> buffer{};
  pending = true;
  watchedDisk.readRecord(3, 5, buffer);
  watchedDisk.readRecord(3, 6, buffer);
  EXPECT_EQ(log, (Log{"events", "record 5 of 3", "record 6 of 3"}));
  // Acting on an event adds nothing to the count: two reads give 2.
  EXPECT_EQ(events.activity(), 2u);
}

// A termination found at the start of a call ends it before the disk sees it.
TEST_F(WatchedDiskTest, AnEndFoundOnTheWayInStopsTheCall) {
  pending = true;
  terminate = true;
  std::array<std::uint8_t, platform::kRecordBytes> buffer{};
  EXPECT_ANY_THROW(watchedDisk.readRecord(3, 5, buffer));
  EXPECT_EQ(log, (Log{"events"}));
}

}  // namespace
}  // namespace tarvelin::host
