/*
 * Exercises HostDisk on real files in a temporary directory that serves as drive C. Name and drive
 * tests type a name through the program's channel code and compare the error code and the bytes
 * read, while record tests call openFile, readRecord and closeFile directly. In the record tests a
 * critical error comes out as an exception, thrown by the handlers given to the disk beforehand.
 */
#include "platform/host/disk/host_disk.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>
#include <vector>

#include "devices/channels.h"
#include "devices/device_machine.h"
#include "platform/file_names.h"
#include "platform/virtual/virtual_machine.h"
#include "temp_dir.h"

namespace tarvelin::hosttest {
namespace {

namespace fs = std::filesystem;
using devtest::raisedBy;
using host::DriveMap;
using host::HostDisk;

struct Outcome {
  ErrorCode error = 0;
  std::string content;  // up to the 1Ah that ends every fixture file
};

// The host disk under the program's own channel code, with drive C: in a temporary
// directory, so typed names take the same road as in the program.
class HostDiskFixture {
 protected:
  // Index 0 is drive A, so 2 is C.
  HostDiskFixture() { drives.directories[2] = dir.path(); }

  // Builds a new disk for each call, so changes a test has made to drives before it take effect. A
  // failed open returns early, with content left empty.
  Outcome open(std::string_view typed) {
    HostDisk disk(drives);
    disk.setHandlers(&handlers);
    Devices devices(disk, vm.printer(), screen);
    Outcome outcome;
    outcome.error = raisedBy([&] { devices.openChannel(bytesOf(typed), 1, ChannelMode::Input); });
    if (outcome.error != 0) return outcome;
    Channel* channel = devices.findChannel(1);
    while (const auto byte = devices.readByte(*channel)) outcome.content.push_back(char(*byte));
    devices.closeAllChannels();
    EXPECT_EQ(disk.openFiles(), 0u);
    return outcome;
  }

  // A file whose content names it, so a test sees which one was opened.
  void addFile(const std::string& name) { writeFile(dir / name, name + "\x1A"); }

  TempDir dir;
  DriveMap drives = DriveMap::standard();
  platform::VirtualMachine vm;
  devtest::CriticalErrorRaiser handlers;
  devtest::StandInScreen screen;
};

enum class Kind { File, Directory, LinkToFile, Fifo };

struct Entry {
  std::string name;
  Kind kind = Kind::File;
};

struct MatchCase {
  std::string label;
  std::vector<Entry> entries;
  std::string typed;
  std::string opens;  // the entry that must be opened; empty when the open must fail
  ErrorCode error = 0;
};

std::ostream& operator<<(std::ostream& out, const MatchCase& c) {
  return out << c.label;
}

class HostDiskMatchTest : public ::testing::TestWithParam<MatchCase>, protected HostDiskFixture {
 protected:
  // Entries are made in the order listed, so a directory has to come before a file inside it, as
  // with sub and sub/f.
  void make(const Entry& entry) {
    switch (entry.kind) {
      case Kind::File:
        addFile(entry.name);
        break;
      case Kind::Directory:
        fs::create_directory(dir / entry.name);
        break;
      case Kind::LinkToFile:
        // The link points to a regular file that exists, so a refusal is due to the link itself
        // and not to a missing target.
        addFile("target");
        fs::create_symlink("target", dir / entry.name);
        break;
      case Kind::Fifo:
        // Nothing writes to the pipe, so a plain blocking open for reading would hang the test
        // instead of giving an error.
        ASSERT_EQ(::mkfifo((dir / entry.name).c_str(), 0600), 0);
        break;
    }
  }
};

TEST_P(HostDiskMatchTest, TypedNameFindsTheRightEntry) {
  const MatchCase& c = GetParam();
  for (const Entry& entry : c.entries) make(entry);
  const Outcome outcome = open(c.typed);
  EXPECT_EQ(outcome.error, c.error);
  if (!c.opens.empty()) {
    EXPECT_EQ(outcome.content, c.opens);
  }
}

constexpr ErrorCode kNotFound = 53;

// An exact match, letter case aside, beats the fill rule: PROG.BAS opens prog.bas although
// prog.basic also fits once its extension is cut to three characters. If two entries differ only
// in case, the typed case decides: prog.bas opens its namesake, while Prog.bas equals neither and
// gives 53. Two fill-rule matches give 53 as well, as longfilenamex and longfilenamey differ only
// past the characters that count, but a directory is no rival. The tie cases need a case-sensitive
// file system.
INSTANTIATE_TEST_SUITE_P(
    Names, HostDiskMatchTest,
    ::testing::Values(
        MatchCase{"ExactName", {{"PROG.BAS"}}, "PROG.BAS", "PROG.BAS"},
        MatchCase{"CaseBlind", {{"prog.bas"}}, "PROG.BAS", "prog.bas"},
        MatchCase{"MixedCase", {{"Prog.Bas"}}, "pROG.bAS", "Prog.Bas"},
        MatchCase{"NoExtension", {{"readme"}}, "README", "readme"},
        MatchCase{"OtherDriveLetterOfCurrentDrive", {{"prog.bas"}}, "c:prog.bas", "prog.bas"},
        MatchCase{"FillRuleFindsLongName", {{"longfilename"}}, "LONGFILENAME", "longfilename"},
        MatchCase{"FillRuleCutsLongExtension", {{"listing.text"}}, "LISTING.TEX", "listing.text"},
        MatchCase{"FillRuleAmbiguous",
                  {{"longfilenamex"}, {"longfilenamey"}},
                  "LONGFILENAME",
                  "",
                  kNotFound},
        MatchCase{"ExactWinsOverFillRule", {{"prog.basic"}, {"prog.bas"}}, "PROG.BAS", "prog.bas"},
        MatchCase{"SameCaseBreaksExactTie", {{"PROG.BAS"}, {"prog.bas"}}, "prog.bas", "prog.bas"},
        MatchCase{
            "ExactTieWithoutSameCase", {{"PROG.BAS"}, {"prog.bas"}}, "Prog.bas", "", kNotFound},
        MatchCase{"NoSuchFile", {{"other.txt"}}, "PROG.BAS", "", kNotFound},
        MatchCase{"EmptyNameMatchesNothing", {{"prog.bas"}}, "c:", "", kNotFound},
        MatchCase{"SlashIsNoPath", {{"sub", Kind::Directory}, {"sub/f"}}, "sub/f", "", kNotFound},
        MatchCase{"QuestionMarkAndStarAreCharacters", {{"a?b.t*"}}, "A?B.T*", "a?b.t*"},
        MatchCase{"StarIsNoWildcard", {{"prog.bas"}}, "*.BAS", "", kNotFound},
        MatchCase{"DirectoryIsNoFile", {{"prog.bas", Kind::Directory}}, "PROG.BAS", "", kNotFound},
        MatchCase{"DirectoryDoesNotMakeFillRuleAmbiguous",
                  {{"longfilenamex", Kind::Directory}, {"longfilenamey"}},
                  "LONGFILENAME",
                  "longfilenamey"},
        MatchCase{
            "SymbolicLinkRefused", {{"prog.bas", Kind::LinkToFile}}, "PROG.BAS", "", kNotFound},
        MatchCase{"FifoRefused", {{"prog.bas", Kind::Fifo}}, "PROG.BAS", "", kNotFound},
        MatchCase{"HiddenFileHasNoTypedName", {{".bas"}}, "   .BAS", "", kNotFound}),
    [](const auto& test) { return test.param.label; });

struct DriveCase {
  std::string label;
  std::vector<std::string> driveOptions;  // '%' stands for the temporary directory
  std::string currentDrive;               // empty: C
  std::string typed;
  ErrorCode error = 0;
};

std::ostream& operator<<(std::ostream& out, const DriveCase& c) {
  return out << c.label;
}

class HostDiskDriveTest : public ::testing::TestWithParam<DriveCase>, protected HostDiskFixture {};

// Only d holds a prog.bas, so reading "10 D" proves that the lookup went there and not to the
// root, which is drive C. The file plain is used where a directory is needed, and gone is never
// created.
TEST_P(HostDiskDriveTest, DriveDecidesWhereAndWhetherToLook) {
  const DriveCase& c = GetParam();
  fs::create_directory(dir / "d");
  writeFile(dir / "d" / "prog.bas", "10 D\x1A");
  writeFile(dir / "plain", "");
  for (std::string option : c.driveOptions) {
    // Each option must contain a '%', because replace throws when find returns npos. D=%/d becomes
    // D= followed by the full path of d.
    option.replace(option.find('%'), 1, dir.path().string());
    std::string error;
    ASSERT_TRUE(drives.addDriveOption(option, error)) << error;
  }
  std::string error;
  if (!c.currentDrive.empty()) {
    ASSERT_TRUE(drives.setCurrentDriveOption(c.currentDrive, error));
  }
  const Outcome outcome = open(c.typed);
  EXPECT_EQ(outcome.error, c.error);
  if (c.error == 0) {
    EXPECT_EQ(outcome.content, "10 D");
  }
}

constexpr ErrorCode kNotReady = 71;

// Drives A and B exist without a directory, so using them gives 71, even for the empty name that
// gives 53 on C. Q is neither a floppy nor mapped and gives 53. A mapped path that is missing or
// is a file gives 71 at the open, since adding the option succeeds all the same.
INSTANTIATE_TEST_SUITE_P(
    Drives, HostDiskDriveTest,
    ::testing::Values(
        DriveCase{"MappedDrive", {"D=%/d"}, "", "d:prog.bas"},
        DriveCase{"CurrentDriveMoved", {"D=%/d"}, "D", "prog.bas"},
        DriveCase{"UnmappedFloppyNotReady", {}, "", "b:prog.bas", kNotReady},
        DriveCase{"EmptyNameOnFloppyNotReady", {}, "", "a:", kNotReady},
        DriveCase{"CurrentDriveOnEmptyFloppy", {}, "A", "prog.bas", kNotReady},
        DriveCase{"UnmappedLetterIsNoDrive", {}, "", "q:prog.bas", kNotFound},
        DriveCase{"MappedFloppyIsReady", {"A=%/d"}, "", "a:PROG.BAS"},
        DriveCase{"MissingDirectoryNotReady", {"D=%/gone"}, "", "d:prog.bas", kNotReady},
        DriveCase{"FileForDirectoryNotReady", {"D=%/plain"}, "", "d:prog.bas", kNotReady}),
    [](const auto& test) { return test.param.label; });

// What the critical-error handler was told, caught where the run-time would raise.
struct CriticalError {
  std::uint8_t dosError;
};

// These handlers must not return, so they throw. The exception passes through HostDisk to the
// test, and the disk has to keep its files and descriptors in order on that path too.
struct RecordingHandlers final : platform::InterruptHandlers {
  void onBreakKey() noexcept override {}
  [[noreturn]] void onCriticalError(std::uint8_t dosError) override {
    throw CriticalError{dosError};
  }
  [[noreturn]] void onDivideError() override { throw CriticalError{0xFF}; }
  [[noreturn]] void onOverflowTrap() override { throw CriticalError{0xFF}; }
  void onTimerTick() override {}
};

// Counting opens a descriptor of its own for the directory, which is counted as well, so compare
// two results rather than relying on one. Needs Linux's /proc.
std::size_t openDescriptors() {
  return static_cast<std::size_t>(
      std::distance(fs::directory_iterator("/proc/self/fd"), fs::directory_iterator()));
}

// Builds the name with the platform's own routine. If the text gives no name, the test is marked
// as failed, but a default name is returned so that the caller can go on.
platform::FileControlName fcb(std::string_view typed) {
  const std::optional<platform::FileControlName> name =
      platform::fillFileControlName(bytesOf(typed), 0);
  EXPECT_TRUE(name.has_value());
  return name.value_or(platform::FileControlName{});
}

class HostDiskRecordTest : public ::testing::Test {
 protected:
  HostDiskRecordTest() { disk.setHandlers(&handlers); }

  static DriveMap driveCAt(const fs::path& directory) {
    DriveMap map = DriveMap::standard();
    map.directories[2] = directory;
    return map;
  }

  using Record = std::array<std::uint8_t, platform::kRecordBytes>;
  // The buffer is left dirty before each read: the disk itself must write every byte, the
  // zero bytes after the end of a partial record included.
  platform::RecordRead read(platform::FileHandle file, std::uint32_t index, Record& record) {
    record.fill(0xEE);
    return disk.readRecord(file, index, record);
  }

  // The order matters: drives is built from the path of dir, and disk from drives.
  TempDir dir;
  DriveMap drives = driveCAt(dir.path());
  HostDisk disk{drives};
  RecordingHandlers handlers;
};

// Byte i of a fixture file, a pattern that shows any shifted or repeated record.
std::uint8_t patternByte(std::size_t i) {
  // i * 7 alone repeats every 256 bytes, so records 0 and 2 would be equal. The i / 251 term
  // breaks that: byte 0 is 0, but byte 256 is 0 + 1 = 1.
  return static_cast<std::uint8_t>((i * 7 + i / 251) & 0xFF);
}

std::string pattern(std::size_t length) {
  std::string bytes(length, '\0');
  for (std::size_t i = 0; i < length; ++i) bytes[i] = char(patternByte(i));
  return bytes;
}

TEST_F(HostDiskRecordTest, RecordsAcrossReadWindowsAndTheZeroFilledEnd) {
  // Past one read window, ending inside a record.
  const std::size_t length = HostDisk::kReadAheadBytes + 3 * 128 + 44;
  writeFile(dir / "big.dat", pattern(length));
  const auto file = disk.openFile(fcb("BIG.DAT"));
  ASSERT_TRUE(file.has_value());
  // The remainder of 44 bytes makes one extra, partial record. This holds as long as
  // kReadAheadBytes is a multiple of 128.
  const std::uint32_t records = static_cast<std::uint32_t>(length / 128) + 1;
  Record record{};
  for (std::uint32_t index = 0; index < records; ++index) {
    const bool last = index + 1 == records;
    ASSERT_EQ(read(*file, index, record),
              last ? platform::RecordRead::Partial : platform::RecordRead::Whole)
        << "record " << index;
    const std::size_t valid = last ? 44 : 128;
    for (std::size_t i = 0; i < 128; ++i) {
      // In the last record bytes 0 to 43 come from the file and 44 to 127 must be zero, although
      // read() had set them to EEh.
      const std::uint8_t expected = i < valid ? patternByte(index * 128 + i) : 0;
      ASSERT_EQ(record[i], expected) << "record " << index << " byte " << i;
    }
  }
  EXPECT_EQ(read(*file, records, record), platform::RecordRead::NoData);
  // Going back to the start after the second window works too.
  ASSERT_EQ(read(*file, 1, record), platform::RecordRead::Whole);
  EXPECT_EQ(record[0], patternByte(128));
  disk.closeFile(*file);
  EXPECT_EQ(disk.openFiles(), 0u);
}

// 256 bytes fill records 0 and 1 exactly, so record 1 is Whole and record 2 has NoData, with no
// empty Partial record in between. An empty file has NoData from record 0 on.
TEST_F(HostDiskRecordTest, EmptyFileAndExactMultipleOfARecord) {
  writeFile(dir / "empty", "");
  writeFile(dir / "two.rec", pattern(256));
  Record record{};
  const auto empty = disk.openFile(fcb("EMPTY"));
  ASSERT_TRUE(empty.has_value());
  EXPECT_EQ(read(*empty, 0, record), platform::RecordRead::NoData);
  const auto two = disk.openFile(fcb("TWO.REC"));
  ASSERT_TRUE(two.has_value());
  EXPECT_EQ(read(*two, 1, record), platform::RecordRead::Whole);
  EXPECT_EQ(read(*two, 2, record), platform::RecordRead::NoData);
}

// 300 bytes make records of 128, 128 and 44 bytes. The file is emptied after the first, so the
// other two can only come from memory.
TEST_F(HostDiskRecordTest, RecordsComeFromOneLargeReadNotOneReadEach) {
  writeFile(dir / "small.txt", pattern(300));
  const auto file = disk.openFile(fcb("SMALL.TXT"));
  ASSERT_TRUE(file.has_value());
  Record record{};
  ASSERT_EQ(read(*file, 0, record), platform::RecordRead::Whole);
  // Emptied behind the open file's back: the later records were already read with the
  // first, so they still come back as they were.
  fs::resize_file(dir / "small.txt", 0);
  EXPECT_EQ(read(*file, 1, record), platform::RecordRead::Whole);
  EXPECT_EQ(record[0], patternByte(128));
  EXPECT_EQ(read(*file, 2, record), platform::RecordRead::Partial);
}

// The size at the open sets the limit. 200 bytes give a second record of 72, so index 71 holds the
// last byte, 199, and index 72 is zero. The file has grown to 1200 bytes before the first read, so
// the old end cannot come from data read earlier.
TEST_F(HostDiskRecordTest, BytesAppendedAfterTheOpenAreNotRead) {
  writeFile(dir / "grows.txt", pattern(200));
  const auto file = disk.openFile(fcb("GROWS.TXT"));
  ASSERT_TRUE(file.has_value());
  {
    std::ofstream more(dir / "grows.txt", std::ios::binary | std::ios::app);
    more << std::string(1000, 'x');
  }
  Record record{};
  ASSERT_EQ(read(*file, 1, record), platform::RecordRead::Partial);
  EXPECT_EQ(record[71], patternByte(199));
  EXPECT_EQ(record[72], 0);
  EXPECT_EQ(read(*file, 2, record), platform::RecordRead::NoData);
}

// Reading in turn would mix up the files if read-ahead data were not tied to its handle. 400 bytes
// end in a record of 16, so in record 3 index 15 is the last byte and index 16 is zero.
TEST_F(HostDiskRecordTest, TwoOpenFilesReadInTurnEachGiveTheirOwnRecords) {
  writeFile(dir / "first.txt", pattern(400));
  writeFile(dir / "second.txt", std::string(300, 's'));
  const auto first = disk.openFile(fcb("FIRST.TXT"));
  const auto second = disk.openFile(fcb("SECOND.TXT"));
  ASSERT_TRUE(first.has_value());
  ASSERT_TRUE(second.has_value());
  Record record{};
  for (std::uint32_t index = 0; index < 2; ++index) {
    ASSERT_EQ(read(*first, index, record), platform::RecordRead::Whole);
    EXPECT_EQ(record[5], patternByte(index * 128 + 5)) << "record " << index;
    ASSERT_EQ(read(*second, index, record), platform::RecordRead::Whole);
    EXPECT_EQ(record[5], 's') << "record " << index;
  }
  // The file read last is closed: its handle reads nothing, and the other file still reads
  // its own bytes.
  disk.closeFile(*second);
  EXPECT_EQ(read(*second, 0, record), platform::RecordRead::NoData);
  ASSERT_EQ(read(*first, 3, record), platform::RecordRead::Partial);
  EXPECT_EQ(record[15], patternByte(3 * 128 + 15));
  EXPECT_EQ(record[16], 0);
  disk.closeFile(*first);
  EXPECT_EQ(read(*first, 0, record), platform::RecordRead::NoData);
}

TEST_F(HostDiskRecordTest, ReadErrorIsAMediaErrorAndLeavesTheFileUsable) {
  // Reading a process's memory at address 0 fails with EIO: a real read error that any
  // machine can produce.
  drives.directories[3] = fs::path("/proc/self");
  // A separate disk, because the fixture's own was built before drive D was added to the map.
  HostDisk procDisk(drives);
  procDisk.setHandlers(&handlers);
  platform::FileControlName name = fcb("MEM");
  // Drive numbers start at 1 for A, so 4 selects directories[3].
  name.drive = 4;
  const auto file = procDisk.openFile(name);
  ASSERT_TRUE(file.has_value());
  Record record{};
  std::optional<std::uint8_t> dosError;
  try {
    // Called directly, as read() uses the fixture's disk. Files under /proc report a size of 0, so
    // the disk has to try the read even when a file looks empty.
    procDisk.readRecord(*file, 0, record);
  } catch (const CriticalError& error) {
    dosError = error.dosError;
  }
  ASSERT_TRUE(dosError.has_value());
  EXPECT_NE(*dosError, 0);  // not write-protected
  EXPECT_NE(*dosError, 2);  // not "not ready": a media error
  // The handler threw out of readRecord, yet the file must stay open until it is closed.
  EXPECT_EQ(procDisk.openFiles(), 1u);
  procDisk.closeFile(*file);
  EXPECT_EQ(procDisk.openFiles(), 0u);
}

// Fails in two ways: drive 4 has a missing directory and raises a critical error, while drive 0,
// the current one, has no PROG.BAS and gives no handle. A descriptor left behind by either would
// raise the count.
TEST_F(HostDiskRecordTest, FailedOpensLeakNoDescriptor) {
  drives.directories[3] = dir / "gone";
  HostDisk failing(drives);
  failing.setHandlers(&handlers);
  const std::size_t before = openDescriptors();
  for (int round = 0; round < 3; ++round) {
    platform::FileControlName name = fcb("PROG.BAS");
    name.drive = 4;
    EXPECT_THROW(failing.openFile(name), CriticalError);
    name.drive = 0;
    EXPECT_FALSE(failing.openFile(name).has_value());
  }
  EXPECT_EQ(openDescriptors(), before);
}

}  // namespace
}  // namespace tarvelin::hosttest
