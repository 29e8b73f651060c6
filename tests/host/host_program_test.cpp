/*
 * Runs the complete program against recording, file and CUPS printers and checks the bytes that
 * reach them and the codes its error screen shows. A test queues its answers first; run() then
 * types them as the prompt waits, and the final empty answer ends the program. printedFor gives
 * the reference output by running answers on a RecordingPrinter. Actions that depend on the
 * printer's state are attached to a wait, so they happen at a known point.
 */
#include "host_program.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "host/printer/cups_server.h"
#include "host/printer/open_printer.h"
#include "platform/platform.h"
#include "host/printer/recording_printer.h"
#include "temp_dir.h"

namespace tarvelin::hosttest {
namespace {

namespace fs = std::filesystem;
using host::CupsQueueState;
using host::HostPrinter;

// A file path selects the file target, and lp: with a queue name selects CUPS. An open that fails
// still yields a printer, which then reports itself unavailable.
std::unique_ptr<HostPrinter> openTarget(const std::string& target) {
  return host::openHostPrinter({.target = target});
}

// A listing file: numbered lines of many lengths, one past the split, control bytes and
// bytes of the upper half, CR LF line ends and the end byte.
std::string listingFile(int lines, char letter) {
  std::string bytes;
  for (int i = 1; i <= lines; ++i) {
    bytes += std::to_string(i * 10) + " REM " + std::string(std::size_t(i * 37 % 180), letter);
    if (i % 5 == 0) bytes += "\x09\x0E\xB3";
    bytes += "\r\n";
  }
  return bytes + "\x1A";
}

class HostProgramTest : public ::testing::Test {
 protected:
  HostProgramTest() {
    fs::create_directory(dir / "d");
    writeFile(dir / "d" / "longfilename", listingFile(60, 'L'));
    writeFile(dir / "d" / "b.bas", listingFile(7, 'B'));
    writeFile(dir / "d" / "ambiguous1.txt", "");
    writeFile(dir / "d" / "ambiguous2.txt", "");
    // Index 3 is drive D, 4 is E with a directory that does not exist, and 6 is G, where mem can
    // be opened but not read.
    drives.directories[3] = dir / "d";
    drives.directories[4] = dir / "gone";
    drives.directories[6] = fs::path("/proc/self");
  }

  // What the program prints for these answers on a printer that takes everything.
  std::string printedFor(const std::vector<std::string>& names) {
    RecordingPrinter printer;
    // HostProgram takes the map by value, so a change to drives counts for programs built after
    // it.
    HostProgram program(drives, printer);
    for (const std::string& name : names) program.answer(name);
    program.answer("");
    EXPECT_EQ(program.run(), ExitKind::Normal);
    EXPECT_TRUE(program.errorsShown().empty());
    return printer.printed();
  }

  TempDir dir;
  host::DriveMap drives = host::DriveMap::standard();
};

TEST_F(HostProgramTest, ListingFromAMappedDriveReachesTheFilePrinter) {
  const std::string expected = printedFor({"d:LONGFILENAME"});
  // Guards the reference itself: the control bytes at both ends and the last line, number 600,
  // show that the listing is complete.
  ASSERT_EQ(expected.front(), '\x0F');
  ASSERT_EQ(expected.back(), '\x0C');
  ASSERT_NE(expected.find("600 REM "), std::string::npos);

  auto printer = openTarget((dir / "LPT1.PRN").string());
  HostProgram program(drives, *printer);
  program.answer("d:LONGFILENAME");
  program.answer("");
  EXPECT_EQ(program.run(), ExitKind::Normal);
  EXPECT_TRUE(program.errorsShown().empty());
  EXPECT_EQ(readFile(dir / "LPT1.PRN"), expected);
}

struct DiskErrorCase {
  std::string label;
  std::string typed;
  int error;
};

std::ostream& operator<<(std::ostream& out, const DiskErrorCase& c) {
  return out << c.label;
}

class HostDiskErrorScreenTest : public HostProgramTest,
                                public ::testing::WithParamInterface<DiskErrorCase> {};

// A single code in errorsShown means that the second name was accepted. 70 REM starts the last of
// the seven lines in b.bas.
TEST_P(HostDiskErrorScreenTest, ShowsTheErrorAndStartsOver) {
  RecordingPrinter printer;
  HostProgram program(drives, printer);
  program.answer(GetParam().typed);
  program.answer("d:b.bas");
  program.answer("");
  EXPECT_EQ(program.run(), ExitKind::Normal);
  EXPECT_EQ(program.errorsShown(), std::vector<int>{GetParam().error});
  // The listing after the error prints in full.
  EXPECT_NE(printer.printed().find("70 REM BBBB"), std::string::npos);
}

// ambiguou.txt fits both ambiguous files once their names are cut to eight characters, so it gives
// 53. g:mem passes the open and fails in the read, hence 72.
INSTANTIATE_TEST_SUITE_P(Names, HostDiskErrorScreenTest,
                         ::testing::Values(DiskErrorCase{"EmptyFloppy", "b:prog.bas", 71},
                                           DiskErrorCase{"NoSuchDrive", "q:prog.bas", 53},
                                           DiskErrorCase{"MissingDirectory", "e:prog.bas", 71},
                                           DiskErrorCase{"Ambiguous", "d:ambiguou.txt", 53},
                                           DiskErrorCase{"SlashNamesNothing", "d:sub/b.bas", 53},
                                           DiskErrorCase{"ReadError", "g:mem", 72}),
                         [](const auto& test) { return test.param.label; });

TEST_F(HostProgramTest, ListingThePrintersOwnFileEnds) {
  // Longer than one read window, so the reading meets what the listing appends to it, and
  // without the end byte, which would stop the reading before that.
  std::string original = listingFile(1500, 'P');
  original.pop_back();
  ASSERT_GT(original.size(), 2 * host::HostDisk::kReadAheadBytes);
  // The compressed-mode byte reaches the file before the file is opened to be listed.
  writeFile(dir / "d" / "copy.prn", original + "\x0f");
  // The copy ends as the real file will when it is opened. The size at the open limits the
  // listing, so output appended later is not listed in turn.
  const std::string listed = printedFor({"d:copy.prn"});

  writeFile(dir / "LPT1.PRN", original);
  drives.directories[2] = dir.path();
  auto printer = openTarget((dir / "LPT1.PRN").string());
  HostProgram program(drives, *printer);
  program.answer("LPT1.PRN");
  program.answer("");
  EXPECT_EQ(program.run(), ExitKind::Normal);
  EXPECT_TRUE(program.errorsShown().empty());
  EXPECT_EQ(readFile(dir / "LPT1.PRN"), original + listed);
}

// The failed open does not stop the program from starting; it shows as error 68 once a listing is
// asked for.
TEST_F(HostProgramTest, PrinterThatCouldNotBeOpenedIsUnavailable) {
  auto printer = openTarget((dir / "gone" / "LPT1.PRN").string());
  HostProgram program(drives, *printer);
  program.answer("d:b.bas");
  program.answer("");
  EXPECT_EQ(program.run(), ExitKind::Normal);
  EXPECT_EQ(program.errorsShown(), std::vector<int>{68});
  EXPECT_NE(printer->unavailableReason().find("LPT1.PRN"), std::string::npos);
}

class HostCupsProgramTest : public HostProgramTest {
 protected:
  void SetUp() override { server.start(); }
  CupsServer server;
};

TEST_F(HostCupsProgramTest, ListingBytesArriveAsTheFilePrinterGetsThemOneJobEach) {
  auto file = openTarget((dir / "capture.prn").string());
  {
    HostProgram program(drives, *file);
    program.answer("d:LONGFILENAME");
    program.answer("");
    ASSERT_EQ(program.run(), ExitKind::Normal);
  }
  const std::string firstBytes = readFile(dir / "capture.prn");
  // The same file target serves both runs. Removing the file keeps the first listing out of the
  // second capture, and the target creates it again.
  fs::remove(dir / "capture.prn");
  {
    HostProgram program(drives, *file);
    program.answer("d:b.bas");
    program.answer("");
    ASSERT_EQ(program.run(), ExitKind::Normal);
  }
  const std::string secondBytes = readFile(dir / "capture.prn");

  auto printer = openTarget("lp:raw");
  HostProgram program(drives, *printer);
  program.answer("d:LONGFILENAME");
  program.answer("d:b.bas");
  program.answer("");
  EXPECT_EQ(program.run(), ExitKind::Normal);
  EXPECT_TRUE(program.errorsShown().empty());
  // CUPS handles jobs in the background, so the comparison has to wait until both have arrived.
  ASSERT_TRUE(server.waitForJobs(2));
  EXPECT_EQ(server.jobs(), (std::vector<std::string>{firstBytes, secondBytes}));
}

// The first listing is accepted, and its job then stops for lack of paper. The second name is
// typed once the queue has stopped, so that listing fails with 27 and adds no job. While the error
// screen waits, the printer recovers and the held job prints. The third name prints normally,
// which makes two equal jobs from three names.
TEST_F(HostCupsProgramTest, OutOfPaperOnTheErrorScreenAndTheListingAfterRecoveryPrints) {
  server.setBackendMode("media-empty");
  const auto stopped = [](const CupsQueueState& state) {
    return state.printerState == host::kCupsPrinterStopped;
  };
  auto printer = openTarget("lp:raw");
  HostProgram program(drives, *printer);
  program.answer("d:b.bas");
  // By the next prompt the job has reached the backend, which found no paper.
  program.answer("d:b.bas", [&] { ASSERT_TRUE(server.waitForState("raw", stopped)); });
  program.atErrorScreen([&] {
    server.setBackendMode("print");
    server.resume("raw");
    // Both waits come before the program goes on: the old job must be out and the paper report
    // gone, or the next listing could meet the same error.
    ASSERT_TRUE(server.waitForJobs(1));
    ASSERT_TRUE(server.waitForState("raw", [&](const CupsQueueState& state) {
      return !stopped(state) && state.reasons.find("media-empty") == std::string::npos;
    }));
  });
  program.answer("d:b.bas");
  program.answer("");
  EXPECT_EQ(program.run(), ExitKind::Normal);
  EXPECT_EQ(program.errorsShown(), std::vector<int>{27});
  ASSERT_TRUE(server.waitForJobs(2));
  const std::string listing = printedFor({"d:b.bas"});
  EXPECT_EQ(server.jobs(), (std::vector<std::string>{listing, listing}));
}

// Uses the plain fixture because it needs its own server, whose raw queue refuses jobs. A refusal
// gives 24, unlike the 68 of a queue that does not exist.
TEST_F(HostProgramTest, RejectingQueueIsATimeOutOnTheErrorScreen) {
  CupsServer server({{"raw", false}});
  server.start();
  auto printer = openTarget("lp:raw");
  HostProgram program(drives, *printer);
  program.answer("d:b.bas");
  program.answer("");
  EXPECT_EQ(program.run(), ExitKind::Normal);
  EXPECT_EQ(program.errorsShown(), std::vector<int>{24});
  EXPECT_TRUE(server.jobs().empty());
}

TEST_F(HostCupsProgramTest, MissingQueueIsUnavailableOnTheErrorScreen) {
  auto printer = openTarget("lp:nosuchqueue");
  HostProgram program(drives, *printer);
  program.answer("d:b.bas");
  program.answer("");
  EXPECT_EQ(program.run(), ExitKind::Normal);
  EXPECT_EQ(program.errorsShown(), std::vector<int>{68});
  EXPECT_NE(printer->unavailableReason().find("nosuchqueue"), std::string::npos);
}

}  // namespace
}  // namespace tarvelin::hosttest
