#include "host/printer/stream_printer.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <termios.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <ostream>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "case_names.h"
#include "host/printer/open_printer.h"
#include "host/temp_dir.h"
#include "host/unique_fd.h"
#include "listing_printer.h"

namespace tarvelin::hosttest {
namespace {

using host::HostPrinter;
using host::openHostPrinter;
using host::openPathPrinter;
using host::UniqueFd;

constexpr ErrorCode kDeviceTimeout = 24;
constexpr ErrorCode kDeviceFault = 25;
constexpr ErrorCode kDeviceUnavailable = 68;

// Short enough that the cases which must time out do so at once.
constexpr std::chrono::milliseconds kShortTimeOut{50};

std::unique_ptr<HostPrinter> openTarget(const std::string& target) {
  return host::openHostPrinter({.target = target});
}

// Everything the reader end of a pipe holds right now.
std::string drain(int fd) {
  std::string bytes;
  char chunk[4096];
  for (;;) {
    const ssize_t n = ::read(fd, chunk, sizeof chunk);
    if (n <= 0) break;
    bytes.append(chunk, static_cast<std::size_t>(n));
  }
  return bytes;
}

TEST(FilePrinterTest, AppendsAcrossRunsAndNeverTruncates) {
  TempDir dir;
  const auto file = dir / "LPT1.PRN";
  writeFile(file, "OLD");
  const auto first = sampleListing(40);
  const auto second = sampleListing(3);
  {
    auto printer = openTarget(file.string());
    EXPECT_EQ(printOnceAndIdle(*printer, first), 0);
  }
  {
    auto printer = openTarget(file.string());
    EXPECT_EQ(printOnceAndIdle(*printer, second), 0);
  }
  EXPECT_EQ(readFile(file), "OLD" + expectedBytes(first) + expectedBytes(second));
}

TEST(FilePrinterTest, MissingFileIsCreatedAndHoldsEveryByteAtTheIdlePoint) {
  TempDir dir;
  const auto file = dir / "out.prn";
  auto printer = openTarget(file.string());
  ASSERT_TRUE(printer->portPresent(0));
  EXPECT_TRUE(printer->unavailableReason().empty());
  // Nothing is made before something is printed.
  printer->onIdle();
  EXPECT_FALSE(std::filesystem::exists(file));
  // Far more than one buffer, and a tail that does not fill one.
  const auto lines = sampleListing(400);
  ListingPrinter listing(*printer);
  ASSERT_EQ(listing.print(lines), 0);
  printer->onIdle();
  EXPECT_EQ(readFile(file), expectedBytes(lines));
}

TEST(FilePrinterTest, FileRemovedBetweenListingsIsMadeAgain) {
  TempDir dir;
  const auto file = dir / "out.prn";
  auto printer = openTarget(file.string());
  ASSERT_EQ(printOnceAndIdle(*printer, sampleListing(2)), 0);
  std::filesystem::remove(file);
  const auto lines = sampleListing(5);
  ASSERT_EQ(printOnceAndIdle(*printer, lines), 0);
  EXPECT_EQ(readFile(file), expectedBytes(lines));
}

struct UnavailableCase {
  std::string label;
  std::string target;       // '%' stands for the temporary directory
  std::string reasonHolds;  // empty: no reason at all
};

std::ostream& operator<<(std::ostream& out, const UnavailableCase& c) {
  return out << c.label;
}

class UnavailablePrinterTest : public ::testing::TestWithParam<UnavailableCase> {};

TEST_P(UnavailablePrinterTest, NoPortAndTheReason) {
  TempDir dir;
  std::filesystem::create_directory(dir / "sub");
  const UniqueFd socketFd(::socket(AF_UNIX, SOCK_STREAM, 0));
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::string socketPath = (dir / "sock").string();
  ASSERT_LT(socketPath.size(), sizeof address.sun_path);
  std::copy(socketPath.begin(), socketPath.end(), address.sun_path);
  ASSERT_EQ(::bind(socketFd.get(), reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  const auto placed = [&](std::string text) {
    if (const auto at = text.find('%'); at != std::string::npos) {
      text.replace(at, 1, dir.path().string());
    }
    return text;
  };
  auto printer = openTarget(placed(GetParam().target));
  EXPECT_FALSE(printer->portPresent(0));
  const std::string reason = printer->unavailableReason();
  if (GetParam().reasonHolds.empty()) {
    EXPECT_TRUE(reason.empty()) << reason;
  } else {
    EXPECT_NE(reason.find(placed(GetParam().reasonHolds)), std::string::npos) << reason;
    EXPECT_EQ(reason.find('\n'), std::string::npos) << "one line on stderr";
  }
  ListingPrinter listing(*printer);
  EXPECT_EQ(listing.print(sampleListing(1)), kDeviceUnavailable);
  EXPECT_FALSE(std::filesystem::exists(dir / "sub" / "x"));
}

INSTANTIATE_TEST_SUITE_P(
    Targets, UnavailablePrinterTest,
    ::testing::Values(UnavailableCase{"None", "none", ""},
                      UnavailableCase{"MissingDirectory", "%/gone/LPT1.PRN", "%/gone/LPT1.PRN"},
                      UnavailableCase{"Directory", "%/sub", "is a directory"},
                      UnavailableCase{"Socket", "%/sock", "not a file, a character device"},
                      UnavailableCase{"Empty", "", "no printer target"},
                      UnavailableCase{"QueueNameMissing", "lp:", "names no queue"},
                      UnavailableCase{"PdfDirectoryMissing", "pdf:", "names no directory"}),
    [](const auto& test) { return test.param.label; });

TEST(PdfTargetTest, PdfDirectoryTargetWritesAFilePerListing) {
  TempDir dir;
  auto printer = openTarget("pdf:" + dir.path().string());
  ASSERT_TRUE(printer->portPresent(0)) << printer->unavailableReason();
  ASSERT_EQ(printOnceAndIdle(*printer, sampleListing(5)), 0);
  std::vector<std::filesystem::path> files;
  for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
    files.push_back(entry.path());
  }
  ASSERT_EQ(files.size(), 1u);
  EXPECT_TRUE(readFile(files.front()).starts_with("%PDF-"));
}

class FifoPrinterTest : public ::testing::Test {
 protected:
  FifoPrinterTest() { EXPECT_EQ(::mkfifo(fifo.c_str(), 0600), 0); }
  UniqueFd openReader() { return UniqueFd(::open(fifo.c_str(), O_RDONLY | O_NONBLOCK)); }

  TempDir dir;
  std::filesystem::path fifo = dir / "printer.fifo";
};

TEST_F(FifoPrinterTest, ReaderGoingAwayGivesDeviceFaultAndANewReaderGetsTheNextListing) {
  UniqueFd reader = openReader();
  auto printer = openTarget(fifo.string());
  ASSERT_TRUE(printer->portPresent(0));
  const auto lines = sampleListing(3);
  ASSERT_EQ(printOnceAndIdle(*printer, lines), 0);
  EXPECT_EQ(drain(reader.get()), expectedBytes(lines));

  reader.reset();
  // Enough bytes to fill the buffer, so a write is tried while the listing runs; the
  // program must survive it (SIGPIPE is ignored) and see a fault.
  EXPECT_EQ(printOnceAndIdle(*printer, sampleListing(200)), kDeviceFault);

  reader = openReader();
  const auto next = sampleListing(4);
  EXPECT_EQ(printOnceAndIdle(*printer, next), 0);
  EXPECT_EQ(drain(reader.get()), expectedBytes(next));
}

TEST_F(FifoPrinterTest, ReaderGoneBetweenListingsFailsAtTheFirstByteAndSendsNothingMore) {
  UniqueFd reader = openReader();
  auto printer = openTarget(fifo.string());
  ListingPrinter listing(*printer);
  const auto first = sampleListing(1);
  ASSERT_EQ(listing.print(first), 0);
  printer->onIdle();
  // Paced: the listing was in the pipe before the program went back to its prompt.
  EXPECT_EQ(drain(reader.get()), expectedBytes(first));
  reader.reset();
  EXPECT_EQ(listing.print(sampleListing(1)), kDeviceFault);
  printer->onIdle();
  reader = openReader();
  const auto lines = sampleListing(2);
  EXPECT_EQ(listing.print(lines), 0);
  printer->onIdle();
  EXPECT_EQ(drain(reader.get()), expectedBytes(lines));
}

TEST_F(FifoPrinterTest, NobodyReadingIsATimeOut) {
  auto printer = openPathPrinter(fifo.string(), kShortTimeOut);
  // A FIFO without a reader is still a port: the reader may come later.
  ASSERT_TRUE(printer->portPresent(0));
  EXPECT_EQ(printOnceAndIdle(*printer, sampleListing(1)), kDeviceTimeout);
  UniqueFd reader = openReader();
  const auto lines = sampleListing(2);
  EXPECT_EQ(printOnceAndIdle(*printer, lines), 0);
  EXPECT_EQ(drain(reader.get()), expectedBytes(lines));
}

// A line far larger than the pipe holds, so the writes end inside the text and after it
// while a reader takes the bytes as they come: they arrive whole and in order, the line end
// last.
TEST_F(FifoPrinterTest, ALineLargerThanThePipeArrivesWholeAndInOrder) {
  UniqueFd reader = openReader();
  auto printer = openTarget(fifo.string());
  ASSERT_TRUE(printer->portPresent(0));
  std::string text = std::string(50'000, 'a') + "b" + std::string(100'003, 'c');
  for (std::size_t i = 0; i < text.size(); i += 7) text[i] = 'C';
  const std::string whole = text + "\r\n";
  std::string seen;
  std::thread reading([&] {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (seen.size() < whole.size() && std::chrono::steady_clock::now() < deadline) {
      pollfd readable{reader.get(), POLLIN, 0};
      if (::poll(&readable, 1, 10) > 0) seen += drain(reader.get());
    }
  });
  const platform::PrintedRun printed =
      printer->printChars(0, bytesOf(text), platform::RunEnd::LineEnd);
  reading.join();
  EXPECT_EQ(printed.accepted, whole.size());
  EXPECT_EQ(printed.status, platform::printer_status::kReady);
  ASSERT_EQ(seen.size(), whole.size());
  EXPECT_TRUE(seen == whole) << "the bytes arrived out of order";
}

// A pipe with room for the text and the CR only: the CR counts as taken and the LF, which
// never goes in, as refused.
TEST_F(FifoPrinterTest, ACarriageReturnTakenWithoutItsLineFeedIsCountedAsTaken) {
  UniqueFd reader = openReader();
  const int room = ::fcntl(reader.get(), F_GETPIPE_SZ);
  ASSERT_GT(room, 1);
  auto printer = openPathPrinter(fifo.string(), kShortTimeOut);
  ASSERT_TRUE(printer->portPresent(0));
  const std::string text(static_cast<std::size_t>(room) - 1, 'x');
  const platform::PrintedRun printed =
      printer->printChars(0, bytesOf(text), platform::RunEnd::LineEnd);
  EXPECT_EQ(printed.accepted, text.size() + 1);
  EXPECT_EQ(printed.status, platform::printer_status::kTimeOut);
  EXPECT_TRUE(drain(reader.get()) == text + "\r");
}

TEST(DevicePrinterTest, WriteErrorIsADeviceFault) {
  auto printer = openTarget("/dev/full");
  ASSERT_TRUE(printer->portPresent(0));
  EXPECT_EQ(printOnceAndIdle(*printer, sampleListing(200)), kDeviceFault);
}

TEST(DevicePrinterTest, DeviceThatTakesEverythingPrints) {
  auto printer = openTarget("/dev/null");
  ASSERT_TRUE(printer->portPresent(0));
  EXPECT_EQ(printOnceAndIdle(*printer, sampleListing(200)), 0);
}

TEST(DevicePrinterTest, DeviceThatTakesNothingTimesOut) {
  // A terminal nobody reads fills up and then takes no more bytes, as a printer that is
  // switched off does.
  int controller = -1;
  int terminal = -1;
  char name[256] = {};
  ASSERT_EQ(::openpty(&controller, &terminal, name, nullptr, nullptr), 0);
  const UniqueFd keepController(controller);
  const UniqueFd keepTerminal(terminal);
  auto printer = openPathPrinter(name, kShortTimeOut);
  ASSERT_TRUE(printer->portPresent(0));
  std::vector<std::string> lines(4000, std::string(100, 'x'));
  EXPECT_EQ(printOnceAndIdle(*printer, lines), kDeviceTimeout);
}

// A terminal device as the target: a pty whose reader is the test.
class TerminalDevicePrinterTest : public ::testing::Test {
 protected:
  TerminalDevicePrinterTest() {
    int controllerFd = -1;
    int terminalFd = -1;
    EXPECT_EQ(::openpty(&controllerFd, &terminalFd, name, nullptr, nullptr), 0);
    controller.reset(controllerFd);
    terminal.reset(terminalFd);
    ::fcntl(controller.get(), F_SETFL, O_NONBLOCK);
    termios mode{};
    ::tcgetattr(terminal.get(), &mode);
    // A line as a shell leaves it: output processed, at a speed set with stty.
    mode.c_oflag |= OPOST | ONLCR;
    ::cfsetospeed(&mode, B2400);
    ::tcsetattr(terminal.get(), TCSANOW, &mode);
  }
  termios modeNow() const {
    termios mode{};
    ::tcgetattr(terminal.get(), &mode);
    return mode;
  }

  char name[256] = {};
  UniqueFd controller;
  UniqueFd terminal;
};

TEST_F(TerminalDevicePrinterTest, IsWrittenRawWithItsSpeedKeptAndItsModeGivenBack) {
  const auto lines = sampleListing(20);
  {
    auto printer = openTarget(name);
    ASSERT_TRUE(printer->portPresent(0)) << printer->unavailableReason();
    EXPECT_EQ((modeNow().c_oflag & OPOST), 0u) << "raw for the run";
    {
      const termios mode = modeNow();
      EXPECT_EQ(::cfgetospeed(&mode), B2400);
    }
    ASSERT_EQ(printOnceAndIdle(*printer, lines), 0);
  }
  // Exactly the bytes sent: no line end turned into CR CR LF.
  EXPECT_EQ(drain(controller.get()), expectedBytes(lines));
  EXPECT_NE((modeNow().c_oflag & OPOST), 0u) << "given back at the end";
  {
    const termios mode = modeNow();
    EXPECT_EQ(::cfgetospeed(&mode), B2400);
  }
}

// What is put in the target's place between two listings, and what must stay untouched.
struct SwapCase {
  std::string label;
  bool fifoTarget;  // else a regular file
  // Puts something else under `target`; `victim` is a file that must not be written.
  std::function<void(const std::filesystem::path& target, const std::filesystem::path& victim)>
      swap;
};

std::ostream& operator<<(std::ostream& out, const SwapCase& c) {
  return out << c.label;
}

void moveAway(const std::filesystem::path& target) {
  std::filesystem::rename(target, target.string() + ".away");
}

class SwappedTargetTest : public ::testing::TestWithParam<SwapCase> {};

TEST_P(SwappedTargetTest, IsRefusedAsADeviceFaultAndNothingIsWrittenThroughIt) {
  const SwapCase& c = GetParam();
  TempDir dir;
  const auto target = dir / "lpt1";
  const auto victim = dir / "victim";
  writeFile(victim, "KEEP");
  UniqueFd reader;
  if (c.fifoTarget) {
    ASSERT_EQ(::mkfifo(target.c_str(), 0600), 0);
    reader.reset(::open(target.c_str(), O_RDONLY | O_NONBLOCK));
  }
  auto printer = openTarget(target.string());
  ASSERT_TRUE(printer->portPresent(0)) << printer->unavailableReason();
  ASSERT_EQ(printOnceAndIdle(*printer, sampleListing(2)), 0);
  const std::string before = c.fifoTarget ? drain(reader.get()) : readFile(target);
  EXPECT_EQ(before, expectedBytes(sampleListing(2)));

  c.swap(target, victim);
  // A FIFO put in a file's place has a reader, so the open itself does not refuse it.
  UniqueFd swappedReader;
  if (std::filesystem::is_fifo(std::filesystem::symlink_status(target))) {
    swappedReader.reset(::open(target.c_str(), O_RDONLY | O_NONBLOCK));
  }
  EXPECT_EQ(printOnceAndIdle(*printer, sampleListing(3)), kDeviceFault);
  EXPECT_EQ(readFile(victim), "KEEP");
  if (swappedReader.valid()) {
    EXPECT_EQ(drain(swappedReader.get()), "");
  }
  if (reader.valid()) {
    EXPECT_EQ(drain(reader.get()), "");
  }
}

INSTANTIATE_TEST_SUITE_P(
    Swaps, SwappedTargetTest,
    ::testing::Values(SwapCase{"FifoForALink", true,
                               [](const auto& target, const auto& victim) {
                                 moveAway(target);
                                 std::filesystem::create_symlink(victim, target);
                               }},
                      SwapCase{"FifoForAFile", true,
                               [](const auto& target, const auto& victim) {
                                 moveAway(target);
                                 std::filesystem::rename(victim, target);
                                 std::filesystem::create_hard_link(target, victim);
                               }},
                      SwapCase{"FifoForAnotherFifo", true,
                               [](const auto& target, const auto&) {
                                 moveAway(target);
                                 ASSERT_EQ(::mkfifo(target.c_str(), 0600), 0);
                               }},
                      SwapCase{"FileForALink", false,
                               [](const auto& target, const auto& victim) {
                                 moveAway(target);
                                 std::filesystem::create_symlink(victim, target);
                               }},
                      SwapCase{"FileForAFifoWithoutAReader", false,
                               [](const auto& target, const auto&) {
                                 moveAway(target);
                                 ASSERT_EQ(::mkfifo(target.c_str(), 0600), 0);
                               }}),
    [](const auto& test) { return test.param.label; });

TEST(SwappedTargetTest, FileForAFifoWithoutAReaderDoesNotWaitForOne) {
  TempDir dir;
  const auto target = dir / "lpt1";
  auto printer = openTarget(target.string());
  ASSERT_EQ(printOnceAndIdle(*printer, sampleListing(1)), 0);
  moveAway(target);
  ASSERT_EQ(::mkfifo(target.c_str(), 0600), 0);
  // Nobody will ever read it: a wait for a reader would be a hang, not a time-out.
  EXPECT_EQ(printOnceAndIdle(*printer, sampleListing(1)), kDeviceFault);
}

// The capture file nobody named, found in the working directory as another name of a file
// elsewhere: a symbolic link (dangling or not) or a hard link.
struct DefaultLinkCase {
  std::string label;
  bool pointedExists;
  bool hardLink;  // else a symbolic link
  std::string reason;
};

std::ostream& operator<<(std::ostream& out, const DefaultLinkCase& c) {
  return out << c.label;
}

class DefaultCaptureLinkTest : public ::testing::TestWithParam<DefaultLinkCase> {};

TEST_P(DefaultCaptureLinkTest, IsRefusedAtStartUpWithNothingCreatedOrWritten) {
  const DefaultLinkCase& c = GetParam();
  TempDir dir;
  const auto pointed = dir / "elsewhere.txt";
  if (c.pointedExists) writeFile(pointed, "KEEP");
  if (c.hardLink) {
    std::filesystem::create_hard_link(pointed, dir / "LPT1.PRN");
  } else {
    std::filesystem::create_symlink(pointed, dir / "LPT1.PRN");
  }
  auto printer =
      openPathPrinter((dir / "LPT1.PRN").string(), kShortTimeOut, host::PathOrigin::Default);
  EXPECT_FALSE(printer->portPresent(0));
  EXPECT_NE(printer->unavailableReason().find(c.reason), std::string::npos)
      << printer->unavailableReason();
  ListingPrinter listing(*printer);
  EXPECT_EQ(listing.print(sampleListing(1)), kDeviceUnavailable);
  if (c.pointedExists) {
    EXPECT_EQ(readFile(pointed), "KEEP");
  } else {
    EXPECT_FALSE(std::filesystem::exists(pointed));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Links, DefaultCaptureLinkTest,
    ::testing::Values(DefaultLinkCase{"Dangling", false, false, "symbolic link"},
                      DefaultLinkCase{"ToAFile", true, false, "symbolic link"},
                      DefaultLinkCase{"HardLinkToAFile", true, true, "hard link"}),
    [](const auto& test) { return test.param.label; });

// A second name given to the capture file between two listings (where protected_hardlinks
// allows linking another user's file, this is how it would be reached): the next listing
// fails at its first byte and nothing more goes into the file.
TEST(DefaultCaptureTest, AHardLinkMadeBetweenListingsIsADeviceFault) {
  TempDir dir;
  const auto file = dir / "LPT1.PRN";
  auto printer = openPathPrinter(file.string(), kShortTimeOut, host::PathOrigin::Default);
  ASSERT_TRUE(printer->portPresent(0)) << printer->unavailableReason();
  const auto lines = sampleListing(2);
  ASSERT_EQ(printOnceAndIdle(*printer, lines), 0);
  std::filesystem::create_hard_link(file, dir / "other.txt");
  EXPECT_EQ(printOnceAndIdle(*printer, sampleListing(3)), kDeviceFault);
  EXPECT_EQ(readFile(file), expectedBytes(lines));
  // With the other name gone the file is the capture file again.
  std::filesystem::remove(dir / "other.txt");
  EXPECT_EQ(printOnceAndIdle(*printer, lines), 0);
  EXPECT_EQ(readFile(file), expectedBytes(lines) + expectedBytes(lines));
}

TEST(DefaultCaptureTest, MissingIsCreatedAndPrintedTo) {
  TempDir dir;
  const auto file = dir / "LPT1.PRN";
  auto printer = openPathPrinter(file.string(), kShortTimeOut, host::PathOrigin::Default);
  ASSERT_TRUE(printer->portPresent(0)) << printer->unavailableReason();
  const auto lines = sampleListing(3);
  ASSERT_EQ(printOnceAndIdle(*printer, lines), 0);
  EXPECT_EQ(readFile(file), expectedBytes(lines));
}

TEST(DefaultCaptureTest, AFifoUnderTheNameIsRefused) {
  TempDir dir;
  const auto fifo = dir / "LPT1.PRN";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  auto printer = openPathPrinter(fifo.string(), kShortTimeOut, host::PathOrigin::Default);
  EXPECT_FALSE(printer->portPresent(0));
  EXPECT_NE(printer->unavailableReason().find("not a regular file"), std::string::npos)
      << printer->unavailableReason();
}

TEST(ExplicitTargetTest, ALinkNamedAtStartUpIsFollowedOnceAndPrintedThrough) {
  // A device's stable name is often a link; it is resolved once, at start-up.
  TempDir dir;
  const auto file = dir / "real.prn";
  std::filesystem::create_symlink(file, dir / "named.prn");
  writeFile(file, "");
  auto printer = openTarget((dir / "named.prn").string());
  ASSERT_TRUE(printer->portPresent(0)) << printer->unavailableReason();
  const auto lines = sampleListing(3);
  ASSERT_EQ(printOnceAndIdle(*printer, lines), 0);
  EXPECT_EQ(readFile(file), expectedBytes(lines));
}

// A real target of each kind with the test at its other end, printed a run at a time: what
// the other end has seen after each run shows what the printer still holds back.
struct HeldBackCase {
  std::string label;
  enum class Kind { File, Fifo, Terminal } kind;
  // What the other end has seen after each run of kHeldBackRuns, and after the idle point.
  std::vector<std::string> seen;
};

std::ostream& operator<<(std::ostream& out, const HeldBackCase& c) {
  return out << c.label;
}

const std::vector<std::string> kHeldBackRuns = {"\x0f", "10 A\r\n", "20 BB\r\n", "\x0c",
                                                "\x0f"
                                                "30 C\r\n"};

class HeldBackTest : public ::testing::TestWithParam<HeldBackCase> {};

TEST_P(HeldBackTest, TheOtherEndHasSeenWhatTheCaseSays) {
  using Kind = HeldBackCase::Kind;
  TempDir dir;
  const auto path = dir / "lpt1";
  UniqueFd otherEnd;
  UniqueFd terminal;
  std::string target = path.string();
  char name[256] = {};
  if (GetParam().kind == Kind::Fifo) {
    ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
    otherEnd.reset(::open(path.c_str(), O_RDONLY | O_NONBLOCK));
  } else if (GetParam().kind == Kind::Terminal) {
    int controllerFd = -1;
    int terminalFd = -1;
    ASSERT_EQ(::openpty(&controllerFd, &terminalFd, name, nullptr, nullptr), 0);
    otherEnd.reset(controllerFd);
    terminal.reset(terminalFd);
    ::fcntl(otherEnd.get(), F_SETFL, O_NONBLOCK);
    target = name;
  }
  auto printer = openTarget(target);
  ASSERT_TRUE(printer->portPresent(0)) << printer->unavailableReason();
  std::string seen;
  const auto look = [&] {
    if (GetParam().kind == Kind::File) return readFile(path);
    return seen += drain(otherEnd.get());
  };
  ASSERT_EQ(GetParam().seen.size(), kHeldBackRuns.size() + 1);
  for (std::size_t i = 0; i < kHeldBackRuns.size(); ++i) {
    const std::string& run = kHeldBackRuns[i];
    const platform::PrintedRun printed =
        printer->printChars(0, bytesOf(run), platform::RunEnd::None);
    ASSERT_EQ(printed.accepted, run.size()) << "run " << i;
    EXPECT_EQ(look(), GetParam().seen[i]) << "run " << i;
  }
  printer->onIdle();
  EXPECT_EQ(look(), GetParam().seen.back()) << "at the idle point";
}

std::vector<std::string> everyRunAsItComes() {
  std::vector<std::string> seen;
  std::string sofar;
  for (const std::string& run : kHeldBackRuns) seen.push_back(sofar += run);
  seen.push_back(sofar);
  return seen;
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, HeldBackTest,
    ::testing::Values(
        // A file keeps its buffer: the first byte of the job is written at once, the rest of
        // the page at its form feed, and the start of the next page at the idle point.
        HeldBackCase{"File",
                     HeldBackCase::Kind::File,
                     {"\x0f", "\x0f", "\x0f",
                      "\x0f"
                      "10 A\r\n20 BB\r\n\x0c",
                      "\x0f"
                      "10 A\r\n20 BB\r\n\x0c",
                      "\x0f"
                      "10 A\r\n20 BB\r\n\x0c\x0f"
                      "30 C\r\n"}},
        HeldBackCase{"Fifo", HeldBackCase::Kind::Fifo, everyRunAsItComes()},
        HeldBackCase{"TerminalDevice", HeldBackCase::Kind::Terminal, everyRunAsItComes()}),
    [](const auto& test) { return test.param.label; });

struct PortCase {
  int portRegister;
  std::uint8_t status;
};

std::ostream& operator<<(std::ostream& out, const PortCase& c) {
  return out << "register " << c.portRegister;
}

class PortStatusTest : public ::testing::TestWithParam<PortCase> {};

TEST_P(PortStatusTest, PortLinesBecomeTheStatusByte) {
  EXPECT_EQ(host::statusFromPortRegister(GetParam().portRegister), GetParam().status);
}

// Register bits: 80h not busy, 40h acknowledge (active-low), 20h paper out, 10h selected,
// 08h fault (active-low).
INSTANTIATE_TEST_SUITE_P(Lines, PortStatusTest,
                         ::testing::Values(PortCase{0xD8, 0x90},  // ready
                                           PortCase{0xF0, 0xB8},  // paper out with fault: 27
                                           PortCase{0xD0, 0x98},  // fault alone: 25
                                           PortCase{0xF8, 0xB0},  // paper out, no fault
                                           PortCase{0xC8, 0x80},  // off-line
                                           PortCase{0x58, 0x10},  // busy
                                           PortCase{0x30, 0x78},  // USB: paper empty
                                           PortCase{0x18, 0x50},  // USB: selected, no error
                                           PortCase{0x1DF, 0x90}),
                         [](const ::testing::TestParamInfo<PortCase>& test) {
                           return test_names::hex("Register", test.param.portRegister);
                         });

}  // namespace
}  // namespace tarvelin::hosttest
