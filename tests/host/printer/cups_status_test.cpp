#include "host/printer/cups_status.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "platform/platform.h"

namespace tarvelin::hosttest {
namespace {

using host::CupsQueueState;

struct QueueCase {
  std::string label;
  CupsQueueState state;
  bool refused;
  std::uint8_t status;
};

std::ostream& operator<<(std::ostream& out, const QueueCase& c) {
  return out << c.label;
}

class CupsStatusTest : public ::testing::TestWithParam<QueueCase> {};

TEST_P(CupsStatusTest, QueueStateBecomesTheStatusBits) {
  const QueueCase& c = GetParam();
  EXPECT_EQ(host::statusFromQueueState(c.state, c.refused), c.status);
}

constexpr int kIdle = 3;
constexpr int kProcessing = 4;
constexpr int kStopped = 5;
constexpr std::uint8_t kReady = platform::printer_status::kReady;
constexpr std::uint8_t kPaper = platform::printer_status::kPaperOut;
constexpr std::uint8_t kTimeOut = platform::printer_status::kTimeOut;
constexpr std::uint8_t kFault = platform::printer_status::kIoError;

INSTANTIATE_TEST_SUITE_P(
    States, CupsStatusTest,
    ::testing::Values(
        QueueCase{"IdleQueue", {kIdle, "none", true}, false, kReady},
        QueueCase{"BusyQueue", {kProcessing, "none", true}, false, kReady},
        QueueCase{"RefusedWithoutCause", {kIdle, "none", true}, true, kFault},
        QueueCase{"MediaEmptyErrorWhileProcessing",
                  {kProcessing, "media-empty-error", true},
                  false,
                  kPaper},
        QueueCase{"MediaEmptyReportWhileProcessing",
                  {kProcessing, "media-empty-report", true},
                  false,
                  kPaper},
        QueueCase{"MediaNeededWhileStopped", {kStopped, "media-needed", true}, false, kPaper},
        QueueCase{"MediaEmptyWarningStillPrints",
                  {kProcessing, "media-empty-warning", true},
                  false,
                  kReady},
        QueueCase{"MediaEmptyWinsOverStopped",
                  {kStopped, "media-empty-error,paused", true},
                  false,
                  kPaper},
        QueueCase{"MediaEmptyWinsOverRefusal",
                  {kProcessing, "paused, media-needed-error", false},
                  true,
                  kPaper},
        QueueCase{"StaleMediaEmptyOnAnIdleQueuePrints",
                  {kIdle, "media-empty-error", true},
                  false,
                  kReady},
        QueueCase{"StaleMediaNeededOnAnIdleQueuePrints",
                  {kIdle, "media-needed-report", true},
                  false,
                  kReady},
        QueueCase{"StaleMediaEmptyOnAnIdleRejectingQueueIsATimeOut",
                  {kIdle, "media-empty-error", false},
                  false,
                  kTimeOut},
        QueueCase{"StaleMediaEmptyOnAnIdleQueueThatRefusedIsAFault",
                  {kIdle, "media-empty-error", true},
                  true,
                  kFault},
        QueueCase{"Stopped", {kStopped, "none", true}, false, kTimeOut},
        QueueCase{"Paused", {kIdle, "paused", true}, false, kTimeOut},
        QueueCase{"Offline", {kProcessing, "offline-report", true}, false, kTimeOut},
        QueueCase{"NotAccepting", {kIdle, "none", false}, false, kTimeOut},
        QueueCase{"NotAcceptingAndRefused", {kIdle, "none", false}, true, kTimeOut},
        QueueCase{"OtherReasonIsNoFault", {kIdle, "toner-low-warning", true}, false, kReady},
        QueueCase{
            "KeywordMustBeWhole", {kProcessing, "media-empty-tray-2-error", true}, false, kReady}),
    [](const auto& test) { return test.param.label; });

}  // namespace
}  // namespace tarvelin::hosttest
