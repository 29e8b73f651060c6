// How often the host disk reads a drive's directory to match a name: once for all the FILEs
// of one directory while readings are kept, again when the directory is another or has
// changed, and at every name when they are not (a typed answer sees the directory as it is).

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "devices/device_machine.h"
#include "host/disk/host_disk.h"
#include "host/temp_dir.h"
#include "platform/file_names.h"

namespace tarvelin::hosttest {
namespace {

namespace fs = std::filesystem;
using host::HostDisk;

constexpr std::size_t kFiles = 300;
constexpr std::size_t kDriveC = 2;  // the index of C: among the drives

std::string fileName(std::size_t i) {
  char name[16];
  std::snprintf(name, sizeof name, "F%04zu.BAS", i);
  return name;
}

std::string lowerCase(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

class DirectoryReadingTest : public ::testing::Test {
 protected:
  DirectoryReadingTest() {
    fs::create_directory(drive);
    for (std::size_t i = 0; i < kFiles; ++i) writeFile(drive / fileName(i), "10 REM\r\n\x1a");
    disk.drives().directories[kDriveC] = drive;
    disk.setHandlers(&handlers);
    disk.setOpenObserver([this](const std::string& name) { opened.push_back(name); });
  }

  // Opens and closes the file the typed name stands for; the host name opened, if any.
  std::optional<std::string> openAndClose(const std::string& typed) {
    const std::optional<platform::FileControlName> name =
        platform::fillFileControlName(bytesOf(typed), 0);
    EXPECT_TRUE(name.has_value()) << typed;
    if (!name) return std::nullopt;
    opened.clear();
    const std::optional<platform::FileHandle> handle = disk.openFile(*name, bytesOf(typed));
    if (!handle) return std::nullopt;
    disk.closeFile(*handle);
    EXPECT_EQ(opened.size(), 1u);
    return opened.empty() ? std::nullopt : std::optional<std::string>(opened.back());
  }

  // Gives the directory a modification time that no reading taken now can have seen.
  void markChanged(const fs::path& directory) {
    const timespec times[2] = {{1000000, 0}, {1000000, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, directory.c_str(), times, 0), 0);
  }

  TempDir dir;
  fs::path drive = dir / "c";
  HostDisk disk{host::DriveMap::standard()};
  devtest::CriticalErrorRaiser handlers;
  std::vector<std::string> opened;
};

TEST_F(DirectoryReadingTest, KeptTheFilesOfOneDirectoryAreMatchedAgainstOneReading) {
  disk.keepDirectoryReadings();
  for (std::size_t i = 0; i < kFiles; ++i) {
    EXPECT_EQ(openAndClose(lowerCase(fileName(i))), fileName(i));
  }
  EXPECT_EQ(openAndClose("NOPE.BAS"), std::nullopt);
  // The fill rule's match comes from the same reading.
  EXPECT_EQ(openAndClose("F0007.BASIC"), fileName(7));
  EXPECT_EQ(disk.directoryReads(), 1u);
}

TEST_F(DirectoryReadingTest, NotKeptEveryNameReadsTheDirectoryAsItIsNow) {
  EXPECT_EQ(openAndClose("NEW.BAS"), std::nullopt);
  writeFile(drive / "NEW.BAS", "10 REM\r\n\x1a");
  EXPECT_EQ(openAndClose("new.bas"), "NEW.BAS");
  fs::remove(drive / fileName(3));
  EXPECT_EQ(openAndClose(fileName(3)), std::nullopt);
  EXPECT_EQ(disk.directoryReads(), 3u);
}

TEST_F(DirectoryReadingTest, KeptADirectoryThatChangedIsReadAgain) {
  disk.keepDirectoryReadings();
  EXPECT_EQ(openAndClose("NEW.BAS"), std::nullopt);
  writeFile(drive / "NEW.BAS", "10 REM\r\n\x1a");
  markChanged(drive);
  EXPECT_EQ(openAndClose("NEW.BAS"), "NEW.BAS");
  EXPECT_EQ(openAndClose(fileName(1)), fileName(1));
  EXPECT_EQ(disk.directoryReads(), 2u);
}

// A FILE given as a path points the current drive at its own directory: what the other
// directory held is never taken for this one's.
TEST_F(DirectoryReadingTest, KeptAnotherDirectoryIsReadForItself) {
  disk.keepDirectoryReadings();
  const fs::path other = dir / "d";
  fs::create_directory(other);
  writeFile(other / "ONLY.BAS", "10 REM\r\n\x1a");
  EXPECT_EQ(openAndClose(fileName(0)), fileName(0));
  disk.drives().directories[kDriveC] = other;
  EXPECT_EQ(openAndClose(fileName(0)), std::nullopt);
  EXPECT_EQ(openAndClose("ONLY.BAS"), "ONLY.BAS");
  disk.drives().directories[kDriveC] = drive;
  EXPECT_EQ(openAndClose("ONLY.BAS"), std::nullopt);
  EXPECT_EQ(disk.directoryReads(), 3u);
}

}  // namespace
}  // namespace tarvelin::hosttest
