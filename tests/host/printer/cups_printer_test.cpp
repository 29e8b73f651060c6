/*
 * Runs host printers opened on CUPS targets against a private cupsd and compares what the server's
 * backend wrote to files with the bytes the listing should produce. A test usually starts a
 * CupsServer, opens a target, prints through ListingPrinter or printOnceAndIdle, reaches an idle
 * point to end the job, and waits for the backend's files before it reads them. The server object
 * has to exist before the target is opened, since its constructor points libcups at its own
 * address. Errors are driven from the server's side, by a backend mode, by stopping it or by
 * freezing its process.
 */
#include "host/printer/cups_printer.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "case_names.h"
#include "cups_server.h"
#include "host/printer/cups_pdf_printer.h"
#include "host/printer/open_printer.h"
#include "host/scoped_variable.h"
#include "host/temp_dir.h"
#include "listing_printer.h"

namespace tarvelin::hosttest {
namespace {

// The compressed-mode byte that begins every listing, as a run of one; its status.
std::uint8_t sendShiftIn(host::HostPrinter& printer) {
  // A named byte, because Bytes is built from a pointer and a length. No file name is set here, so
  // it is up to the caller whether the listing counts as having opened a file.
  const std::uint8_t shiftIn = 0x0F;
  return printer.printChars(0, Bytes(&shiftIn, 1), platform::RunEnd::None).status;
}

using host::CupsQueueState;
using host::HostPrinter;
using Clock = std::chrono::steady_clock;

// What listing.print returns for a refused listing, 0 being success. In these tests 24 covers a
// stopped queue, a rejecting queue and a server that gives no answer, 25 a server that went away
// or a job that failed to render, 27 a queue stopped with media-empty, and 68 a target that had no
// port.
constexpr ErrorCode kDeviceTimeout = 24;
constexpr ErrorCode kDeviceFault = 25;
constexpr ErrorCode kOutOfPaper = 27;
constexpr ErrorCode kDeviceUnavailable = 68;
// The format expected of a job that is not rendered; it has CUPS hand the bytes to the backend
// without filtering them.
constexpr const char* kRawFormat = "application/vnd.cups-raw";

// Sets the target alone and leaves the other options at their defaults. Tests that need a shorter
// time-out or a renderer of their own call openCupsPrinter or openCupsPdfPrinter instead.
std::unique_ptr<HostPrinter> openTarget(const std::string& target) {
  return host::openHostPrinter({.target = target});
}

// Looks at the printer state and not at the reasons, because a reason such as media-empty-error
// can stay behind on a queue that is idle again.
bool stopped(const CupsQueueState& state) {
  return state.printerState == host::kCupsPrinterStopped;
}

// For tests that are content with a running server and its default setup. Tests with queues of
// their own, another transport or a server that never runs build a CupsServer themselves.
class CupsPrinterTest : public ::testing::Test {
 protected:
  // start throws when cupsd does not come up, so the test fails here and its body is not run.
  void SetUp() override { server.start(); }

  // As a member it outlives the printers a test opens: the locals of the test body are destroyed
  // first, the server with the fixture.
  CupsServer server;
};

// The same 300 lines go once to a file and once to the queue. The file is also held against
// expectedBytes, since two captures that are wrong in the same way would still equal each other.
TEST_F(CupsPrinterTest, ListingArrivesAsTheFilePrinterGetsIt) {
  const auto lines = sampleListing(300);
  TempDir dir;
  {
    // The block ends the file printer's life before capture.prn is read.
    auto file = openTarget((dir / "capture.prn").string());
    ListingPrinter listing(*file);
    ASSERT_EQ(listing.print(lines), 0);
    file->onIdle();
  }
  auto printer = openTarget("lp:raw");
  // Asked before printing, so that a queue that cannot be reached fails here with the printer's
  // own reason and not later as a bare error code.
  ASSERT_TRUE(printer->portPresent(0)) << printer->unavailableReason();
  ListingPrinter listing(*printer);
  ASSERT_EQ(listing.print(lines), 0);
  printer->onIdle();
  // The wait is needed because the backend is a process of its own, which runs after CUPS has
  // taken the job.
  ASSERT_TRUE(server.waitForJobs(1));
  const std::string captured = readFile(dir / "capture.prn");
  EXPECT_EQ(captured, expectedBytes(lines));
  EXPECT_EQ(server.jobs(), std::vector<std::string>{captured});
  EXPECT_EQ(server.jobTypes(), std::vector<std::string>{kRawFormat});
}

// Both listings go through one printer object, so it is the idle point that separates the jobs and
// not the closing of the printer.
TEST_F(CupsPrinterTest, EachListingIsAJobOfItsOwn) {
  auto printer = openTarget("lp:raw");
  ListingPrinter listing(*printer);
  const auto first = sampleListing(4);
  const auto second = sampleListing(9);
  ASSERT_EQ(listing.print(first), 0);
  printer->onIdle();
  ASSERT_EQ(listing.print(second), 0);
  printer->onIdle();
  // A second idle point without bytes in between makes no empty job.
  printer->onIdle();
  // This is satisfied by two jobs or more; the exact comparison after it is what would show an
  // extra one.
  ASSERT_TRUE(server.waitForJobs(2));
  EXPECT_EQ(server.jobs(), (std::vector<std::string>{expectedBytes(first), expectedBytes(second)}));
}

TEST_F(CupsPrinterTest, OutOfPaperIsReportedAndTheListingAfterRecoveryPrints) {
  // The backend reads its mode each time it runs, so it can be changed while the server is up.
  // With media-empty it reports the reason media-empty-error and exits with 4, which tells CUPS to
  // stop the queue.
  server.setBackendMode("media-empty");
  auto printer = openTarget("lp:raw");
  ListingPrinter listing(*printer);
  const auto first = sampleListing(5);
  // CUPS takes the job; the paper runs out when the backend prints it, and the queue stops.
  ASSERT_EQ(listing.print(first), 0);
  printer->onIdle();
  ASSERT_TRUE(server.waitForState("raw", stopped));

  // The stopped queue refuses this listing before it becomes a job, which is why the final
  // comparison holds the first and the third listing and nothing of these two lines.
  EXPECT_EQ(listing.print(sampleListing(2)), kOutOfPaper);
  printer->onIdle();

  // Paper in, queue resumed: the held job prints and CUPS forgets the empty tray.
  server.setBackendMode("print");
  // The mode has to be changed first: resumed with media-empty still set, the held job would run
  // into the same stop again.
  server.resume("raw");
  ASSERT_TRUE(server.waitForJobs(1));
  // The job's file can appear before the scheduler has updated the queue, and a listing sent in
  // between could still meet the old state. The search for media-empty also matches
  // media-empty-error, the form the backend reports.
  ASSERT_TRUE(server.waitForState("raw", [](const CupsQueueState& state) {
    return !stopped(state) && state.reasons.find("media-empty") == std::string::npos;
  }));
  const auto third = sampleListing(3);
  EXPECT_EQ(listing.print(third), 0);
  printer->onIdle();
  ASSERT_TRUE(server.waitForJobs(2));
  EXPECT_EQ(server.jobs(), (std::vector<std::string>{expectedBytes(first), expectedBytes(third)}));
}

TEST_F(CupsPrinterTest, QueueStoppedByAFailingPrinterIsATimeOut) {
  // The backend exits with 1 and names no reason. The queue's error policy turns that into a stop,
  // and a stop without a paper reason has to come out as 24, not 27.
  server.setBackendMode("fail");
  auto printer = openTarget("lp:raw");
  ListingPrinter listing(*printer);
  ASSERT_EQ(listing.print(sampleListing(1)), 0);
  printer->onIdle();
  ASSERT_TRUE(server.waitForState("raw", stopped));
  EXPECT_EQ(listing.print(sampleListing(1)), kDeviceTimeout);
}

TEST_F(CupsPrinterTest, ServerGoneIsAFaultAndTheTargetWorksOnceItIsBack) {
  auto printer = openTarget("lp:raw");
  // The port is found while the server still runs. That is what sets this case apart from a server
  // that never ran, where printing gives 68 instead of 25.
  ASSERT_TRUE(printer->portPresent(0));
  server.stop();
  ListingPrinter listing(*printer);
  EXPECT_EQ(listing.print(sampleListing(2)), kDeviceFault);
  printer->onIdle();
  // The server comes back with the same directory and address, so the printer opened before the
  // stop still points at it.
  server.start();
  const auto lines = sampleListing(2);
  EXPECT_EQ(listing.print(lines), 0);
  printer->onIdle();
  ASSERT_TRUE(server.waitForJobs(1));
  // One job, so the listing that failed is not sent again behind the new one.
  EXPECT_EQ(server.jobs(), std::vector<std::string>{expectedBytes(lines)});
}

// The queue's state is asked at the 0Fh, before the listing opens its file, though the job
// is only made after the open.
TEST(CupsQueueSetupTest, RejectingQueueIsATimeOutAtTheCompressedModeByte) {
  // The false is the accepting flag: the queue exists, so the port is present, but it takes no
  // jobs.
  CupsServer server({{"raw", false}});
  server.start();
  auto printer = openTarget("lp:raw");
  ASSERT_TRUE(printer->portPresent(0));
  // The single byte is tried on its own first, because print would return 24 as well if the
  // refusal came only later in the listing.
  EXPECT_EQ(sendShiftIn(*printer), platform::printer_status::kTimeOut);
  ListingPrinter listing(*printer);
  EXPECT_EQ(listing.print(sampleListing(1)), kDeviceTimeout);
}

// A variable of the environment set, or unset, while it lives, and put back after.
using test_env::ScopedVariable;

struct DefaultCase {
  const char* name;
  // Without a value the variable is removed for the test, and not just left alone; one inherited
  // from the user's shell would otherwise decide where plain lp prints. The same holds for PRINTER
  // below.
  std::optional<std::string> lpdest;
  std::optional<std::string> printer;
  std::string userLpoptions;    // ~/.cups/lpoptions
  std::string systemLpoptions;  // lpoptions in the CUPS server root
  const char* queue;            // where the job goes
};

class DefaultQueueTest : public ::testing::TestWithParam<DefaultCase> {};

TEST_P(DefaultQueueTest, PlainLpPrintsOnTheDefaultTheUserChose) {
  const DefaultCase& c = GetParam();
  // The server's own default is office, the queue expected when neither the variables nor the
  // lpoptions files give a usable one. Where a case sets several sources, the expected winner
  // differs from the others, so the queue shows which source was followed.
  CupsServer server({{"raw"}, {"draft"}, {"office", true, true}});
  server.start();
  TempDir home;
  TempDir root;
  std::filesystem::create_directories(home / ".cups");
  writeFile(home / ".cups" / "lpoptions", c.userLpoptions);
  writeFile(root / "lpoptions", c.systemLpoptions);
  const ScopedVariable lpdest("LPDEST", c.lpdest);
  const ScopedVariable printerVariable("PRINTER", c.printer);
  // Points the lookup of both lpoptions files away from the real ones of the machine. The
  // variables are declared after the directories, so they are put back before the directories are
  // removed.
  const ScopedVariable homeVariable("HOME", home.path().string());
  const ScopedVariable rootVariable("CUPS_SERVERROOT", root.path().string());

  auto printer = openTarget("lp");
  ASSERT_TRUE(printer->portPresent(0)) << printer->unavailableReason();
  const auto lines = sampleListing(2);
  ASSERT_EQ(printOnceAndIdle(*printer, lines), 0);
  ASSERT_TRUE(server.waitForJobs(1));
  // Queue names come without an instance: raw/twice and raw/copies both end at raw.
  EXPECT_EQ(server.jobQueues(), std::vector<std::string>{c.queue});
  EXPECT_EQ(server.jobs(), std::vector<std::string>{expectedBytes(lines)});
}

// In UserLpoptions the Dest line only gives options for office, while the Default line chooses raw
// and wins over the system file's draft. In SystemLpoptions the user's file has no Default line,
// so the system file decides, with its keyword in lower case. PRINTER set to lp is passed over,
// which leaves office.
INSTANTIATE_TEST_SUITE_P(
    Sources, DefaultQueueTest,
    ::testing::Values(
        DefaultCase{"TheServersDefault", {}, {}, "", "", "office"},
        DefaultCase{"Lpdest", "raw", "draft", "Default draft\n", "", "raw"},
        DefaultCase{"LpdestWithAnInstance", "raw/twice", {}, "", "", "raw"},
        DefaultCase{"Printer", {}, "raw", "Default draft\n", "", "raw"},
        DefaultCase{"PrinterLpIsNoQueue", {}, "lp", "", "", "office"},
        DefaultCase{"UserLpoptions",
                    {},
                    {},
                    "Dest office sides=two-sided-long-edge\nDefault raw/copies copies=2\n",
                    "Default draft\n",
                    "raw"},
        DefaultCase{"SystemLpoptions", {}, {}, "Dest raw\n", "default draft\n", "draft"}),
    test_names::CaseName{});

// The server answers here and only the queue is missing. The search includes the quotation marks,
// so the reason has to quote the name, and printing anyway gives 68 where a rejecting queue gives
// 24.
TEST(CupsQueueSetupTest, MissingQueueHasNoPortAndSaysWhich) {
  CupsServer server;
  server.start();
  auto printer = openTarget("lp:nosuchqueue");
  EXPECT_FALSE(printer->portPresent(0));
  EXPECT_NE(printer->unavailableReason().find("\"nosuchqueue\""), std::string::npos)
      << printer->unavailableReason();
  ListingPrinter listing(*printer);
  EXPECT_EQ(listing.print(sampleListing(1)), kDeviceUnavailable);
}

// The transport changes how cupsd listens and what address libcups is given; the queue and the
// rest of the configuration stay the same.
struct TransportCase {
  const char* name;
  Transport transport;
};

class CupsTransportTest : public ::testing::TestWithParam<TransportCase> {};

TEST_P(CupsTransportTest, ListingArrivesAsSent) {
  CupsServer server({{"raw"}}, GetParam().transport);
  server.start();
  auto printer = openTarget("lp:raw");
  ASSERT_TRUE(printer->portPresent(0)) << printer->unavailableReason();
  const auto lines = sampleListing(120);
  ASSERT_EQ(printOnceAndIdle(*printer, lines), 0);
  ASSERT_TRUE(server.waitForJobs(1));
  EXPECT_EQ(server.jobs(), std::vector<std::string>{expectedBytes(lines)});
  EXPECT_EQ(server.jobTypes(), std::vector<std::string>{kRawFormat});
}

TEST_P(CupsTransportTest, NoServerHasNoPortAndSaysWhere) {
  CupsServer server({{"raw"}}, GetParam().transport);  // configured, never started
  // Constructing the server has already set libcups's address, so this looks for the server that
  // is not running and not for one that belongs to the machine.
  auto printer = openTarget("lp:raw");
  EXPECT_FALSE(printer->portPresent(0));
  const std::string reason = printer->unavailableReason();
  EXPECT_NE(reason.find("\"raw\""), std::string::npos) << reason;
  EXPECT_NE(reason.find(server.address()), std::string::npos) << reason;
  ListingPrinter listing(*printer);
  EXPECT_EQ(listing.print(sampleListing(1)), kDeviceUnavailable);
}

INSTANTIATE_TEST_SUITE_P(Servers, CupsTransportTest,
                         ::testing::Values(TransportCase{"LocalSocket", Transport::LocalSocket},
                                           TransportCase{"LoopbackTcp", Transport::LoopbackTcp}),
                         test_names::CaseName{});

TEST(CupsQueueSetupTest, StaleMediaEmptyOnAnIdleEnabledQueuePrints) {
  // The last field is written to the queue's configuration as a Reason line, so the queue comes up
  // idle and accepting with the reason already set, without a job having failed.
  CupsServer server({{"raw", true, false, "media-empty-error"}});
  server.start();
  // The reason really is there, on a queue that is idle and takes jobs, as lpstat shows it
  // after the paper was put in and the queue enabled again.
  const std::optional<CupsQueueState> before = server.state("raw");
  ASSERT_TRUE(before);
  ASSERT_NE(before->reasons.find("media-empty-error"), std::string::npos) << before->reasons;
  ASSERT_FALSE(stopped(*before));
  ASSERT_TRUE(before->accepting);

  auto printer = openTarget("lp:raw");
  const auto lines = sampleListing(3);
  // A printer that went by the reason alone would return 27 here.
  ASSERT_EQ(printOnceAndIdle(*printer, lines), 0);
  ASSERT_TRUE(server.waitForJobs(1));
  EXPECT_EQ(server.jobs(), std::vector<std::string>{expectedBytes(lines)});
}

// A server that stops answering: the kernel still takes the connection and the request,
// and nothing ever comes back.
TEST(CupsFrozenServerTest, IsATimeOutAfterTheTimeOutAndPrintsOnceItAnswersAgain) {
  CupsServer server;
  server.start();
  auto printer = openTarget("lp:raw");
  // Asked while the server still runs, so that the wait measured below is the listing's own.
  ASSERT_TRUE(printer->portPresent(0)) << printer->unavailableReason();
  ListingPrinter listing(*printer);

  server.freeze();
  const auto began = Clock::now();
  EXPECT_EQ(listing.print(sampleListing(2)), kDeviceTimeout);
  const auto waited = Clock::now() - began;
  // The time was taken before this idle point and covers the print call alone.
  printer->onIdle();
  // The printer time-out itself, and not much more: no request waits out libcups's own limit.
  EXPECT_GE(waited, host::kPrinterTimeOut);
  EXPECT_LT(waited, std::chrono::seconds(25));

  // The server now works through whatever the kernel kept for it. The single job expected below
  // means that nothing of the refused listing may print.
  server.proceed();
  const auto lines = sampleListing(4);
  EXPECT_EQ(listing.print(lines), 0);
  printer->onIdle();
  ASSERT_TRUE(server.waitForJobs(1));
  EXPECT_EQ(server.jobs(), std::vector<std::string>{expectedBytes(lines)});
}

TEST(CupsFrozenServerTest, AJobTheServerStopsTakingIsATimeOutAndTheNextListingPrints) {
  CupsServer server;
  server.start();
  // Passed in place of kPrinterTimeOut to keep the test short.
  constexpr std::chrono::seconds kShortTimeOut{2};
  auto printer = host::openCupsPrinter("raw", {}, kShortTimeOut);
  ASSERT_TRUE(printer->portPresent(0)) << printer->unavailableReason();
  // The job is open on the server before it freezes (the listed file opened, the first
  // page let go); then the bytes fill what the kernel holds for the connection, and nobody
  // takes more.
  const std::uint8_t shiftIn = 0x0F;
  const std::uint8_t formFeed = 0x0C;
  ASSERT_FALSE(platform::printer_status::refusesByte(
      printer->printChars(0, Bytes(&shiftIn, 1), platform::RunEnd::None).status));
  // The name is what allows a job to be made of the held 0Fh, and the form feed then lets the
  // first page go. Without these two the job would still have to be created after the freeze, and
  // the test would cover a different wait.
  printer->setListedFile("BIG.BAS");
  ASSERT_FALSE(platform::printer_status::refusesByte(
      printer->printChars(0, Bytes(&formFeed, 1), platform::RunEnd::None).status));
  server.freeze();
  const std::vector<std::uint8_t> block(64 * 1024, 'x');
  // 64u << 20 is 67,108,864 bytes, or 1,024 blocks of 64 KiB. The bound ends the loop even if the
  // printer never refuses.
  constexpr std::size_t kFarMoreThanTheKernelHolds = 64u << 20;
  std::uint8_t status = platform::printer_status::kReady;
  const auto began = Clock::now();
  for (std::size_t sent = 0; sent < kFarMoreThanTheKernelHolds; sent += block.size()) {
    status = printer->printChars(0, Bytes(block), platform::RunEnd::None).status;
    // Leaving at the first refusal keeps that status for the check below; if every block were
    // taken, the last accepting status would fail it.
    if (platform::printer_status::refusesByte(status)) break;
  }
  EXPECT_EQ(status, platform::printer_status::kTimeOut);
  // The margin leaves room for the blocks that are taken before the wait begins.
  EXPECT_LT(Clock::now() - began, kShortTimeOut + std::chrono::seconds(5));
  printer->onIdle();

  server.proceed();
  ListingPrinter listing(*printer);
  const auto lines = sampleListing(3);
  EXPECT_EQ(listing.print(lines), 0);
  printer->onIdle();
  // Used as a polling loop, with the queue's state ignored. Only the last job is compared, because
  // the broken one may or may not have reached the backend, so the number of jobs is not fixed.
  ASSERT_TRUE(server.waitForState("raw", [&](const CupsQueueState&) {
    const auto jobs = server.jobs();
    return !jobs.empty() && jobs.back() == expectedBytes(lines);
  }));
}

TEST(CupsFrozenServerTest, AWaitGivenUpByTheHostEndsAtOnceAsATimeOut) {
  CupsServer server;
  server.start();
  auto printer = openTarget("lp:raw");
  ASSERT_TRUE(printer->portPresent(0)) << printer->unavailableReason();
  int asked = 0;
  // True means keep waiting. The answers are true, true and false, so the third call ends the
  // wait.
  printer->setWaitCheck([&] { return ++asked < 3; });
  server.freeze();
  ListingPrinter listing(*printer);
  const auto began = Clock::now();
  EXPECT_EQ(listing.print(sampleListing(2)), kDeviceTimeout);
  // Asked until it said no, and not again: the request gave up at its answer.
  EXPECT_EQ(asked, 3);
  // Half the time-out is enough to tell a wait given up from one that ran out.
  EXPECT_LT(Clock::now() - began, host::kPrinterTimeOut / 2);
}

// Stands in for the renderer: keeps the job's bytes and writes a short stand-in document, or
// fails where it is told to.
class StandInRendering final : public host::JobRendering {
 public:
  // Takes over the job's file but keeps only a reference to the test's vector, which therefore has
  // to outlive the rendering.
  StandInRendering(host::JobFile file, std::vector<std::string>& rendered, bool failFeed,
                   bool failFinish)
      : file_(std::move(file)), rendered_(rendered), failFeed_(failFeed), failFinish_(failFinish) {}

  // Copies the bytes even when it is set to fail, so job_ grows over any number of calls until
  // finish.
  bool feed(std::span<const std::uint8_t> bytes) override {
    job_.append(bytes.begin(), bytes.end());
    return !failFeed_;
  }
  bool finish(const std::string& title) override {
    if (failFinish_) throw std::runtime_error("no room for the page");
    if (job_.empty() || job_ == "\x0f") return false;
    rendered_.push_back(job_);
    const std::string document = "%PDF-1.4 stand-in " + title + " " + std::to_string(job_.size());
    file_.write(reinterpret_cast<const unsigned char*>(document.data()), document.size());
    return file_.close();
  }

 private:
  host::JobFile file_;
  std::vector<std::string>& rendered_;
  std::string job_;
  bool failFeed_;
  bool failFinish_;
};

TEST_F(CupsPrinterTest, RenderedJobGoesOutAsANormalPdfJob) {
  std::vector<std::string> rendered;
  pdf::PrinterOptions options;
  // Set to see that the options given to openCupsPdfPrinter reach the renderer.
  options.paper = pdf::Paper::A4;
  const auto render = [&](const pdf::PrinterOptions& given, host::JobFile file) {
    EXPECT_EQ(given.paper, pdf::Paper::A4);
    return std::make_unique<StandInRendering>(std::move(file), rendered, false, false);
  };
  auto printer = host::openCupsPdfPrinter("raw", options, render);
  ASSERT_TRUE(printer->portPresent(0));
  const auto lines = sampleListing(200);
  ASSERT_EQ(printOnceAndIdle(*printer, lines), 0);
  ASSERT_TRUE(server.waitForJobs(1));
  const std::string bytes = expectedBytes(lines);
  EXPECT_EQ(rendered, std::vector<std::string>{bytes});
  // The size in the text is that of the raw listing, so a byte lost or added on the way to the
  // renderer would show here too.
  EXPECT_EQ(server.jobs(),
            std::vector<std::string>{"%PDF-1.4 stand-in PROG.BAS " + std::to_string(bytes.size())});
  EXPECT_EQ(server.jobTypes(), std::vector<std::string>{"application/pdf"});
}

TEST_F(CupsPrinterTest, LpPlusPdfPrintsEachListingAsARenderedPdfJob) {
  auto printer = openTarget("lp+pdf:raw");
  ASSERT_TRUE(printer->portPresent(0)) << printer->unavailableReason();
  ListingPrinter listing(*printer);
  ASSERT_EQ(listing.print(sampleListing(30)), 0);
  printer->onIdle();
  ASSERT_EQ(listing.print(sampleListing(3)), 0);
  printer->onIdle();
  ASSERT_TRUE(server.waitForJobs(2));
  EXPECT_EQ(server.jobTypes(), (std::vector<std::string>{"application/pdf", "application/pdf"}));
  // The bytes of a real rendering are not compared; the header at the start and the end marker
  // show that a PDF document went out.
  for (const std::string& job : server.jobs()) {
    EXPECT_TRUE(job.starts_with("%PDF-")) << job.substr(0, 16);
    EXPECT_NE(job.find("%%EOF"), std::string::npos);
  }
}

// Each job is named after the file its listing opened, raw and rendered alike, in the order
// the Driver goes: the 0Fh, then the open, then the lines. A listing whose file never opened
// (the 0Fh before a name that is not found) is no job, and the next listing's job holds its
// own bytes and no more.
TEST_F(CupsPrinterTest, JobsAreNamedAfterTheFileTheirListingOpened) {
  const auto one = sampleListing(2);
  const auto two = sampleListing(5);
  const auto three = sampleListing(3);
  for (const std::string target : {"lp:raw", "lp+pdf:raw"}) {
    auto printer = openTarget(target);
    ASSERT_TRUE(printer->portPresent(0)) << printer->unavailableReason();
    ListingPrinter listing(*printer);
    ASSERT_EQ(listing.print(one, "ONE"), 0);
    printer->onIdle();
    // With no file name set, the idle point drops the held byte, and that must not count as a
    // failure.
    ASSERT_EQ(sendShiftIn(*printer), platform::printer_status::kReady);
    printer->onIdle();
    EXPECT_EQ(printer->unreportedFailure(), "");
    ASSERT_EQ(listing.print(two, "TWO"), 0);
    printer->onIdle();
    ASSERT_EQ(listing.print(three, "THREE"), 0);
    printer->onIdle();
  }
  // Two targets with three named listings each make six; the lone 0Fh of each round would raise it
  // to eight.
  ASSERT_TRUE(server.waitForJobs(6));
  EXPECT_EQ(server.jobTitles(),
            (std::vector<std::string>{"ONE", "TWO", "THREE", "ONE", "TWO", "THREE"}));
  EXPECT_EQ(server.jobTypes(),
            (std::vector<std::string>{kRawFormat, kRawFormat, kRawFormat, "application/pdf",
                                      "application/pdf", "application/pdf"}));
  const std::vector<std::string> jobs = server.jobs();
  // Jobs come back in the order of their ids and the raw target went first, so the first three are
  // the ones that can be compared byte for byte.
  EXPECT_EQ(
      std::vector<std::string>(jobs.begin(), jobs.begin() + 3),
      (std::vector<std::string>{expectedBytes(one), expectedBytes(two), expectedBytes(three)}));
}

// A file opened after the last bytes were let go (a listing stopped by an error before its
// first line) still gets its job at the idle point, with the 0Fh it held.
TEST_F(CupsPrinterTest, AListingThatOpenedItsFileAndPrintedNoLineIsAJobOfItsOwn) {
  auto printer = openTarget("lp:raw");
  ASSERT_EQ(sendShiftIn(*printer), platform::printer_status::kReady);
  // The name is the whole difference from a lone 0Fh that is dropped: it marks the listing as
  // having opened its file.
  printer->setListedFile("EMPTY.BAS");
  printer->onIdle();
  ASSERT_TRUE(server.waitForJobs(1));
  EXPECT_EQ(server.jobTitles(), std::vector<std::string>{"EMPTY.BAS"});
  EXPECT_EQ(server.jobs(), std::vector<std::string>{"\x0f"});
}

// The same on a queue that renders: no job and no file for the lone 0Fh.
TEST_F(CupsPrinterTest, LpPlusPdfMakesNoJobOfAListingThatPrintedNothing) {
  auto printer = openTarget("lp+pdf:raw");
  ASSERT_TRUE(printer->portPresent(0)) << printer->unavailableReason();
  const std::uint8_t shiftIn = 0x0F;
  ASSERT_EQ(printer->printChars(0, Bytes(&shiftIn, 1), platform::RunEnd::None).status,
            platform::printer_status::kReady);
  printer->onIdle();
  EXPECT_EQ(printer->unreportedFailure(), "");
  // A real listing follows so that there is a job to wait for; a job made of the lone byte would
  // have come before it and be seen in the count.
  ListingPrinter listing(*printer);
  ASSERT_EQ(listing.print(sampleListing(3)), 0);
  printer->onIdle();
  ASSERT_TRUE(server.waitForJobs(1));
  EXPECT_EQ(server.jobs().size(), 1u);
  EXPECT_TRUE(server.jobs()[0].starts_with("%PDF-"));
}

TEST_F(CupsPrinterTest, JobThatCannotBeRenderedIsAFaultAtTheNextListing) {
  bool fail = true;
  std::vector<std::string> rendered;
  const auto render = [&](const pdf::PrinterOptions&, host::JobFile file) {
    return std::make_unique<StandInRendering>(std::move(file), rendered, false, fail);
  };
  auto printer = host::openCupsPdfPrinter("raw", pdf::PrinterOptions{}, render);
  ListingPrinter listing(*printer);
  ASSERT_EQ(listing.print(sampleListing(1)), 0);
  printer->onIdle();
  // Each rendering copies the flag when it is created, so this change reaches only the renderings
  // made from here on.
  fail = false;
  // Rendering finishes at the idle point, when the last byte of its listing has long been
  // answered. The failure is therefore kept for the next listing, which gets 25 and clears it, and
  // the one after that prints.
  EXPECT_EQ(listing.print(sampleListing(1)), kDeviceFault);
  EXPECT_EQ(listing.print(sampleListing(1)), 0);
  printer->onIdle();
  ASSERT_TRUE(server.waitForJobs(1));
  // Neither the listing that failed to render nor the one that was refused leaves a job.
  ASSERT_EQ(server.jobs().size(), 1u);
  EXPECT_TRUE(server.jobs()[0].starts_with("%PDF-1.4 stand-in PROG.BAS ")) << server.jobs()[0];
}

}  // namespace
}  // namespace tarvelin::hosttest
