// Faults of the real host disk in the middle of a listing: reads of the file that fail, are
// interrupted or come back short, and a drive whose directory goes away while a file of it
// is open. Each run is compared with the same run on the test machine's disk failing at the
// same record: the same error screens and the same bytes on the printer.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "host/temp_dir.h"
#include "listing_files.h"
#include "rig.h"

namespace tarvelin::reliability {
namespace {

namespace fs = std::filesystem;
using hosttest::TempDir;
using hosttest::writeFile;

constexpr std::uint8_t kDriveD = 4;
constexpr std::uint8_t kReadFault = 11;
constexpr std::uint8_t kNotReady = 2;
constexpr off_t kWindow = static_cast<off_t>(host::HostDisk::kReadAheadBytes);
constexpr std::uint32_t kRecordsPerWindow = host::HostDisk::kReadAheadBytes / 128;

class DiskFaultTest : public ::testing::Test {
 protected:
  DiskFaultTest() {
    fs::create_directory(dir / "d");
    writeFile(dir / "d" / "big.txt", big);
    writeFile(dir / "d" / "other.txt", other);
    drives.directories[kDriveD - 1] = dir / "d";
  }

  // The test machine with the same files on drive D.
  void addFiles(Rig& rig) const {
    rig.vm.addFile("big.txt", big, kDriveD);
    rig.vm.addFile("other.txt", other, kDriveD);
  }

  // Three read windows and a part of a fourth.
  const std::string big = listingFile(2300);
  const std::string other = listingFile(20, 'O');
  TempDir dir;
  host::DriveMap drives = host::DriveMap::standard();
};

// What a read of the big file does instead of reading, given the offset and the size asked;
// nullopt reads the file. Reads of other files always read.
using ReadOutcome = std::optional<ssize_t>;

struct ReadFault {
  std::string label;
  std::function<ReadOutcome(off_t offset, std::size_t count, int& error, std::size_t& asked)>
      instead;
  std::optional<std::uint32_t> failingRecord;  // on the test machine's disk
  std::vector<int> errors;
};

std::ostream& operator<<(std::ostream& out, const ReadFault& fault) {
  return out << fault.label;
}

ReadOutcome failFrom(off_t from, off_t offset, int& error) {
  if (offset < from) return std::nullopt;
  error = EIO;
  return -1;
}

class ReadFaultTest : public DiskFaultTest, public ::testing::WithParamInterface<ReadFault> {};

TEST_P(ReadFaultTest, TheListingEndsAsOnTheTestMachineAndTheDiskStaysUsable) {
  const ReadFault& fault = GetParam();
  struct stat bigFile {};
  ASSERT_EQ(::stat((dir / "d" / "big.txt").c_str(), &bigFile), 0);
  const host::ReadAt faultyRead = [&](int fd, void* buffer, std::size_t count,
                                      off_t offset) -> ssize_t {
    struct stat file {};
    if (::fstat(fd, &file) == 0 && file.st_ino == bigFile.st_ino) {
      int error = 0;
      std::size_t asked = count;
      if (const ReadOutcome outcome = fault.instead(offset, count, error, asked)) {
        errno = error;
        return *outcome;
      }
      count = asked;
    }
    return ::pread(fd, buffer, count, offset);
  };
  host::HostDisk disk(drives, host::LineEnds::Auto, host::Encoding::Auto, {.readAt = faultyRead});
  Rig rig(&disk);
  const std::size_t descriptors = openDescriptors();
  std::vector<std::size_t> filesOpenAtPrompts;
  std::vector<std::size_t> descriptorsAtPrompts;
  rig.onPrompt([&](std::size_t prompt) {
    filesOpenAtPrompts.push_back(disk.openFiles());
    descriptorsAtPrompts.push_back(openDescriptors());
    const std::vector<std::string> names{"d:big.txt", "d:other.txt"};
    return prompt < names.size() ? names[prompt] : std::string();
  });
  EXPECT_EQ(rig.run(), ExitKind::Normal);
  EXPECT_EQ(rig.errorsShown(), fault.errors);
  EXPECT_EQ(filesOpenAtPrompts, (std::vector<std::size_t>{0, 0, 0}));
  EXPECT_EQ(descriptorsAtPrompts, std::vector<std::size_t>(3, descriptors));

  Rig reference;
  addFiles(reference);
  if (fault.failingRecord)
    reference.vm.failRecord("big.txt", *fault.failingRecord, kReadFault, kDriveD);
  reference.answers({"d:big.txt", "d:other.txt"});
  ASSERT_EQ(reference.run(), ExitKind::Normal);
  EXPECT_EQ(reference.errorsShown(), fault.errors);
  EXPECT_EQ(rig.vm.printed(), reference.vm.printed());
}

INSTANTIATE_TEST_SUITE_P(
    Reads, ReadFaultTest,
    ::testing::Values(
        ReadFault{"ErrorInTheMiddleOfTheFile",
                  [](off_t offset, std::size_t, int& error, std::size_t&) {
                    return failFrom(2 * kWindow, offset, error);
                  },
                  2 * kRecordsPerWindow,
                  {72}},
        ReadFault{"ErrorAfterAShortRead",
                  [](off_t offset, std::size_t, int& error, std::size_t& asked) {
                    // The window's first read brings part of it; the next one fails.
                    if (offset == kWindow) asked = 1000;
                    return failFrom(kWindow + 1, offset, error);
                  },
                  kRecordsPerWindow,
                  {72}},
        ReadFault{"ErrorAtTheFirstRecord",
                  [](off_t offset, std::size_t, int& error, std::size_t&) {
                    return failFrom(0, offset, error);
                  },
                  0,
                  {72}},
        ReadFault{"EveryReadInterruptedOnce",
                  [interrupted = std::make_shared<bool>(false)](off_t, std::size_t, int& error,
                                                                std::size_t&) -> ReadOutcome {
                    *interrupted = !*interrupted;
                    if (!*interrupted) return std::nullopt;
                    error = EINTR;
                    return -1;
                  },
                  std::nullopt,
                  {}},
        ReadFault{"ShortReads",
                  [](off_t, std::size_t count, int&, std::size_t& asked) -> ReadOutcome {
                    asked = std::min<std::size_t>(count, 777);
                    return std::nullopt;
                  },
                  std::nullopt,
                  {}}),
    [](const auto& test) { return test.param.label; });

TEST_F(DiskFaultTest, DriveDirectoryGoneWhileAFileOfItIsOpen) {
  // The open file still reads to its end; only the next open finds the drive gone.
  host::HostDisk disk(drives);
  Rig rig(&disk);
  std::size_t polls = 0;
  rig.whileListing([&] {
    if (++polls == 100) fs::remove_all(dir / "d");
  });
  rig.answers({"d:big.txt", "d:big.txt"});
  EXPECT_EQ(rig.run(), ExitKind::Normal);
  EXPECT_EQ(rig.errorsShown(), std::vector<int>{71});
  EXPECT_EQ(disk.openFiles(), 0u);

  Rig reference;
  addFiles(reference);
  reference.onPrompt([&](std::size_t prompt) {
    if (prompt == 1) reference.vm.failDrive(kDriveD, kNotReady);
    return prompt < 2 ? std::string("d:big.txt") : std::string();
  });
  ASSERT_EQ(reference.run(), ExitKind::Normal);
  EXPECT_EQ(reference.errorsShown(), std::vector<int>{71});
  EXPECT_EQ(rig.vm.printed(), reference.vm.printed());
}

}  // namespace
}  // namespace tarvelin::reliability
