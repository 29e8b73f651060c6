#include "host/disk/host_disk.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "devices/channel_reader.h"
#include "devices/device_machine.h"
#include "devices/device_table.h"
#include "host/temp_dir.h"
#include "line_end_text.h"
#include "platform/file_names.h"
#include "virtual/virtual_machine.h"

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

// The host disk under the program's own channel code, with drive C: in a directory of its
// own inside a temporary one, so typed names take the same road as in the program and there
// is room outside the drive for what must never be reached.
class HostDiskFixture {
 protected:
  HostDiskFixture() {
    fs::create_directory(drive);
    writeFile(dir / "outside.bas", "OUTSIDE\x1A");
    drives.directories[2] = drive;
  }

  Outcome open(std::string_view typed,
               host::LinkResolution resolution = host::LinkResolution::Kernel) {
    // Each file holds its own name, UTF-8 or not, and is read byte for byte so that the name
    // read back is the one written.
    HostDisk disk(drives, host::LineEnds::Auto, host::Encoding::Cp437, {.links = resolution});
    disk.setHandlers(&handlers);
    DeviceTable devices(vm.printer(), screen);
    ChannelReader channels(disk, devices);
    Outcome outcome;
    outcome.error = raisedBy([&] { channels.openChannel(bytesOf(typed), 1, ChannelMode::Input); });
    if (outcome.error != 0) return outcome;
    Channel* channel = channels.findChannel(1);
    while (const auto byte = channels.readByte(*channel)) outcome.content.push_back(char(*byte));
    channels.closeAllChannels();
    EXPECT_EQ(disk.openFiles(), 0u);
    return outcome;
  }

  // A file whose content names it, so a test sees which one was opened.
  void addFile(const std::string& name) { writeFile(drive / name, name + "\x1A"); }

  TempDir dir;
  fs::path drive = dir / "c";
  DriveMap drives = DriveMap::standard();
  platform::VirtualMachine vm;
  devtest::CriticalErrorRaiser handlers;
  devtest::StandInScreen screen;
};

enum class Kind { File, Directory, Link, Fifo };

struct Entry {
  Entry(std::string entryName, Kind entryKind = Kind::File, std::string linkTarget = {})
      : name(std::move(entryName)), kind(entryKind), target(std::move(linkTarget)) {}
  std::string name;
  Kind kind;
  std::string target;  // of a link; '%' stands for the temporary directory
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

using MatchParam = std::tuple<MatchCase, host::LinkResolution>;

class HostDiskMatchTest : public ::testing::TestWithParam<MatchParam>, protected HostDiskFixture {
 protected:
  void make(const Entry& entry) {
    switch (entry.kind) {
      case Kind::File:
        addFile(entry.name);
        break;
      case Kind::Directory:
        fs::create_directory(drive / entry.name);
        break;
      case Kind::Link: {
        std::string target = entry.target;
        if (const std::size_t at = target.find('%'); at != std::string::npos) {
          target.replace(at, 1, dir.path().string());
        }
        fs::create_symlink(target, drive / entry.name);
        break;
      }
      case Kind::Fifo:
        ASSERT_EQ(::mkfifo((drive / entry.name).c_str(), 0600), 0);
        break;
    }
  }
};

TEST_P(HostDiskMatchTest, TypedNameFindsTheRightEntry) {
  const auto& [c, resolution] = GetParam();
  for (const Entry& entry : c.entries) make(entry);
  const Outcome outcome = open(c.typed, resolution);
  EXPECT_EQ(outcome.error, c.error);
  if (!c.opens.empty()) {
    EXPECT_EQ(outcome.content, c.opens);
  }
}

constexpr ErrorCode kNotFound = 53;

const std::string kName255(255, 'n');
const std::string kName254AndM = std::string(254, 'n') + "m";

const MatchCase kMatchCases[] = {
    {"ExactName", {{"PROG.BAS"}}, "PROG.BAS", "PROG.BAS"},
    {"CaseBlind", {{"prog.bas"}}, "PROG.BAS", "prog.bas"},
    {"MixedCase", {{"Prog.Bas"}}, "pROG.bAS", "Prog.Bas"},
    {"NoExtension", {{"readme"}}, "README", "readme"},
    {"OtherDriveLetterOfCurrentDrive", {{"prog.bas"}}, "c:prog.bas", "prog.bas"},
    {"FillRuleFindsLongName", {{"longfilename"}}, "LONGFILENAME", "longfilename"},
    {"FillRuleCutsLongExtension", {{"listing.text"}}, "LISTING.TEX", "listing.text"},
    {"FillRuleAmbiguous", {{"longfilenamex"}, {"longfilenamey"}}, "LONGFILENAME", "", kNotFound},
    {"WholeLongNameBeatsAmbiguousFill",
     {{"abcdefghijk1"}, {"abcdefghijk2"}},
     "abcdefghijk2",
     "abcdefghijk2"},
    {"WholeLongNameCaseBlind",
     {{"abcdefghijk1"}, {"abcdefghijk2"}},
     "ABCDEFGHIJK1",
     "abcdefghijk1"},
    {"Name255BesideOneThatBeginsTheSame", {{kName255}, {kName254AndM}}, kName255, kName255},
    {"ExactWinsOverFillRule", {{"prog.basic"}, {"prog.bas"}}, "PROG.BAS", "prog.bas"},
    {"SameCaseBreaksExactTie", {{"PROG.BAS"}, {"prog.bas"}}, "prog.bas", "prog.bas"},
    {"ExactTieWithoutSameCase", {{"PROG.BAS"}, {"prog.bas"}}, "Prog.bas", "", kNotFound},
    // Typed characters of the upper half arrive as code-page bytes: 90h is É, 82h é, 8Bh ï,
    // 9Ah Ü and 81h ü.
    {"Utf8NameTypedInCapitals", {{"CAF\u00C9.BAS"}}, "CAF\x90.BAS", "CAF\u00C9.BAS"},
    {"Utf8NameTypedInSmallLetters", {{"CAF\u00C9.BAS"}}, "caf\x82.bas", "CAF\u00C9.BAS"},
    {"Utf8SmallNameTypedInCapitals", {{"caf\u00E9.bas"}}, "CAF\x90.BAS", "caf\u00E9.bas"},
    {"Utf8LetterWithoutCapital", {{"na\u00EFve.bas"}}, "NA\x8BVE.BAS", "na\u00EFve.bas"},
    {"Utf8NameByTheFillRule",
     {{"\u00FCberlang.text"}},
     "\x9A"
     "BERLANG.TEX",
     "\u00FCberlang.text"},
    {"NameOutsideTheCodePageTakesNoPartInTheFill",
     {{"abcdefghijk\u20AC"}, {"abcdefghijkz"}},
     "ABCDEFGHIJK",
     "abcdefghijkz"},
    {"RawByteName", {{"\x82t\x82.txt"}}, "\x82t\x82.txt", "\x82t\x82.txt"},
    {"NoSuchFile", {{"other.txt"}}, "PROG.BAS", "", kNotFound},
    {"EmptyNameMatchesNothing", {{"prog.bas"}}, "c:", "", kNotFound},
    {"SlashIsNoPath", {{"sub", Kind::Directory}, {"sub/f"}}, "sub/f", "", kNotFound},
    {"QuestionMarkAndStarAreCharacters", {{"a?b.t*"}}, "A?B.T*", "a?b.t*"},
    {"StarIsNoWildcard", {{"prog.bas"}}, "*.BAS", "", kNotFound},
    {"DirectoryIsNoFile", {{"prog.bas", Kind::Directory}}, "PROG.BAS", "", kNotFound},
    {"DirectoryDoesNotMakeFillRuleAmbiguous",
     {{"longfilenamex", Kind::Directory}, {"longfilenamey"}},
     "LONGFILENAME",
     "longfilenamey"},
    {"FifoRefused", {{"prog.bas", Kind::Fifo}}, "PROG.BAS", "", kNotFound},
    {"HiddenFileHasNoTypedName", {{".bas"}}, "   .BAS", "", kNotFound},
    {"LinkToAFileInside", {{"target"}, {"link.bas", Kind::Link, "target"}}, "LINK.BAS", "target"},
    {"LinkToALinkInside",
     {{"target"}, {"first", Kind::Link, "target"}, {"link.bas", Kind::Link, "first"}},
     "LINK.BAS",
     "target"},
    {"LinkThroughDotDotThatStaysInside",
     {{"target"}, {"sub", Kind::Directory}, {"link.bas", Kind::Link, "sub/../target"}},
     "LINK.BAS",
     "target"},
    {"LinkToAFileOutside", {{"link.bas", Kind::Link, "../outside.bas"}}, "LINK.BAS", "", kNotFound},
    {"LinkOutAndBackIn",
     {{"target"}, {"link.bas", Kind::Link, "../c/target"}},
     "LINK.BAS",
     "",
     kNotFound},
    {"AbsoluteLink", {{"link.bas", Kind::Link, "%/outside.bas"}}, "LINK.BAS", "", kNotFound},
    {"DanglingLink", {{"link.bas", Kind::Link, "missing"}}, "LINK.BAS", "", kNotFound},
    {"LinkToADirectory",
     {{"sub", Kind::Directory}, {"link.bas", Kind::Link, "sub"}},
     "LINK.BAS",
     "",
     kNotFound},
    {"LinkToAFifo",
     {{"pipe", Kind::Fifo}, {"link.bas", Kind::Link, "pipe"}},
     "LINK.BAS",
     "",
     kNotFound},
    {"LinkToADevice", {{"link.bas", Kind::Link, "/dev/null"}}, "LINK.BAS", "", kNotFound},
    {"DanglingLinkDoesNotMakeFillRuleAmbiguous",
     {{"longfilenamex", Kind::Link, "missing"}, {"longfilenamey"}},
     "LONGFILENAME",
     "longfilenamey"},
};

INSTANTIATE_TEST_SUITE_P(Names, HostDiskMatchTest,
                         ::testing::Combine(::testing::ValuesIn(kMatchCases),
                                            ::testing::Values(host::LinkResolution::Kernel,
                                                              host::LinkResolution::Walk)),
                         [](const auto& test) {
                           const bool walk = std::get<1>(test.param) == host::LinkResolution::Walk;
                           return std::get<0>(test.param).label + (walk ? "_Walk" : "_Kernel");
                         });

// An entry swapped again and again between a file inside, a link to a file outside and a
// FIFO, while it is opened again and again: the open finds the file or nothing, never what
// lies outside, and never waits on the FIFO.
class HostDiskRaceTest : public ::testing::TestWithParam<host::LinkResolution>,
                         protected HostDiskFixture {};

TEST_P(HostDiskRaceTest, ASwappedEntryNeverReachesOutside) {
  std::atomic<bool> stop = false;
  std::atomic<int> swaps = 0;
  std::thread swapper([&] {
    const fs::path entry = drive / "race.bas";
    const fs::path spare = drive / ".spare";
    while (!stop) {
      writeFile(spare, "inside\x1A");
      fs::rename(spare, entry);
      fs::create_symlink("../outside.bas", spare);
      fs::rename(spare, entry);
      ::mkfifo(spare.c_str(), 0600);
      fs::rename(spare, entry);
      ++swaps;
    }
  });
  int found = 0;
  for (int round = 0; round < 3000; ++round) {
    const Outcome outcome = open("RACE.BAS", GetParam());
    if (outcome.error == 0) {
      ++found;
      ASSERT_EQ(outcome.content, "inside") << "round " << round;
    } else {
      ASSERT_EQ(outcome.error, kNotFound) << "round " << round;
    }
  }
  stop = true;
  swapper.join();
  EXPECT_GT(swaps.load(), 1);
  RecordProperty("found", found);
}

INSTANTIATE_TEST_SUITE_P(Resolutions, HostDiskRaceTest,
                         ::testing::Values(host::LinkResolution::Kernel,
                                           host::LinkResolution::Walk),
                         [](const auto& test) {
                           return test.param == host::LinkResolution::Walk ? "Walk" : "Kernel";
                         });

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

TEST_P(HostDiskDriveTest, DriveDecidesWhereAndWhetherToLook) {
  const DriveCase& c = GetParam();
  fs::create_directory(dir / "d");
  writeFile(dir / "d" / "prog.bas", "10 D\x1A");
  writeFile(dir / "plain", "");
  for (std::string option : c.driveOptions) {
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

struct RecordingHandlers final : platform::InterruptHandlers {
  void onBreakKey() noexcept override {}
  [[noreturn]] void onCriticalError(std::uint8_t dosError) override {
    throw CriticalError{dosError};
  }
  [[noreturn]] void onDivideError() override { throw CriticalError{0xFF}; }
  [[noreturn]] void onOverflowTrap() override { throw CriticalError{0xFF}; }
  void onTimerTick() override {}
};

std::size_t openDescriptors() {
  return static_cast<std::size_t>(
      std::distance(fs::directory_iterator("/proc/self/fd"), fs::directory_iterator()));
}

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

  // Every record of `file`, a file of the pattern `length` bytes long that ends inside a
  // record, read in order: whole records, the partial last one with zeros after it, and then
  // no data.
  void expectPatternRecords(platform::FileHandle file, std::size_t length);

  TempDir dir;
  DriveMap drives = driveCAt(dir.path());
  HostDisk disk{drives};
  RecordingHandlers handlers;
};

// Byte i of a fixture file, a pattern that shows any shifted or repeated record.
std::uint8_t patternByte(std::size_t i) {
  return static_cast<std::uint8_t>((i * 7 + i / 251) & 0xFF);
}

void HostDiskRecordTest::expectPatternRecords(platform::FileHandle file, std::size_t length) {
  const std::uint32_t records = static_cast<std::uint32_t>(length / 128) + 1;
  Record record{};
  for (std::uint32_t index = 0; index < records; ++index) {
    const bool last = index + 1 == records;
    ASSERT_EQ(read(file, index, record),
              last ? platform::RecordRead::Partial : platform::RecordRead::Whole)
        << "record " << index;
    const std::size_t valid = last ? length % 128 : 128;
    for (std::size_t i = 0; i < 128; ++i) {
      const std::uint8_t expected = i < valid ? patternByte(index * 128 + i) : 0;
      ASSERT_EQ(record[i], expected) << "record " << index << " byte " << i;
    }
  }
  EXPECT_EQ(read(file, records, record), platform::RecordRead::NoData);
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
  const auto file = disk.openFile(fcb("BIG.DAT"), bytesOf("BIG.DAT"));
  ASSERT_TRUE(file.has_value());
  expectPatternRecords(*file, length);
  Record record{};
  // Going back to the start after the second window works too.
  ASSERT_EQ(read(*file, 1, record), platform::RecordRead::Whole);
  EXPECT_EQ(record[0], patternByte(128));
  disk.closeFile(*file);
  EXPECT_EQ(disk.openFiles(), 0u);
}

TEST_F(HostDiskRecordTest, EmptyFileAndExactMultipleOfARecord) {
  writeFile(dir / "empty", "");
  writeFile(dir / "two.rec", pattern(256));
  Record record{};
  const auto empty = disk.openFile(fcb("EMPTY"), bytesOf("EMPTY"));
  ASSERT_TRUE(empty.has_value());
  EXPECT_EQ(read(*empty, 0, record), platform::RecordRead::NoData);
  const auto two = disk.openFile(fcb("TWO.REC"), bytesOf("TWO.REC"));
  ASSERT_TRUE(two.has_value());
  EXPECT_EQ(read(*two, 1, record), platform::RecordRead::Whole);
  EXPECT_EQ(read(*two, 2, record), platform::RecordRead::NoData);
}

TEST_F(HostDiskRecordTest, RecordsComeFromOneLargeReadNotOneReadEach) {
  writeFile(dir / "small.txt", pattern(300));
  const auto file = disk.openFile(fcb("SMALL.TXT"), bytesOf("SMALL.TXT"));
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

TEST_F(HostDiskRecordTest, BytesAppendedAfterTheOpenAreNotRead) {
  writeFile(dir / "grows.txt", pattern(200));
  const auto file = disk.openFile(fcb("GROWS.TXT"), bytesOf("GROWS.TXT"));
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

TEST_F(HostDiskRecordTest, TwoOpenFilesReadInTurnEachGiveTheirOwnRecords) {
  writeFile(dir / "first.txt", pattern(400));
  writeFile(dir / "second.txt", std::string(300, 's'));
  const auto first = disk.openFile(fcb("FIRST.TXT"), bytesOf("FIRST.TXT"));
  const auto second = disk.openFile(fcb("SECOND.TXT"), bytesOf("SECOND.TXT"));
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
  HostDisk procDisk(drives);
  procDisk.setHandlers(&handlers);
  platform::FileControlName name = fcb("MEM");
  name.drive = 4;
  const auto file = procDisk.openFile(name, bytesOf("MEM"));
  ASSERT_TRUE(file.has_value());
  Record record{};
  std::optional<std::uint8_t> dosError;
  try {
    procDisk.readRecord(*file, 0, record);
  } catch (const CriticalError& error) {
    dosError = error.dosError;
  }
  ASSERT_TRUE(dosError.has_value());
  EXPECT_NE(*dosError, 0);  // not write-protected
  EXPECT_NE(*dosError, 2);  // not "not ready": a media error
  EXPECT_EQ(procDisk.openFiles(), 1u);
  procDisk.closeFile(*file);
  EXPECT_EQ(procDisk.openFiles(), 0u);
}

TEST_F(HostDiskRecordTest, StandardInputIsReadInOrderFromAPipeOnce) {
  const std::size_t length = 2 * HostDisk::kReadAheadBytes + 3 * 128 + 44;
  const std::string bytes = pattern(length);
  int ends[2] = {-1, -1};
  ASSERT_EQ(::pipe2(ends, O_CLOEXEC), 0);
  host::UniqueFd writeEnd(ends[1]);
  disk.setStandardInput(host::UniqueFd(ends[0]));
  // In small pieces, as a program upstream writes: each read of the pipe gives only part of
  // a window.
  std::thread writer([&] {
    for (std::size_t at = 0; at < length; at += 1000) {
      const std::size_t piece = std::min<std::size_t>(1000, length - at);
      if (::write(writeEnd.get(), bytes.data() + at, piece) < 0) break;
    }
    writeEnd.reset();
  });
  // A plain name is looked up on the drive; only the name given for standard input opens it.
  EXPECT_FALSE(disk.openFile(fcb("ANY.BAS"), bytesOf("ANY.BAS")).has_value());
  disk.openStandardInputNext(true);
  const auto file = disk.openFile(fcb("ANY.BAS"), bytesOf("ANY.BAS"));
  ASSERT_TRUE(file.has_value());
  expectPatternRecords(*file, length);
  writer.join();
  Record record{};
  // What a pipe gave is gone: going back is a read fault, never bytes from elsewhere.
  std::optional<std::uint8_t> dosError;
  try {
    read(*file, 0, record);
  } catch (const CriticalError& error) {
    dosError = error.dosError;
  }
  EXPECT_TRUE(dosError.has_value());
  disk.closeFile(*file);
  // There is one reading of standard input.
  disk.openStandardInputNext(true);
  EXPECT_FALSE(disk.openFile(fcb("ANY.BAS"), bytesOf("ANY.BAS")).has_value());
  EXPECT_EQ(disk.openFiles(), 0u);
}

TEST_F(HostDiskRecordTest, FailedOpensLeakNoDescriptor) {
  drives.directories[3] = dir / "gone";
  HostDisk failing(drives);
  failing.setHandlers(&handlers);
  const std::size_t before = openDescriptors();
  for (int round = 0; round < 3; ++round) {
    platform::FileControlName name = fcb("PROG.BAS");
    name.drive = 4;
    EXPECT_THROW(failing.openFile(name, bytesOf("PROG.BAS")), CriticalError);
    name.drive = 0;
    EXPECT_FALSE(failing.openFile(name, bytesOf("PROG.BAS")).has_value());
  }
  EXPECT_EQ(openDescriptors(), before);
}

using test_text::withCrBeforeEachLf;

// Numbered lines of many lengths with `end` after each, `bytes` long at least.
std::string numberedLines(std::size_t bytes, std::string_view end) {
  std::string text;
  for (int line = 1; text.size() < bytes; ++line) {
    text += std::to_string(line * 10) + " PRINT " + std::string(std::size_t(line * 37 % 200), 'x');
    text += end;
  }
  return text;
}

struct LineEndsCase {
  std::string label;
  host::LineEnds lineEnds;
  std::string content;
  bool translated;  // read with a CR before each LF, or byte for byte
};

std::ostream& operator<<(std::ostream& out, const LineEndsCase& c) {
  return out << c.label;
}

// Every record until the data ends, the zero bytes after a partial last record included;
// whether the last was partial goes to `partialEnd`.
std::string allRecords(HostDisk& disk, platform::FileHandle file, bool& partialEnd) {
  std::string bytes;
  std::array<std::uint8_t, platform::kRecordBytes> record{};
  partialEnd = false;
  for (std::uint32_t index = 0;; ++index) {
    record.fill(0xEE);
    const platform::RecordRead read = disk.readRecord(file, index, record);
    if (read == platform::RecordRead::NoData) break;
    EXPECT_FALSE(partialEnd) << "a record after the partial one, at " << index;
    partialEnd = read == platform::RecordRead::Partial;
    bytes.append(record.begin(), record.end());
  }
  return bytes;
}

// The records read `expected` with a partial last record padded with zeros, and an earlier
// record read again gives the same bytes.
void expectRecords(HostDisk& disk, platform::FileHandle file, const std::string& expected) {
  bool partialEnd = false;
  const std::string read = allRecords(disk, file, partialEnd);
  const std::size_t tail = expected.size() % platform::kRecordBytes;
  EXPECT_EQ(partialEnd, tail != 0);
  const std::size_t padding = tail == 0 ? 0 : platform::kRecordBytes - tail;
  ASSERT_EQ(read.size(), expected.size() + padding);
  EXPECT_TRUE(read.compare(0, expected.size(), expected) == 0);
  EXPECT_EQ(read.substr(expected.size()), std::string(padding, '\0'));

  // Going back reads the same records again.
  if (!read.empty()) {
    std::array<std::uint8_t, platform::kRecordBytes> record{};
    const std::uint32_t middle = static_cast<std::uint32_t>(read.size() / 2 / 128);
    for (const std::uint32_t index : {middle, 0u}) {
      ASSERT_NE(disk.readRecord(file, index, record), platform::RecordRead::NoData);
      EXPECT_EQ(std::string(record.begin(), record.end()), read.substr(index * 128, 128))
          << "record " << index;
    }
  }
}

class HostDiskLineEndsTest : public ::testing::TestWithParam<LineEndsCase> {
 protected:
  TempDir dir;
  RecordingHandlers handlers;
};

// `content` as TEXT.BAS on drive C:, read with `lineEnds` and `encoding`: its records must
// hold `expected`.
void expectFileRecords(const TempDir& dir, RecordingHandlers& handlers, const std::string& content,
                       host::LineEnds lineEnds, host::Encoding encoding,
                       const std::string& expected) {
  writeFile(dir / "text.bas", content);
  DriveMap drives = DriveMap::standard();
  drives.directories[2] = dir.path();
  HostDisk disk(drives, lineEnds, encoding);
  disk.setHandlers(&handlers);
  const auto file = disk.openFile(fcb("TEXT.BAS"), bytesOf("TEXT.BAS"));
  ASSERT_TRUE(file.has_value());
  expectRecords(disk, *file, expected);
  disk.closeFile(*file);
}

TEST_P(HostDiskLineEndsTest, RecordsHoldTheBytesAsTranslated) {
  const LineEndsCase& c = GetParam();
  expectFileRecords(dir, handlers, c.content, c.lineEnds, host::Encoding::Auto,
                    c.translated ? withCrBeforeEachLf(c.content) : c.content);
}

const std::string kSample(host::kLineEndsSample, 'x');

INSTANTIATE_TEST_SUITE_P(
    Files, HostDiskLineEndsTest,
    ::testing::Values(
        LineEndsCase{"LfLines", host::LineEnds::Auto, "10 A\n20 B\n", true},
        LineEndsCase{"LfLinesOverManyReadWindows", host::LineEnds::Auto,
                     numberedLines(5 * HostDisk::kReadAheadBytes + 77, "\n"), true},
        LineEndsCase{"LfAtTheEndOfEachWindow", host::LineEnds::Auto,
                     kSample.substr(1) + "\n" + kSample.substr(1) + "\n" + "10 END\n", true},
        LineEndsCase{"LfLinesWithTheEndByte", host::LineEnds::Auto,
                     "10 A\n\x1A"
                     "20 B\n",
                     true},
        LineEndsCase{"TranslatedToAWholeRecord", host::LineEnds::Auto, std::string(126, 'y') + "\n",
                     true},
        LineEndsCase{"CrLfLines", host::LineEnds::Auto, numberedLines(3000, "\r\n"), false},
        LineEndsCase{"ACrAmongLfLines", host::LineEnds::Auto, "10 A\n20 B\r30 C\n", false},
        LineEndsCase{"ACrOnlyAfterTheSample", host::LineEnds::Auto,
                     numberedLines(host::kLineEndsSample, "\n") + "99 Z\r\n", true},
        LineEndsCase{"ACrAtTheSamplesLastByte", host::LineEnds::Auto,
                     "10 A\n" + kSample.substr(6) + "\r" + "20 B\n", false},
        LineEndsCase{"NoLfAtAll", host::LineEnds::Auto, "10 A\x1A", false},
        LineEndsCase{"EmptyFile", host::LineEnds::Auto, "", false},
        LineEndsCase{"DosForcedOnLfLines", host::LineEnds::Dos, "10 A\n20 B\n", false},
        LineEndsCase{"UnixForcedOnCrLfLines", host::LineEnds::Unix,
                     numberedLines(2 * HostDisk::kReadAheadBytes, "\r\n"), true},
        LineEndsCase{"UnixForcedOnAnEmptyFile", host::LineEnds::Unix, "", true}),
    [](const auto& test) { return test.param.label; });

struct EncodingCase {
  std::string label;
  host::LineEnds lineEnds;
  host::Encoding encoding;
  std::string content;
  std::string read;  // the bytes the records must hold
};

std::ostream& operator<<(std::ostream& out, const EncodingCase& c) {
  return out << c.label;
}

class HostDiskEncodingTest : public ::testing::TestWithParam<EncodingCase> {
 protected:
  TempDir dir;
  RecordingHandlers handlers;
};

TEST_P(HostDiskEncodingTest, RecordsHoldTheCodePageBytes) {
  const EncodingCase& c = GetParam();
  expectFileRecords(dir, handlers, c.content, c.lineEnds, c.encoding, c.read);
}

// `bytes` bytes of x, with an LF after every 50th when `lfLines`.
std::string filler(std::size_t bytes, bool lfLines) {
  std::string text;
  for (std::size_t i = 0; i < bytes; ++i) text.push_back(lfLines && i % 50 == 49 ? '\n' : 'x');
  return text;
}

constexpr std::size_t kWindow = HostDisk::kReadAheadBytes;

// A UTF-8 file whose characters of two, three and four bytes lie across the ends of the
// first three read windows, one byte before each end or two, and the code-page bytes it reads
// as (the four-byte character is none the code page has).
EncodingCase acrossWindows(std::string label, bool lfLines) {
  struct Cut {
    std::size_t at;  // where the character begins
    std::string utf8;
    std::string codePage;
  };
  const std::vector<Cut> cuts{{kWindow - 1, "\u00E9", "\x82"},
                              {2 * kWindow - 2, "\u2500", "\xC4"},
                              {3 * kWindow - 1, "\u2554", "\xC9"},
                              {4 * kWindow - 2, "\U0001F600", "?"}};
  std::string content = "\u00E9";
  std::string read = "\x82";
  for (const Cut& cut : cuts) {
    const std::string gap = filler(cut.at - content.size(), lfLines);
    content += gap + cut.utf8;
    read += gap + cut.codePage;
  }
  content += "\n10 END\n";
  read += "\n10 END\n";
  const host::LineEnds lineEnds = lfLines ? host::LineEnds::Auto : host::LineEnds::Dos;
  return {std::move(label), lineEnds, host::Encoding::Auto, content,
          lfLines ? withCrBeforeEachLf(read) : read};
}

// A first window of UTF-8 with LF lines, then bytes that are no UTF-8.
EncodingCase invalidAfterTheFirstWindow() {
  const std::string head = "10 REM \u00E9\n" + filler(kWindow, true);
  const std::string headRead = "10 REM \x82\n" + filler(kWindow, true);
  return {"InvalidAfterTheFirstWindow", host::LineEnds::Auto, host::Encoding::Auto,
          head + "20 REM caf\x82 \xC4\xC4\n30 REM \u00E9\xE2\x94\n",
          withCrBeforeEachLf(headRead + "20 REM caf? ??\n30 REM \x82?\n")};
}

const std::string kBoxes = "\xC9\xCD\xCD\xBB\r\n\xBA caf\x82 \xBA\r\n\xC8\xCD\xCD\xBC\r\n\x1A";

INSTANTIATE_TEST_SUITE_P(
    Files, HostDiskEncodingTest,
    ::testing::Values(
        EncodingCase{"AccentedLettersAndBoxDrawings", host::LineEnds::Auto, host::Encoding::Auto,
                     "10 PRINT \"caf\u00E9\"\r\n20 PRINT \"\u250C\u2500\u2510\"\r\n\x1A",
                     "10 PRINT \"caf\x82\"\r\n20 PRINT \"\xDA\xC4\xBF\"\r\n\x1A"},
        EncodingCase{"CharactersOutsideTheCodePage", host::LineEnds::Auto, host::Encoding::Auto,
                     "10 REM \u20AC \u2192 \u266A \u00E9\r\n", "10 REM ? ? ? \x82\r\n"},
        EncodingCase{"TheByteOrderMarkDropped", host::LineEnds::Auto, host::Encoding::Auto,
                     "\uFEFF10 A\r\n20 B\r\n", "10 A\r\n20 B\r\n"},
        EncodingCase{"AByteOrderMarkBeforeCodePageBytes", host::LineEnds::Auto,
                     host::Encoding::Auto, "\uFEFF10 caf\x82\r\n", "10 caf?\r\n"},
        EncodingCase{"OnlyAByteOrderMark", host::LineEnds::Auto, host::Encoding::Auto, "\uFEFF",
                     ""},
        EncodingCase{"ACodePageFileUntouched", host::LineEnds::Auto, host::Encoding::Auto, kBoxes,
                     kBoxes},
        EncodingCase{"Cp437KeepsAUtf8FilesBytes", host::LineEnds::Auto, host::Encoding::Cp437,
                     "\uFEFF10 PRINT \"caf\u00E9 \u2500\"\r\n",
                     "\uFEFF10 PRINT \"caf\u00E9 \u2500\"\r\n"},
        EncodingCase{"Utf8ForcedOnACodePageFile", host::LineEnds::Auto, host::Encoding::Utf8,
                     kBoxes, "???\r\n? caf? ?\r\n???\r\n\x1A"},
        EncodingCase{"Utf8ForcedOnAnEmptyFile", host::LineEnds::Auto, host::Encoding::Utf8, "", ""},
        EncodingCase{"Utf8WithLfLinesGetsBoth", host::LineEnds::Auto, host::Encoding::Auto,
                     "10 PRINT \"caf\u00E9\"\n20 PRINT \"\u2500\"\n\x1A",
                     "10 PRINT \"caf\x82\"\r\n20 PRINT \"\xC4\"\r\n\x1A"},
        EncodingCase{"Utf8WithUnixForced", host::LineEnds::Unix, host::Encoding::Utf8,
                     "10 \u00E9\r\n", "10 \x82\r\r\n"},
        invalidAfterTheFirstWindow(),
        EncodingCase{"AFileEndingInsideACharacterIsNoUtf8", host::LineEnds::Auto,
                     host::Encoding::Auto, "10 \u00E9\r\n\xC3", "10 \u00E9\r\n\xC3"},
        EncodingCase{"Utf8OnlyAfterTheFirstWindowIsNoUtf8", host::LineEnds::Auto,
                     host::Encoding::Auto, filler(kWindow, false) + "\u00E9\x82",
                     filler(kWindow, false) + "\u00E9\x82"},
        acrossWindows("CharactersAcrossTheWindowEnds", false),
        acrossWindows("CharactersAcrossTheWindowEndsWithLfLines", true)),
    [](const auto& test) { return test.param.label; });

}  // namespace
}  // namespace tarvelin::hosttest
