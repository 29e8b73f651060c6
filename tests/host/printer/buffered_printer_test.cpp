#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <ostream>
#include <string>
#include <string_view>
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
  ScriptedTarget(std::size_t bufferBytes, std::uint8_t beginStatus,
                 std::deque<std::uint8_t> deliveries)
      : BufferedPrinter(bufferBytes), beginStatus_(beginStatus), deliveries_(deliveries) {}

  std::vector<std::string> log;

 protected:
  std::uint8_t beginJob() override {
    log.push_back("begin");
    return beginStatus_;
  }
  std::uint8_t deliver(std::span<const std::uint8_t> bytes) override {
    log.push_back("deliver " + std::string(bytes.begin(), bytes.end()));
    if (deliveries_.empty()) return kReady;
    const std::uint8_t status = deliveries_.front();
    deliveries_.pop_front();
    return status;
  }
  std::uint8_t endJob() override {
    log.push_back("end");
    return kReady;
  }

 private:
  std::uint8_t beginStatus_;
  std::deque<std::uint8_t> deliveries_;
};

// A run as a case writes it: the text, and a '|' at the end for the CR LF after it.
class CaseRun {
 public:
  explicit CaseRun(std::string_view run) {
    const bool endsLine = run.ends_with('|');
    text_ = bytesOf(endsLine ? run.substr(0, run.size() - 1) : run);
    end_ = endsLine ? platform::RunEnd::LineEnd : platform::RunEnd::None;
  }
  platform::PrintedRun printOn(host::BufferedPrinter& target, std::uint8_t printer = 0) const {
    return target.printChars(printer, text_, end_);
  }
  std::size_t length() const { return platform::runLength(text_, end_); }

 private:
  Bytes text_;
  platform::RunEnd end_;
};

// One step of a case: a run of bytes for printer `printer`, or an idle point when `idle`.
struct Step {
  std::string bytes;
  bool idle = false;
  std::uint8_t printer = 0;
};

struct Result {
  std::size_t accepted;
  std::uint8_t refusal;  // the status when the run was refused, 0 when it was taken whole
  bool operator==(const Result&) const = default;
  friend void PrintTo(const Result& r, std::ostream* os) {
    *os << r.accepted << " accepted, refusal " << int{r.refusal};
  }
};

// What a target whose job start and deliveries answer from a script does with the runs:
// the calls it makes of the target and what each run comes to.
struct FailureCase {
  std::string name;
  std::size_t bufferBytes;
  std::uint8_t beginStatus;
  std::deque<std::uint8_t> deliveries;  // then ready
  std::vector<Step> steps;
  std::vector<std::string> calls;
  std::vector<Result> results;  // per run
  friend void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.name; }
};

class BufferedFailureTest : public ::testing::TestWithParam<FailureCase> {};

TEST_P(BufferedFailureTest, ReportsEachFailureAtTheByteItBelongsTo) {
  const FailureCase& c = GetParam();
  ScriptedTarget target(c.bufferBytes, c.beginStatus, c.deliveries);
  std::vector<Result> results;
  for (const Step& step : c.steps) {
    if (step.idle) {
      target.onIdle();
      continue;
    }
    const platform::PrintedRun run = CaseRun(step.bytes).printOn(target, step.printer);
    const bool refused = platform::printer_status::refusesByte(run.status);
    results.push_back({run.accepted, refused ? run.status : std::uint8_t{0}});
  }
  EXPECT_EQ(target.log, c.calls);
  EXPECT_EQ(results, c.results);
  EXPECT_EQ(target.unreportedFailure(), "");
}

const std::string kLong(23, 'x');

INSTANTIATE_TEST_SUITE_P(
    Cases, BufferedFailureTest,
    ::testing::Values(
        FailureCase{
            "DeliveryFailsInsideARun",
            8,
            kReady,
            {kReady, kIoError},
            {{kLong}, {"after"}, {"", true}},
            {"begin", "deliver x", "deliver xxxxxxxx", "begin", "deliver a", "deliver fter", "end"},
            {{8, kIoError}, {5, 0}}},
        FailureCase{"FirstByteOfAJobRefused",
                    8,
                    kReady,
                    {kIoError},
                    {{"abcdef|"}, {"after|"}, {"", true}},
                    {"begin", "deliver a", "begin", "deliver a", "deliver fter\r\n", "end"},
                    {{0, kIoError}, {7, 0}}},
        FailureCase{"IdleFailureReportedByTheNextRun",
                    8,
                    kReady,
                    {kReady, kTimeOut},
                    {{"abc"}, {"", true}, {"defg"}, {"h"}, {"", true}},
                    {"begin", "deliver a", "deliver bc", "begin", "deliver h", "end"},
                    {{3, 0}, {0, kTimeOut}, {1, 0}}},
        FailureCase{"JobThatCannotBegin",
                    8,
                    kIoError,
                    {},
                    {{"abc"}, {"", true}, {"d"}},
                    {"begin", "begin"},
                    {{0, kIoError}, {0, kIoError}}},
        FailureCase{"AnotherPrinterNumber",
                    8,
                    kReady,
                    {},
                    {{"abc", false, 1}, {"", true}},
                    {},
                    {{0, kIoError | kTimeOut}}},
        FailureCase{"EmptyRunSendsNothing",
                    8,
                    kReady,
                    {},
                    {{""}, {"a"}, {""}, {"", true}},
                    {"begin", "deliver a", "end"},
                    {{0, 0}, {1, 0}, {0, 0}}},
        // The bytes a run takes are counted over its text and its line end: a CR taken
        // without its LF counts as taken.
        FailureCase{"DeliveryFailsAtTheCarriageReturn",
                    8,
                    kReady,
                    {kReady, kIoError},
                    {{"abcdefgh|"}, {"i"}, {"", true}},
                    {"begin", "deliver a", "deliver bcdefgh\r", "begin", "deliver i", "end"},
                    {{8, kIoError}, {1, 0}}},
        FailureCase{"DeliveryFailsAtTheLineFeed",
                    8,
                    kReady,
                    {kReady, kIoError},
                    {{"abcdefg|"}, {"i"}, {"", true}},
                    {"begin", "deliver a", "deliver bcdefg\r\n", "begin", "deliver i", "end"},
                    {{8, kIoError}, {1, 0}}},
        // The first byte of a job is the first of the run, a line end's CR when the text is
        // empty.
        FailureCase{"LineEndAloneRefusedAtTheStartOfAJob",
                    8,
                    kReady,
                    {kIoError},
                    {{"|"}, {"after|"}, {"", true}},
                    {"begin", "deliver \r", "begin", "deliver a", "deliver fter\r\n", "end"},
                    {{0, kIoError}, {7, 0}}},
        // The bytes after the form feed whose delivery failed are dropped with the job.
        FailureCase{
            "DeliveryFailsAtAFormFeedInsideARun",
            8,
            kReady,
            {kReady, kIoError},
            {{"ab\x0c"
              "cd"},
             {"ef"},
             {"", true}},
            {"begin", "deliver a", "deliver b\x0c", "begin", "deliver e", "deliver f", "end"},
            {{2, kIoError}, {2, 0}}},
        // The buffer the next run fills holds the line end of the one before, which was
        // taken; the byte that filled it is this run's first.
        FailureCase{"DeliveryFailsAtAFullBufferAfterALineEnd",
                    4,
                    kReady,
                    {kReady, kTimeOut},
                    {{"ab|"}, {"cdefg"}, {"i"}, {"", true}},
                    {"begin", "deliver a", "deliver b\r\nc", "begin", "deliver i", "end"},
                    {{4, 0}, {0, kTimeOut}, {1, 0}}},
        FailureCase{"PacedDeliveryFailureInTheLineEnd",
                    host::BufferedPrinter::kPaced,
                    kReady,
                    {kReady, kIoError},
                    {{"ab|"}, {"e"}, {"", true}},
                    {"begin", "deliver ab", "deliver \r\n", "begin", "deliver e", "end"},
                    {{2, kIoError}, {1, 0}}},
        FailureCase{"PacedDeliveryFailureEndsTheJob",
                    host::BufferedPrinter::kPaced,
                    kReady,
                    {kIoError},
                    {{"abc"}, {"de"}, {"", true}},
                    {"begin", "deliver abc", "begin", "deliver de", "end"},
                    {{0, kIoError}, {2, 0}}}),
    test_names::CaseName());

TEST(BufferedPrinterTest, AFailureAtTheLastIdlePointIsToldUntilAByteReportsIt) {
  ScriptedTarget target(8, kReady, {kReady, kIoError});
  const CaseRun run("abc");
  ASSERT_EQ(run.printOn(target).accepted, 3u);
  target.onIdle();
  EXPECT_EQ(target.unreportedFailure(), "the printer target could not be written");
  EXPECT_EQ(run.printOn(target).status, kIoError);
  EXPECT_EQ(target.unreportedFailure(), "");
}

// Where the bytes are written out and their result waited for: each step lists the calls the
// target got while the step ran, so a byte that is held back shows as a step with none.
struct Hand {
  std::string bytes;  // empty with `idle`
  bool idle = false;
  std::vector<std::string> calls;
};

struct WriteOutCase {
  std::string name;
  std::size_t bufferBytes;
  std::vector<Hand> steps;
  friend void PrintTo(const WriteOutCase& c, std::ostream* os) { *os << c.name; }
};

class WriteOutTest : public ::testing::TestWithParam<WriteOutCase> {};

TEST_P(WriteOutTest, HappensWhereTheCaseSays) {
  ScriptedTarget target(GetParam().bufferBytes, kReady, {});
  for (std::size_t i = 0; i < GetParam().steps.size(); ++i) {
    const Hand& step = GetParam().steps[i];
    const std::size_t before = target.log.size();
    if (step.idle) {
      target.onIdle();
    } else {
      const CaseRun bytes(step.bytes);
      const platform::PrintedRun run = bytes.printOn(target);
      EXPECT_EQ(run.accepted, bytes.length()) << "step " << i;
      EXPECT_EQ(run.status, kReady) << "step " << i;
    }
    const std::vector<std::string> calls(target.log.begin() + static_cast<std::ptrdiff_t>(before),
                                         target.log.end());
    EXPECT_EQ(calls, step.calls) << "step " << i;
  }
}

const std::string kTwelve = "abcdefghijkl";

INSTANTIATE_TEST_SUITE_P(
    Cases, WriteOutTest,
    ::testing::Values(
        WriteOutCase{"FirstByteOfAJobAloneTheRestAtTheIdlePoint",
                     16,
                     {{"\x0f"
                       "ab|",
                       false,
                       {"begin", "deliver \x0f"}},
                      {"cd|", false, {}},
                      {"", true, {"deliver ab\r\ncd\r\n", "end"}}}},
        WriteOutCase{"EveryFormFeed",
                     16,
                     {{"\x0f"
                       "ab|",
                       false,
                       {"begin", "deliver \x0f"}},
                      {"\x0c", false, {"deliver ab\r\n\x0c"}},
                      {"cd\x0c"
                       "ef\x0c"
                       "g",
                       false,
                       {"deliver cd\x0c", "deliver ef\x0c"}},
                      {"", true, {"deliver g", "end"}}}},
        // A form feed in a line lets go up to it; the rest and its line end are held.
        WriteOutCase{"LinesAreHeldWithTheirLineEnds",
                     16,
                     {{"\x0f", false, {"begin", "deliver \x0f"}},
                      {"ab|", false, {}},
                      {"cd\x0c"
                       "ef|",
                       false,
                       {"deliver ab\r\ncd\x0c"}},
                      {"", true, {"deliver ef\r\n", "end"}}}},
        WriteOutCase{"ALineEndThatFillsTheBuffer",
                     8,
                     {{"abcdefg|", false, {"begin", "deliver a", "deliver bcdefg\r\n"}},
                      {"", true, {"end"}}}},
        // The buffer is let go between the CR and the LF.
        WriteOutCase{"ALineEndSplitByAFullBuffer",
                     8,
                     {{"abcdefgh|", false, {"begin", "deliver a", "deliver bcdefgh\r"}},
                      {"ij|", false, {}},
                      {"", true, {"deliver \nij\r\n", "end"}}}},
        // The line end alone is a run of its two bytes; the CR of a job's first is let go
        // alone.
        WriteOutCase{"LineEndsAlone",
                     8,
                     {{"|", false, {"begin", "deliver \r"}},
                      {"|", false, {}},
                      {"", true, {"deliver \n\r\n", "end"}}}},
        WriteOutCase{"AFullBuffer",
                     8,
                     {{kTwelve, false, {"begin", "deliver a", "deliver bcdefghi"}},
                      {"mnopq", false, {"deliver jklmnopq"}},
                      {"", true, {"end"}}}},
        WriteOutCase{
            "AFormFeedThatFillsTheBuffer",
            4,
            {{"abcd\x0c", false, {"begin", "deliver a", "deliver bcd\x0c"}}, {"", true, {"end"}}}},
        WriteOutCase{"AFormFeedBeyondAFullBuffer",
                     4,
                     {{"abcdef\x0cgh|",
                       false,
                       {"begin", "deliver a", "deliver bcde", "deliver f\x0c", "deliver gh\r\n"}},
                      {"i", false, {}},
                      {"", true, {"deliver i", "end"}}}},
        WriteOutCase{"FormFeedsBeforeTheBufferIsFull",
                     4,
                     {{"ab\x0c"
                       "c\x0c"
                       "defgh",
                       false,
                       {"begin", "deliver a", "deliver b\x0c", "deliver c\x0c", "deliver defg"}},
                      {"", true, {"deliver h", "end"}}}},
        WriteOutCase{"AFormFeedFirstInAJob",
                     8,
                     {{"\x0c\x0c"
                       "ab",
                       false,
                       {"begin", "deliver \x0c", "deliver \x0c"}},
                      {"", true, {"deliver ab", "end"}}}},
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
                      {"ef|", false, {"deliver ef", "deliver \r\n"}},
                      {"", true, {"end"}}}}),
    test_names::CaseName());

}  // namespace
}  // namespace tarvelin::hosttest
