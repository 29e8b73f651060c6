#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "case_names.h"
#include "cups_server.h"
#include "host/host_termination.h"
#include "host/printer/open_printer.h"
#include "host/temp_dir.h"
#include "host/terminal/host_fakes.h"
#include "host/unique_fd.h"

namespace tarvelin::hosttest {
namespace {

using host::testing::FakeEvents;
using platform::RunEnd;

// Every kind of host printer target, opened as the program opens it from its --printer value.
enum class Target { None, File, Fifo, PdfFiles, RawQueue, PdfQueue };

struct EventsCase {
  std::string name;
  Target target;
  friend void PrintTo(const EventsCase& c, std::ostream* os) { *os << c.name; }
};

// A target reporting to a platform's events, with a look at what it has let go so far.
class HostPrinterEventsTest : public ::testing::TestWithParam<EventsCase> {
 protected:
  void SetUp() override {
    events.watch(pending);
    events.onService = [this] {
      pending = false;
      if (terminate) throw host::HostTermination{SIGTERM};
    };
    const Target target = GetParam().target;
    if (target == Target::RawQueue || target == Target::PdfQueue) {
      server.emplace();
      server->start();
    }
    if (target == Target::Fifo) {
      ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
      reader.reset(::open((dir / "fifo").c_str(), O_RDONLY | O_NONBLOCK));
      ASSERT_TRUE(reader.valid());
    }
    std::filesystem::create_directory(dir / "pdf");
    printer = host::openHostPrinter({.target = targetName(target)});
    printer->reportTo(&events);
  }

  std::string targetName(Target target) const {
    switch (target) {
      case Target::None:
        return "none";
      case Target::File:
        return (dir / "capture.prn").string();
      case Target::Fifo:
        return (dir / "fifo").string();
      case Target::PdfFiles:
        return "pdf:" + (dir / "pdf").string();
      case Target::RawQueue:
        return "lp:raw";
      case Target::PdfQueue:
        return "lp+pdf:raw";
    }
    return {};
  }

  bool hasPort() const { return GetParam().target != Target::None; }

  // The bytes the target has let go, after its idle point: the file's, those read from the
  // FIFO, the documents' or the queue's jobs'.
  std::string arrivedAfterIdle(std::size_t jobsExpected) {
    printer->onIdle();
    switch (GetParam().target) {
      case Target::None:
        return {};
      case Target::File:
        return readFile(dir / "capture.prn");
      case Target::Fifo: {
        char bytes[256];
        for (ssize_t got; (got = ::read(reader.get(), bytes, sizeof bytes)) > 0;) {
          fromFifo.append(bytes, static_cast<std::size_t>(got));
        }
        return fromFifo;
      }
      case Target::PdfFiles: {
        std::string documents;
        std::error_code missing;
        for (const auto& entry : std::filesystem::directory_iterator(dir / "pdf", missing)) {
          documents += readFile(entry.path());
        }
        return documents;
      }
      case Target::RawQueue:
      case Target::PdfQueue: {
        if (jobsExpected > 0) {
          EXPECT_TRUE(server->waitForJobs(jobsExpected));
        }
        std::string jobs;
        for (const std::string& job : server->jobs()) jobs += job;
        return jobs;
      }
    }
    return {};
  }

  platform::PrintedRun printLine() {
    return printer->printChars(0, bytesOf("ab"), RunEnd::LineEnd);
  }

  TempDir dir;
  std::optional<CupsServer> server;
  host::UniqueFd reader;
  std::string fromFifo;
  FakeEvents events;
  std::atomic<bool> pending{false};
  bool terminate = false;
  std::unique_ptr<host::HostPrinter> printer;
};

// Each call acts on the events that arrived, once, and counts both as activity for the key
// test and as use for the next idle point; a call the platform no longer watches does neither
// of the first two.
TEST_P(HostPrinterEventsTest, EachCallActsOnTheEventsAndCountsAsUse) {
  pending = true;
  EXPECT_EQ(printer->portPresent(0), hasPort()) << printer->unavailableReason();
  EXPECT_EQ(events.serviced, 1);
  EXPECT_EQ(events.activity(), 1u);
  EXPECT_TRUE(printer->takeUsedSinceIdle());
  EXPECT_FALSE(printer->takeUsedSinceIdle());

  printer->initialisePort(0);
  EXPECT_EQ(events.serviced, 1);
  EXPECT_EQ(events.activity(), 2u);
  EXPECT_TRUE(printer->takeUsedSinceIdle());

  pending = true;
  const platform::PrintedRun run = printLine();
  EXPECT_EQ(run.accepted, hasPort() ? 4u : 0u);
  EXPECT_EQ(events.serviced, 2);
  EXPECT_EQ(events.activity(), 3u);
  EXPECT_TRUE(printer->takeUsedSinceIdle());

  printer->reportTo(nullptr);
  pending = true;
  printLine();
  EXPECT_EQ(events.serviced, 2);
  EXPECT_EQ(events.activity(), 3u);
  EXPECT_TRUE(printer->takeUsedSinceIdle());
}

// An ending signal found on the way in ends the call before the target sees any of it: no
// byte, no job, no document, and no use for the idle point to let go of. The target is then
// as it was, and the next run goes through.
TEST_P(HostPrinterEventsTest, AnEndingSignalStopsTheCallBeforeTheTargetSeesIt) {
  pending = true;
  terminate = true;
  EXPECT_THROW(printLine(), host::HostTermination);
  EXPECT_FALSE(printer->takeUsedSinceIdle());
  EXPECT_EQ(arrivedAfterIdle(0), "");
  if (GetParam().target == Target::RawQueue || GetParam().target == Target::PdfQueue) {
    EXPECT_TRUE(server->jobs().empty());
  }

  terminate = false;
  pending = true;
  EXPECT_EQ(printLine().accepted, hasPort() ? 4u : 0u);
  EXPECT_TRUE(printer->takeUsedSinceIdle());
  // The listed file opens after a listing's first bytes; a raw job is only made for one.
  printer->setListedFile("PROG.BAS");
  const std::string arrived = arrivedAfterIdle(hasPort() ? 1 : 0);
  EXPECT_EQ(arrived.empty(), !hasPort());
  const bool raw = GetParam().target == Target::File || GetParam().target == Target::Fifo ||
                   GetParam().target == Target::RawQueue;
  if (raw) {
    EXPECT_EQ(arrived, "ab\r\n");
  }
}

INSTANTIATE_TEST_SUITE_P(Targets, HostPrinterEventsTest,
                         ::testing::Values(EventsCase{"NoPort", Target::None},
                                           EventsCase{"BufferedFile", Target::File},
                                           EventsCase{"PacedFifo", Target::Fifo},
                                           EventsCase{"PdfFiles", Target::PdfFiles},
                                           EventsCase{"RawQueue", Target::RawQueue},
                                           EventsCase{"PdfQueue", Target::PdfQueue}),
                         test_names::CaseName());

}  // namespace
}  // namespace tarvelin::hosttest
