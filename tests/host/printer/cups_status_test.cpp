/*
 * Pins how a queue's state, its comma-separated reasons, whether it accepts jobs and the moment it
 * is asked about become one printer status byte. Each row of the table at the end goes through
 * statusFromQueueState as plain values, so no CUPS server is started here. The rows fix a
 * precedence too: a paper reason on a processing or stopped queue comes before a stop, a pause or
 * a refusal, while on an idle queue it is disregarded and the other facts decide.
 */
#include "host/printer/cups_status.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "platform/platform.h"

namespace tarvelin::hosttest {
namespace {

using host::CupsQueueState;

struct QueueCase {
  // Becomes part of the test's name, so it must be unique in the table and hold only letters,
  // digits and underscores.
  std::string label;
  // Filled in the table as state number, reason list, and whether the queue accepts jobs.
  CupsQueueState state;
  host::QueueAsked asked;
  std::uint8_t status;
};

// GoogleTest prints the parameter of a failing case with this instead of dumping its bytes.
std::ostream& operator<<(std::ostream& out, const QueueCase& c) {
  return out << c.label;
}

class CupsStatusTest : public ::testing::TestWithParam<QueueCase> {};

TEST_P(CupsStatusTest, QueueStateBecomesTheStatusBits) {
  const QueueCase& c = GetParam();
  EXPECT_EQ(host::statusFromQueueState(c.state, c.asked), c.status);
}

constexpr int kIdle = 3;
constexpr int kProcessing = 4;
constexpr int kStopped = 5;
constexpr std::uint8_t kReady = platform::printer_status::kReady;
constexpr std::uint8_t kPaper = platform::printer_status::kPaperOut;
constexpr std::uint8_t kTimeOut = platform::printer_status::kTimeOut;
constexpr std::uint8_t kFault = platform::printer_status::kIoError;
// The moment matters: an idle, accepting queue with reason "none" is kReady before a job but
// kFault after a refusal, while one that does not accept jobs is kTimeOut at both.
constexpr host::QueueAsked kBeforeJob = host::QueueAsked::BeforeJob;
constexpr host::QueueAsked kAfterRefusal = host::QueueAsked::AfterRefusal;

// A keyword counts bare or with -error or -report, but not with -warning. It is compared whole:
// media-empty-tray-2-error starts with media-empty and still gives kReady. The list "paused,
// media-needed-error" has a space after its comma, which must not hide the second reason.
INSTANTIATE_TEST_SUITE_P(
    States, CupsStatusTest,
    ::testing::Values(
        QueueCase{"IdleQueue", {kIdle, "none", true}, kBeforeJob, kReady},
        QueueCase{"BusyQueue", {kProcessing, "none", true}, kBeforeJob, kReady},
        QueueCase{"RefusedWithoutCause", {kIdle, "none", true}, kAfterRefusal, kFault},
        QueueCase{"MediaEmptyErrorWhileProcessing",
                  {kProcessing, "media-empty-error", true},
                  kBeforeJob,
                  kPaper},
        QueueCase{"MediaEmptyReportWhileProcessing",
                  {kProcessing, "media-empty-report", true},
                  kBeforeJob,
                  kPaper},
        QueueCase{"MediaNeededWhileStopped", {kStopped, "media-needed", true}, kBeforeJob, kPaper},
        QueueCase{"MediaEmptyWarningStillPrints",
                  {kProcessing, "media-empty-warning", true},
                  kBeforeJob,
                  kReady},
        QueueCase{"MediaEmptyWinsOverStopped",
                  {kStopped, "media-empty-error,paused", true},
                  kBeforeJob,
                  kPaper},
        QueueCase{"MediaEmptyWinsOverRefusal",
                  {kProcessing, "paused, media-needed-error", false},
                  kAfterRefusal,
                  kPaper},
        QueueCase{"StaleMediaEmptyOnAnIdleQueuePrints",
                  {kIdle, "media-empty-error", true},
                  kBeforeJob,
                  kReady},
        QueueCase{"StaleMediaNeededOnAnIdleQueuePrints",
                  {kIdle, "media-needed-report", true},
                  kBeforeJob,
                  kReady},
        QueueCase{"StaleMediaEmptyOnAnIdleRejectingQueueIsATimeOut",
                  {kIdle, "media-empty-error", false},
                  kBeforeJob,
                  kTimeOut},
        QueueCase{"StaleMediaEmptyOnAnIdleQueueThatRefusedIsAFault",
                  {kIdle, "media-empty-error", true},
                  kAfterRefusal,
                  kFault},
        QueueCase{"Stopped", {kStopped, "none", true}, kBeforeJob, kTimeOut},
        QueueCase{"Paused", {kIdle, "paused", true}, kBeforeJob, kTimeOut},
        QueueCase{"Offline", {kProcessing, "offline-report", true}, kBeforeJob, kTimeOut},
        QueueCase{"NotAccepting", {kIdle, "none", false}, kBeforeJob, kTimeOut},
        QueueCase{"NotAcceptingAndRefused", {kIdle, "none", false}, kAfterRefusal, kTimeOut},
        QueueCase{"OtherReasonIsNoFault", {kIdle, "toner-low-warning", true}, kBeforeJob, kReady},
        QueueCase{"KeywordMustBeWhole",
                  {kProcessing, "media-empty-tray-2-error", true},
                  kBeforeJob,
                  kReady}),
    [](const auto& test) { return test.param.label; });

}  // namespace
}  // namespace tarvelin::hosttest
