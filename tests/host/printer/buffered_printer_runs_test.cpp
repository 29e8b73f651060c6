/*
 * Checks two things about a run handed to a buffered printer in one call: that it ends just as it
 * would byte by byte, and at which moments the buffer is written out. Both tests drive a scripted
 * target that records the job calls it receives and answers them with chosen statuses. The first
 * replays a list of runs and idle points on two fresh targets, once per route, and compares their
 * logs and results. The second keeps one target for a whole case and compares the calls made
 * during a step with the ones the case lists.
 */
#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "case_names.h"
#include "host/printer/buffered_printer.h"
#include "platform/platform.h"

namespace tarvelin::hosttest {
namespace {

using platform::printer_status::kIoError;
using platform::printer_status::kReady;
using platform::printer_status::kTimeOut;

// A target that logs what the buffer hands it and answers deliveries from a script.
class ScriptedTarget final : public host::BufferedPrinter {
 public:
  // The script is taken by value because deliver() eats it from the front. Two targets built from
  // the same case therefore start with the same answers, which the comparison of two replays
  // relies on.
  ScriptedTarget(std::size_t bufferBytes, std::uint8_t beginStatus,
                 std::deque<std::uint8_t> deliveries)
      : BufferedPrinter(bufferBytes), beginStatus_(beginStatus), deliveries_(deliveries) {}

  std::vector<std::string> log;

 protected:
  std::uint8_t beginJob() override {
    // Logged before the status is returned, so a job that is refused still leaves its "begin" in
    // the log.
    log.push_back("begin");
    return beginStatus_;
  }
  std::uint8_t deliver(std::span<const std::uint8_t> bytes) override {
    // The span is only a view, so the bytes are copied into the log entry. The entry is made
    // before the answer is picked, so a failed delivery shows up like one that succeeded.
    log.push_back("deliver " + std::string(bytes.begin(), bytes.end()));
    // A script needs to reach only as far as its last failure: with {kReady, kIoError} the second
    // delivery fails and the third and later ones are ready.
    if (deliveries_.empty()) return kReady;
    const std::uint8_t status = deliveries_.front();
    deliveries_.pop_front();
    return status;
  }
  std::uint8_t endJob() override {
    log.push_back("end");
    // Ending a job succeeds in every case, so the failures in these tests come from beginJob() or
    // deliver() alone.
    return kReady;
  }

 private:
  std::uint8_t beginStatus_;
  std::deque<std::uint8_t> deliveries_;
};

// One step of a case: a run of bytes for printer `printer`, or an idle point when `idle`.
struct Step {
  // Not looked at when `idle` is set, which is why idle points are written {"", true}.
  std::string bytes;
  bool idle = false;
  std::uint8_t printer = 0;
};

struct RunCase {
  std::string name;
  std::size_t bufferBytes;
  std::uint8_t beginStatus;
  // Answers to successive deliver() calls across the whole case, not per run or per job; an empty
  // list means that all of them succeed.
  std::deque<std::uint8_t> deliveries;
  std::vector<Step> steps;
  friend void PrintTo(const RunCase& c, std::ostream* os) { *os << c.name; }
};

class BufferedRunTest : public ::testing::TestWithParam<RunCase> {};

struct Result {
  // How many bytes from the front of the run were taken; with a refusal it tells where in the run
  // the failure fell.
  std::size_t accepted;
  std::uint8_t refusal;  // the status when the run was refused, 0 when it was taken whole
  bool operator==(const Result&) const = default;
};

struct Replay {
  std::vector<std::string> log;
  std::vector<Result> results;  // per run
};

// The case with each run sent whole, or byte by byte the way the default run does it.
Replay replay(const RunCase& c, bool whole) {
  // A new target for each replay, since the held bytes, the open job and the rest of the script
  // carry over from step to step.
  ScriptedTarget target(c.bufferBytes, c.beginStatus, c.deliveries);
  Replay out;
  for (const Step& step : c.steps) {
    if (step.idle) {
      // An idle point adds no result, so results line up with the runs of the case and not with
      // its steps.
      target.onIdle();
      continue;
    }
    const std::span<const std::uint8_t> bytes(
        reinterpret_cast<const std::uint8_t*>(step.bytes.data()), step.bytes.size());
    // The qualified name switches off virtual dispatch: it runs the base class's printChars on the
    // same object, while the plain call reaches the buffer's own.
    const platform::PrintedRun run =
        whole ? target.printChars(step.printer, bytes)
              : target.platform::Printer::printChars(step.printer, bytes);
    // A status that refuses nothing is folded to 0, so the two routes may differ in such a status
    // without failing the test.
    const std::uint8_t refusal =
        platform::printer_status::refusesByte(run.status) ? run.status : std::uint8_t{0};
    out.results.push_back({run.accepted, refusal});
  }
  out.log = target.log;
  return out;
}

TEST_P(BufferedRunTest, GivesWhatTheBytesOneByOneGive) {
  const Replay whole = replay(GetParam(), true);
  const Replay single = replay(GetParam(), false);
  // Equal logs demand more than the same bytes in the same order: the bytes must also be cut into
  // deliveries at the same places, with jobs begun and ended at the same points.
  EXPECT_EQ(whole.log, single.log);
  EXPECT_EQ(whole.results, single.results);
}

// Longer than two buffers of 8. The first byte of a job goes out alone, two full buffers follow
// and 6 bytes stay held: 1 + 8 + 8 + 6 = 23.
const std::string kLong(23, 'x');

// The cases give inputs only, as the byte by byte replay supplies the expected outcome. In
// DeliveryFailsInsideARun the second delivery is the first full buffer, bytes 2 to 9 of the run.
// The byte that filled it is refused, so 8 are accepted.
INSTANTIATE_TEST_SUITE_P(
    Cases, BufferedRunTest,
    ::testing::Values(
        RunCase{"ShortRunsThenIdle", 8, kReady, {}, {{"abc"}, {"de"}, {"", true}}},
        RunCase{"RunFillingTheBufferExactly", 8, kReady, {}, {{"abcdefgh"}, {"", true}}},
        RunCase{"RunOneShortOfFull", 8, kReady, {}, {{"abcdefg"}, {"h"}, {"i"}, {"", true}}},
        RunCase{"RunOfSeveralBuffers", 8, kReady, {}, {{kLong}, {"", true}}},
        RunCase{"DeliveryFailsInsideARun",
                8,
                kReady,
                {kReady, kIoError},
                {{kLong}, {"after"}, {"", true}}},
        RunCase{"IdleFailureHeldForTheNextRun",
                8,
                kReady,
                {kTimeOut},
                {{"abc"}, {"", true}, {"defg"}, {"", true}}},
        RunCase{"JobThatCannotBegin", 8, kIoError, {}, {{"abc"}, {"", true}}},
        RunCase{"AnotherPrinterNumber", 8, kReady, {}, {{"abc", false, 1}, {"", true}}},
        RunCase{"EmptyRun", 8, kReady, {}, {{""}, {"a"}, {"", true}}},
        RunCase{"LinesWithTheirEnds", 16, kReady, {}, {{"ab\r\n"}, {"cde\r\n"}, {"", true}}},
        RunCase{
            "LineWhoseEndFillsTheBuffer", 8, kReady, {}, {{"ab"}, {"cdef\r\n"}, {"g"}, {"", true}}},
        RunCase{"LineWhoseEndCrossesTheBuffer", 8, kReady, {}, {{"abc"}, {"defg\r\n"}, {"", true}}},
        RunCase{"LineThatBeginsAJob", 8, kReady, {}, {{"abc\r\n"}, {"", true}}},
        RunCase{"DeliveryFailsAtALineEnd",
                8,
                kReady,
                {kIoError},
                {{"abcdef\r\n"}, {"after\r\n"}, {"", true}}},
        RunCase{"HeldFailureBeforeALine",
                8,
                kReady,
                {kTimeOut},
                {{"abc"}, {"", true}, {"de\r\n"}, {"", true}}},
        RunCase{"LineForAnotherPrinter", 8, kReady, {}, {{"a"}, {"bc\r\n", false, 1}, {"", true}}},
        RunCase{"EndsOfOneAndOfThreeBytes",
                16,
                kReady,
                {},
                {{"a"}, {"bc\r"}, {"de\r\n\x0c"}, {"", true}}},
        RunCase{"EmptyLinesWithTheirEnds", 8, kReady, {}, {{"a"}, {"\r\n"}, {"\r\n"}, {"", true}}},
        RunCase{"LinesOfSeveralLengths",
                64,
                kReady,
                {},
                {{"ab\r\n"}, {std::string(40, 'c') + "\r\n"}, {"\r\n"}, {"", true}}},
        RunCase{"ControlBytesJoinLikeAnyOther",
                64,
                kReady,
                {},
                {{"ab\r\n"},
                 {std::string(20, 'd') + "\r" + std::string(20, 'e') + "\r\n"},
                 {"fg"},
                 {"", true}}},
        RunCase{"ControlByteWhereTheBufferIsFull",
                8,
                kReady,
                {},
                {{"abcdef"}, {"g\x0ch\r\n"}, {"i"}, {"", true}}},
        RunCase{"LongEndThatFillsTheBuffer",
                8,
                kReady,
                {},
                {{"abc"}, {"de\r\n\x0c"}, {"f"}, {"", true}}}),
    test_names::CaseName());

// Where the bytes are written out and their result waited for: each step lists the calls the
// target got while the step ran, so a byte that is held back shows as a step with none.
struct Hand {
  std::string bytes;  // empty with `idle`
  bool idle = false;
  // The exact calls in order; an empty list asserts that the step reached the target with nothing.
  std::vector<std::string> calls;
};

// Has no statuses to script: the target is always ready, so the test can require every run to be
// taken whole.
struct WriteOutCase {
  std::string name;
  std::size_t bufferBytes;
  std::vector<Hand> steps;
  friend void PrintTo(const WriteOutCase& c, std::ostream* os) { *os << c.name; }
};

class WriteOutTest : public ::testing::TestWithParam<WriteOutCase> {};

TEST_P(WriteOutTest, HappensWhereTheCaseSays) {
  // One target lives through all the steps, so bytes held by one step can turn up in the calls of
  // a later one.
  ScriptedTarget target(GetParam().bufferBytes, kReady, {});
  for (std::size_t i = 0; i < GetParam().steps.size(); ++i) {
    const Hand& step = GetParam().steps[i];
    // The log is never cleared; remembering its size here lets the entries added by this step be
    // cut off its end below.
    const std::size_t before = target.log.size();
    if (step.idle) {
      target.onIdle();
    } else {
      const std::span<const std::uint8_t> bytes(
          reinterpret_cast<const std::uint8_t*>(step.bytes.data()), step.bytes.size());
      const platform::PrintedRun run = target.printChars(0, bytes);
      EXPECT_EQ(run.accepted, bytes.size()) << "step " << i;
      EXPECT_EQ(run.status, kReady) << "step " << i;
    }
    const std::vector<std::string> calls(target.log.begin() + static_cast<std::ptrdiff_t>(before),
                                         target.log.end());
    EXPECT_EQ(calls, step.calls) << "step " << i;
  }
}

// With a buffer of 8, "a" goes out alone, "bcdefghi" fills the buffer and "jkl" is held. The five
// bytes of "mnopq" then make 3 + 5 = 8, so that buffer goes out too and the idle point has only
// the job to end.
const std::string kTwelve = "abcdefghijkl";

// Some literals are split after an escape because \x takes in every hex digit that follows: "\x0f"
// directly before "ab" would be read as one longer escape. In AFormFeedThatFillsTheBuffer the form
// feed is also the fourth byte held, and the two reasons to write out must give one delivery, not
// a second empty one.
INSTANTIATE_TEST_SUITE_P(
    Cases, WriteOutTest,
    ::testing::Values(WriteOutCase{"FirstByteOfAJobAloneTheRestAtTheIdlePoint",
                                   16,
                                   {{"\x0f"
                                     "ab\r\n",
                                     false,
                                     {"begin", "deliver \x0f"}},
                                    {"cd\r\n", false, {}},
                                    {"", true, {"deliver ab\r\ncd\r\n", "end"}}}},
                      WriteOutCase{"EveryFormFeed",
                                   16,
                                   {{"\x0f"
                                     "ab\r\n",
                                     false,
                                     {"begin", "deliver \x0f"}},
                                    {"\x0c", false, {"deliver ab\r\n\x0c"}},
                                    {"cd\x0c"
                                     "ef\x0c"
                                     "g",
                                     false,
                                     {"deliver cd\x0c", "deliver ef\x0c"}},
                                    {"", true, {"deliver g", "end"}}}},
                      WriteOutCase{"AFullBuffer",
                                   8,
                                   {{kTwelve, false, {"begin", "deliver a", "deliver bcdefghi"}},
                                    {"mnopq", false, {"deliver jklmnopq"}},
                                    {"", true, {"end"}}}},
                      WriteOutCase{"AFormFeedThatFillsTheBuffer",
                                   4,
                                   {{"abcd\x0c", false, {"begin", "deliver a", "deliver bcd\x0c"}},
                                    {"", true, {"end"}}}},
                      WriteOutCase{"EachJobBeginsAfterAnIdlePoint",
                                   16,
                                   {{"ab", false, {"begin", "deliver a"}},
                                    {"", true, {"deliver b", "end"}},
                                    {"", true, {}},
                                    {"cd", false, {"begin", "deliver c"}},
                                    {"", true, {"deliver d", "end"}}}},
                      // A device or a FIFO: each run is written whole while it is printed, with
                      // nothing kept for later, and form feeds and job starts change nothing.
                      WriteOutCase{"PacedRunsAreWrittenAsTheyCome",
                                   host::BufferedPrinter::kPaced,
                                   {{"\x0f", false, {"begin", "deliver \x0f"}},
                                    {"ab\r\n", false, {"deliver ab\r\n"}},
                                    {kTwelve, false, {"deliver " + kTwelve}},
                                    {"\x0c", false, {"deliver \x0c"}},
                                    {"", true, {"end"}},
                                    {"cd", false, {"begin", "deliver cd"}},
                                    {"", true, {"end"}}}}),
    test_names::CaseName());

}  // namespace
}  // namespace tarvelin::hosttest
