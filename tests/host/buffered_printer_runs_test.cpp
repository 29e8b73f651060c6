/*
 * Replays scripted steps through a BufferedPrinter twice and requires the same outcome: once with
 * a single call for each run, once through the base class's own printChars. For each case,
 * replay() builds a ScriptedTarget, feeds it the steps in order and gathers two records: the log
 * of begin, deliver and end calls below the buffer, and what each run told its caller. The log
 * keeps the split into deliveries, so a whole run must break its bytes at the same places as
 * single bytes do. Targets share no state between the two replays.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <string>
#include <vector>

#include "case_name.h"
#include "platform/host/printer/buffered_printer.h"
#include "platform/host/printer/status_bits.h"

namespace tarvelin::hosttest {
namespace {

using host::kFaultStatus;
using host::kReadyStatus;
using host::kTimeOutStatus;

// A target that logs what the buffer hands it and answers deliveries from a script.
class ScriptedTarget final : public host::BufferedPrinter {
 public:
  ScriptedTarget(std::size_t bufferBytes, std::uint8_t beginStatus,
                 std::deque<std::uint8_t> deliveries)
      : BufferedPrinter(bufferBytes), beginStatus_(beginStatus), deliveries_(deliveries) {}

  // One entry for each call from the buffer, in call order, so two logs are equal only when the
  // bytes, their split into deliveries and the place of begin and end all agree.
  std::vector<std::string> log;

 protected:
  std::uint8_t beginJob() override {
    log.push_back("begin");
    return beginStatus_;
  }
  // The bytes are logged before the answer is chosen, so a delivery that the script refuses still
  // appears in the log, as does a second attempt at the same bytes.
  std::uint8_t deliver(std::span<const std::uint8_t> bytes) override {
    log.push_back("deliver " + std::string(bytes.begin(), bytes.end()));
    // A script needs to reach only as far as its last answer that is not ready: {kReadyStatus,
    // kFaultStatus} lets the first delivery through, fails the second and accepts the rest.
    if (deliveries_.empty()) return kReadyStatus;
    const std::uint8_t status = deliveries_.front();
    deliveries_.pop_front();
    return status;
  }
  std::uint8_t endJob() override {
    log.push_back("end");
    return kReadyStatus;
  }

 private:
  std::uint8_t beginStatus_;
  std::deque<std::uint8_t> deliveries_;
};

// One step of a case: a run of bytes for printer `printer` (with `end` after it, sent as the
// second part of one run), or an idle point when `idle`. A `printable` run is sent only when
// its bytes hold no control byte.
struct Step {
  std::string bytes;
  bool idle = false;
  std::uint8_t printer = 0;
  std::string end = {};
  bool printable = false;
};

// The buffer sizes are small so that a few letters reach the edge of the buffer. `beginStatus`
// answers each beginJob() call, while `deliveries` is used up one answer at a time.
struct RunCase {
  std::string name;
  std::size_t bufferBytes;
  std::uint8_t beginStatus;
  std::deque<std::uint8_t> deliveries;
  std::vector<Step> steps;
};

class BufferedRunTest : public ::testing::TestWithParam<RunCase> {};

// What the caller learns from one run. `status` is 0 unless the run's status is a refusal, and
// `sent` is false only for a printable run turned down because of a control byte.
struct Result {
  std::size_t accepted;
  std::uint8_t status;
  bool sent;
  bool operator==(const Result&) const = default;
};

struct Replay {
  std::vector<std::string> log;
  std::vector<Result> results;  // per run
};

// The case with each run sent whole, or byte by byte the way the default run does it.
Replay replay(const RunCase& c, bool whole) {
  // A new target for each replay takes its own copy of the delivery script, so answers used up in
  // the first replay are there again in the second.
  ScriptedTarget target(c.bufferBytes, c.beginStatus, c.deliveries);
  Replay out;
  for (const Step& step : c.steps) {
    // An idle point adds no result of its own; its effect shows in the log and in what later runs
    // report.
    if (step.idle) {
      target.onIdle();
      continue;
    }
    const auto spanOf = [](const std::string& text) {
      return std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(text.data()),
                                           text.size());
    };
    const std::string joined = step.bytes + step.end;
    // Only `bytes` is searched, since the ends hold CR and LF, which are control bytes themselves.
    // The cast matters where char is signed: 0x80 would otherwise be negative and count as below
    // 0x20.
    const bool hasControl = std::any_of(step.bytes.begin(), step.bytes.end(), [](char byte) {
      return static_cast<std::uint8_t>(byte) < 0x20;
    });
    platform::PrintedRun run;
    bool sent = true;
    // Here the target itself decides whether the run holds a control byte, and its answer is
    // checked against `hasControl` from the other replay.
    if (whole && step.printable) {
      const platform::PrintableRun printable =
          target.printPrintableThen(step.printer, spanOf(step.bytes), spanOf(step.end));
      run = {printable.accepted, printable.status};
      sent = printable.sent;
    } else if (step.printable && hasControl) {
      // The byte by byte replay stands for the expected outcome: a run with a control byte never
      // reaches the target, and `run` keeps its initial values. The whole replay must therefore
      // leave the log and the counts as if nothing had been asked.
      sent = false;
    } else if (whole && !step.end.empty()) {
      run = target.printCharsThen(step.printer, spanOf(step.bytes), spanOf(step.end));
    } else if (whole) {
      run = target.printChars(step.printer, spanOf(step.bytes));
    } else {
      // The qualified name switches off virtual dispatch, so the base class's printChars runs even
      // where BufferedPrinter overrides it. It gets the bytes and the end joined, so "ab" with
      // "\r\n" is one run of 4 and `accepted` counts across both parts.
      run = target.platform::Printer::printChars(step.printer, spanOf(joined));
    }
    // Statuses that do not refuse are all reduced to 0, so the two ways may differ in them without
    // failing the test.
    const std::uint8_t refusal = host::refuses(run.status) ? run.status : std::uint8_t{0};
    out.results.push_back({run.accepted, refusal, sent});
  }
  out.log = target.log;
  return out;
}

TEST_P(BufferedRunTest, GivesWhatTheBytesOneByOneGive) {
  const Replay whole = replay(GetParam(), true);
  const Replay single = replay(GetParam(), false);
  EXPECT_EQ(whole.log, single.log);
  EXPECT_EQ(whole.results, single.results);
}

// With a buffer of 8, 23 bytes are two full buffers and 7 bytes over, so a run of them crosses the
// edge twice and ends inside a buffer.
const std::string kLong(23, 'x');

// The lengths are chosen around the buffer's edge. With 8 bytes, "ab", "cdef" and CR LF make
// exactly 8, while "abc", "defg" and CR LF make 9, so the last byte falls past the edge. A case
// with a control byte places it in the middle of a run or at its very end, as with the tab after
// 33 letters, so a search that stops early is caught. Each case closes with an idle step, so the
// logs also cover what the target does once the runs are over.
INSTANTIATE_TEST_SUITE_P(
    Cases, BufferedRunTest,
    ::testing::Values(
        RunCase{"ShortRunsThenIdle", 8, kReadyStatus, {}, {{"abc"}, {"de"}, {"", true}}},
        RunCase{"RunFillingTheBufferExactly", 8, kReadyStatus, {}, {{"abcdefgh"}, {"", true}}},
        RunCase{"RunOneShortOfFull", 8, kReadyStatus, {}, {{"abcdefg"}, {"h"}, {"i"}, {"", true}}},
        RunCase{"RunOfSeveralBuffers", 8, kReadyStatus, {}, {{kLong}, {"", true}}},
        RunCase{"DeliveryFailsInsideARun",
                8,
                kReadyStatus,
                {kReadyStatus, kFaultStatus},
                {{kLong}, {"after"}, {"", true}}},
        RunCase{"IdleFailureHeldForTheNextRun",
                8,
                kReadyStatus,
                {kTimeOutStatus},
                {{"abc"}, {"", true}, {"defg"}, {"", true}}},
        RunCase{"JobThatCannotBegin", 8, kFaultStatus, {}, {{"abc"}, {"", true}}},
        RunCase{"AnotherPrinterNumber", 8, kReadyStatus, {}, {{"abc", false, 1}, {"", true}}},
        RunCase{"EmptyRun", 8, kReadyStatus, {}, {{""}, {"a"}, {"", true}}},
        RunCase{"LinesWithTheirEnds",
                16,
                kReadyStatus,
                {},
                {{"ab", false, 0, "\r\n"}, {"cde", false, 0, "\r\n"}, {"", true}}},
        RunCase{"LineWhoseEndFillsTheBuffer",
                8,
                kReadyStatus,
                {},
                {{"ab"}, {"cdef", false, 0, "\r\n"}, {"g"}, {"", true}}},
        RunCase{"LineWhoseEndCrossesTheBuffer",
                8,
                kReadyStatus,
                {},
                {{"abc"}, {"defg", false, 0, "\r\n"}, {"", true}}},
        RunCase{"LineThatBeginsAJob", 8, kReadyStatus, {}, {{"abc", false, 0, "\r\n"}, {"", true}}},
        RunCase{"DeliveryFailsAtALineEnd",
                8,
                kReadyStatus,
                {kFaultStatus},
                {{"abcdef", false, 0, "\r\n"}, {"after", false, 0, "\r\n"}, {"", true}}},
        RunCase{"HeldFailureBeforeALine",
                8,
                kReadyStatus,
                {kTimeOutStatus},
                {{"abc"}, {"", true}, {"de", false, 0, "\r\n"}, {"", true}}},
        RunCase{"LineForAnotherPrinter",
                8,
                kReadyStatus,
                {},
                {{"a"}, {"bc", false, 1, "\r\n"}, {"", true}}},
        RunCase{"EndsOfOneAndOfThreeBytes",
                16,
                kReadyStatus,
                {},
                {{"a"}, {"bc", false, 0, "\r"}, {"de", false, 0, "\r\n\x0c"}, {"", true}}},
        RunCase{"EmptyLineWithItsEnd",
                8,
                kReadyStatus,
                {},
                {{"a"}, {"", false, 0, "\r\n"}, {"", false, 0, "\r\n"}, {"", true}}},
        RunCase{"PrintableLines",
                64,
                kReadyStatus,
                {},
                {{"ab", false, 0, "\r\n", true},
                 {std::string(40, 'c'), false, 0, "\r\n", true},
                 {"", false, 0, "\r\n", true},
                 {"", true}}},
        RunCase{"LineWithAControlByteLeavesNoTrace",
                64,
                kReadyStatus,
                {},
                {{"ab", false, 0, "\r\n", true},
                 {std::string(20, 'd') + "\r" + std::string(20, 'e'), false, 0, "\r\n", true},
                 {"fg"},
                 {"", true}}},
        RunCase{"ControlByteInTheLastBlock",
                64,
                kReadyStatus,
                {},
                {{"a"}, {std::string(33, 'b') + "\t", false, 0, "\r\n", true}, {"", true}}},
        RunCase{"PrintableLineThatBeginsAJob",
                8,
                kReadyStatus,
                {},
                {{"abc", false, 0, "\r\n", true}, {"", true}}},
        RunCase{"PrintableLineThatFillsTheBuffer",
                8,
                kReadyStatus,
                {},
                {{"ab"}, {"cdef", false, 0, "\r\n", true}, {"g"}, {"", true}}},
        RunCase{"PrintableLineWithAControlByteWhereTheBufferIsFull",
                8,
                kReadyStatus,
                {},
                {{"abcdef"}, {"g\x0ch", false, 0, "\r\n", true}, {"i"}, {"", true}}},
        RunCase{"PrintableLineAfterAHeldFailure",
                8,
                kReadyStatus,
                {kTimeOutStatus},
                {{"abc"}, {"", true}, {"de", false, 0, "\r\n", true}, {"", true}}},
        RunCase{"PrintableLineForAnotherPrinter",
                8,
                kReadyStatus,
                {},
                {{"a"}, {"bc", false, 1, "\r\n", true}, {"", true}}},
        RunCase{
            "PrintableLineWithALongEnd",
            16,
            kReadyStatus,
            {},
            {{"a"}, {"bc", false, 0, "\r\n\x0c", true}, {"de", false, 0, "\r", true}, {"", true}}},
        RunCase{"LongEndThatFillsTheBuffer",
                8,
                kReadyStatus,
                {},
                {{"abc"}, {"de", false, 0, "\r\n\x0c"}, {"f"}, {"", true}}}),
    host::testing::CaseName());

}  // namespace
}  // namespace tarvelin::hosttest
