/*
 * Prints listings to real targets, namely files, a PDF directory, FIFOs, devices and a
 * pseudo-terminal, and checks the error code the listing ends with and the bytes that arrive. Most
 * tests open a target by its text through openTarget; those that must run into a time-out use
 * openPathPrinter, which takes a short one. Output is compared after the printer's idle point,
 * while the printer is often still open, so bytes that came out only at its destruction would be
 * missed. The last part checks separately how parallel port lines turn into a status byte.
 */
#include "platform/host/printer/stream_printer.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "listing_printer.h"
#include "platform/host/printer/open_printer.h"
#include "platform/host/unique_fd.h"
#include "temp_dir.h"

namespace tarvelin::hosttest {
namespace {

using host::HostPrinter;
using host::openHostPrinter;
using host::openPathPrinter;
using host::UniqueFd;

// The codes the listings here end with: 24 when the target takes no bytes in time, 25 when a write
// fails, 68 when there is no port at all. A listing that went well gives 0.
constexpr ErrorCode kDeviceTimeout = 24;
constexpr ErrorCode kDeviceFault = 25;
constexpr ErrorCode kDeviceUnavailable = 68;

// Short enough that the cases which must time out do so at once.
constexpr std::chrono::milliseconds kShortTimeOut{50};

std::unique_ptr<HostPrinter> openTarget(const std::string& target) {
  return host::openHostPrinter(target, pdf::PrinterOptions{});
}

// Everything the reader end of a pipe holds right now.
std::string drain(int fd) {
  std::string bytes;
  char chunk[4096];
  for (;;) {
    const ssize_t n = ::read(fd, chunk, sizeof chunk);
    // The descriptor must be non-blocking, as openReader makes it. An empty pipe then gives -1
    // while a writer has it open and 0 when none has; a blocking read would hang in the first
    // case.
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
    // The scope destroys this printer before the second one opens the same file, so the second
    // starts from what is on disk.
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
  // Far more than one buffer, and a tail that does not fill one.
  const auto lines = sampleListing(400);
  ListingPrinter listing(*printer);
  ASSERT_EQ(listing.print(lines), 0);
  printer->onIdle();
  // Read while the printer still exists, so the tail that did not fill a buffer must have been
  // written by onIdle and not by the destructor.
  EXPECT_EQ(readFile(file), expectedBytes(lines));
}

TEST(FilePrinterTest, FileRemovedBetweenListingsIsMadeAgain) {
  TempDir dir;
  const auto file = dir / "out.prn";
  auto printer = openTarget(file.string());
  ASSERT_EQ(printOnceAndIdle(*printer, sampleListing(2)), 0);
  // The same printer object goes on after this. Had it kept writing through a descriptor to the
  // removed file, the bytes would go to a file without a name and the path would stay missing.
  std::filesystem::remove(file);
  const auto lines = sampleListing(5);
  ASSERT_EQ(printOnceAndIdle(*printer, lines), 0);
  EXPECT_EQ(readFile(file), expectedBytes(lines));
}

struct UnavailableCase {
  std::string label;
  std::string target;       // '%' stands for the temporary directory
  // May hold '%' too, replaced in the same way as in the target, so that a case can ask for the
  // full path in the reason.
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
  // The path must leave room for a terminating zero in the fixed array, which the zeroed structure
  // supplies after the copy. A long temporary directory name stops the test here instead of
  // overrunning the array.
  ASSERT_LT(socketPath.size(), sizeof address.sun_path);
  std::copy(socketPath.begin(), socketPath.end(), address.sun_path);
  // Binding is what creates the socket's entry in the directory; the Socket case needs it there to
  // open.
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
  // "none" asks for no printer, so it has no port and also nothing to explain. The other targets
  // must give a reason.
  if (GetParam().reasonHolds.empty()) {
    EXPECT_TRUE(reason.empty()) << reason;
  } else {
    EXPECT_NE(reason.find(placed(GetParam().reasonHolds)), std::string::npos) << reason;
    EXPECT_EQ(reason.find('\n'), std::string::npos) << "one line on stderr";
  }
  ListingPrinter listing(*printer);
  // Whatever the reason, and also without one, a program that prints anyway gets the same error.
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
  // Five lines make one listing and so one file; the directory was empty before, so nothing else
  // can be counted.
  ASSERT_EQ(files.size(), 1u);
  EXPECT_TRUE(readFile(files.front()).starts_with("%PDF-"));
}

class FifoPrinterTest : public ::testing::Test {
 protected:
  // EXPECT and not ASSERT, because ASSERT returns from the function with a value-less return,
  // which a constructor does not allow.
  FifoPrinterTest() { EXPECT_EQ(::mkfifo(fifo.c_str(), 0600), 0); }
  // Without O_NONBLOCK, opening a FIFO for reading would wait for a writer, and the tests open the
  // reader before the printer.
  UniqueFd openReader() { return UniqueFd(::open(fifo.c_str(), O_RDONLY | O_NONBLOCK)); }

  TempDir dir;
  // Initialised from dir, so it must stay declared after it.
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
  // The printer that reported the fault is used again without being reopened by the test: a fault
  // ends one listing, not the printer.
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
  // A single line is enough to get the fault here, unlike the 200 lines above, because this
  // printer does not hold the text back until a buffer is full.
  EXPECT_EQ(listing.print(sampleListing(1)), kDeviceFault);
  printer->onIdle();
  reader = openReader();
  const auto lines = sampleListing(2);
  EXPECT_EQ(listing.print(lines), 0);
  printer->onIdle();
  // Only the new listing is in the pipe; nothing of the failed one was kept and sent late.
  EXPECT_EQ(drain(reader.get()), expectedBytes(lines));
}

TEST_F(FifoPrinterTest, NobodyReadingIsATimeOut) {
  auto printer = openPathPrinter(fifo.string(), kShortTimeOut);
  // A FIFO without a reader is still a port: the reader may come later.
  ASSERT_TRUE(printer->portPresent(0));
  // The wait for a reader ends after the 50 ms given at opening, and the listing that timed out is
  // dropped: the reader that comes later gets only the next one.
  EXPECT_EQ(printOnceAndIdle(*printer, sampleListing(1)), kDeviceTimeout);
  UniqueFd reader = openReader();
  const auto lines = sampleListing(2);
  EXPECT_EQ(printOnceAndIdle(*printer, lines), 0);
  EXPECT_EQ(drain(reader.get()), expectedBytes(lines));
}

TEST(DevicePrinterTest, WriteErrorIsADeviceFault) {
  // Linux fails each write to this device with "no space left", so the open succeeds and the fault
  // comes from writing.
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
  // Both ends stay open for the whole test. With the controller closed, writes would fail with an
  // error instead of filling the terminal up, and the result would not be a time-out.
  const UniqueFd keepController(controller);
  const UniqueFd keepTerminal(terminal);
  auto printer = openPathPrinter(name, kShortTimeOut);
  ASSERT_TRUE(printer->portPresent(0));
  // 400,000 characters, far more than a pseudo-terminal buffers, so the writing is sure to get
  // stuck.
  std::vector<std::string> lines(4000, std::string(100, 'x'));
  EXPECT_EQ(printOnceAndIdle(*printer, lines), kDeviceTimeout);
}

struct PortCase {
  // An int and not a byte, so that a case can also have bits set above the low eight.
  int portRegister;
  std::uint8_t status;
};

std::ostream& operator<<(std::ostream& out, const PortCase& c) {
  return out << "register " << c.portRegister;
}

class PortStatusTest : public ::testing::TestWithParam<PortCase> {};

// The expected values are the register with its two active-low bits, 40h and 08h, inverted, and
// with the low three bits and anything above the byte dropped. Ready is 0xD8, which becomes 0x90.
// 0x1DF gives 0x90 as well: its low byte 0xDF loses the low three bits and is 0xD8 again.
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
                                           PortCase{0x1DF, 0x90}));

}  // namespace
}  // namespace tarvelin::hosttest
