/*
 * Feeds printer byte strings to the interpreter and checks the pages that come out: how many,
 * where lines and characters sit on them, and when each one is handed over. Most tests use
 * printed(), which gives back a whole job as a list of pages; the others drive an Interpreter
 * directly, to look between feed() calls or to run a second job after finish(). Lengths and
 * positions share one unit, in which two inches of paper are 432, so the power-on line of 36 is a
 * sixth of an inch.
 */
#include <gtest/gtest.h>

#include <string>

#include "epson_describe.h"

namespace tarvelin::epson {
namespace {

using testing::cells;
using testing::positions;
using testing::printed;

std::string repeated(const std::string& text, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += text;
  return out;
}

// linesPerPage counts the lines that get printed, pageLength the paper from one top of form to the
// next. They part when a skip is set: 60 lines on a page still 2376 long.
struct FormCase {
  const char* name;
  std::string setup;
  std::size_t linesPerPage;
  int pageLength;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// FormCase. Without it a failure shows the parameter as raw bytes.
void PrintTo(const FormCase& c, std::ostream* out) {
  *out << c.name;
}

class FormTest : public ::testing::TestWithParam<FormCase> {};

TEST_P(FormTest, FeedsANewPageAfterTheLastLineOfTheForm) {
  const FormCase& form = GetParam();
  constexpr int kLines = 200;
  const auto pages = printed(form.setup + repeated("L\r\n", kLines));
  // Rounds up so that a started page counts: at 66 lines a page, (200 + 65) / 66 gives 4, three
  // full pages and one of 2 lines.
  ASSERT_EQ(pages.size(), (kLines + form.linesPerPage - 1) / form.linesPerPage);
  // The last page is left out because no form length in the table divides 200, so it is always
  // short.
  for (std::size_t i = 0; i + 1 < pages.size(); ++i) {
    EXPECT_EQ(pages[i].lines.size(), form.linesPerPage) << "page " << i + 1;
    EXPECT_EQ(pages[i].length, form.pageLength) << "page " << i + 1;
  }
  EXPECT_EQ(pages[1].lines.front().top, 0);
  // The spacing is measured, so one check serves all rows. At power-on the last line sits at 65 *
  // 36 = 2340; with the skip of six it sits at 59 * 36 = 2124.
  const int spacing = pages[0].lines[1].top - pages[0].lines[0].top;
  EXPECT_EQ(pages[0].lines.back().top, static_cast<int>(form.linesPerPage - 1) * spacing);
}

// A NUL inside a literal would end the text on conversion to std::string, so the zero byte is
// built by count and joined with +.
const std::string kNul(1, '\0');

// Literals are split after the escape byte where the command letter is also a hex digit, since a
// hex escape takes in every hex digit that follows. A length in lines is reckoned with the spacing
// in force: 16 lines would be 576 at power-on, but are 16 * 27 = 432 at eight lines per inch.
INSTANTIATE_TEST_SUITE_P(
    Forms, FormTest,
    ::testing::Values(FormCase{"SixtySixLinesAtPowerOn", "", 66, 2376},
                      FormCase{"EightLinesPerInch",
                               "\x1b"
                               "0",
                               88, 2376},
                      FormCase{"ThirdInchLines",
                               "\x1b"
                               "A\x18",
                               33, 2376},
                      FormCase{"LengthInLines",
                               "\x1b"
                               "C\x16",
                               22, 792},
                      FormCase{"LengthInLinesOfTheSpacingInForce",
                               "\x1b"
                               "0\x1b"
                               "C\x10",
                               16, 432},
                      FormCase{"LengthInInches",
                               "\x1b"
                               "C" +
                                   kNul + "\x02",
                               12, 432},
                      FormCase{"ZeroInchesIsIgnored",
                               "\x1b"
                               "C" +
                                   kNul + kNul,
                               66, 2376},
                      FormCase{"MoreThan22InchesIsIgnored",
                               "\x1b"
                               "C" +
                                   kNul + "\x17",
                               66, 2376},
                      FormCase{"MoreThan127LinesIsIgnored",
                               "\x1b"
                               "C\x80",
                               66, 2376},
                      FormCase{"SkipOverPerforation", "\x1bN\x06", 60, 2376},
                      FormCase{"SkipCancelled", "\x1bN\x06\x1bO", 66, 2376},
                      FormCase{"PageLengthCancelsTheSkip",
                               "\x1bN\x06\x1b"
                               "C\x1e",
                               30, 1080},
                      FormCase{"SkipOfTheWholePageIsIgnored", "\x1bN\x42", 66, 2376},
                      FormCase{"SkipOfNothingIsIgnored", "\x1bN" + kNul, 66, 2376}),
    testing::CaseName());

TEST(PageTest, FormFeedStartsTheNextPageAtItsTop) {
  const auto pages = printed("A\r\nAB\fC");
  ASSERT_EQ(pages.size(), 2u);
  EXPECT_EQ(positions(pages[0]), "0: A@0 / 36: A@0 B@36");
  // The form feed also returns to the left edge: B ended at x 72, yet C lands at 0.
  EXPECT_EQ(positions(pages[1]), "0: C@0");
}

TEST(PageTest, FormFeedEndsTheDoubleLine) {
  const auto pages = printed(
      "\x0e"
      "A\fB");
  ASSERT_EQ(pages.size(), 2u);
  EXPECT_EQ(cells(pages[1]), "B@0:36");
}

TEST(PageTest, BlankPagesBetweenFormFeedsAreKept) {
  const auto pages = printed("A\f\fB");
  ASSERT_EQ(pages.size(), 3u);
  EXPECT_TRUE(pages[1].lines.empty());
  EXPECT_EQ(positions(pages[2]), "0: B@0");
}

struct JobEndCase {
  const char* name;
  std::string bytes;
  std::size_t pages;
  std::size_t linesOnLastPage;
};

void PrintTo(const JobEndCase& c, std::ostream* out) {
  *out << c.name;
}

class JobEndTest : public ::testing::TestWithParam<JobEndCase> {};

TEST_P(JobEndTest, KeepsEveryPageButTheBlankPaperFedOutAtTheEnd) {
  const auto pages = printed(GetParam().bytes);
  ASSERT_EQ(pages.size(), GetParam().pages);
  if (!pages.empty()) {
    EXPECT_EQ(pages.back().lines.size(), GetParam().linesOnLastPage);
  }
}

// The 66th line feed already completes the page, so a form feed after it only adds a blank one,
// which is dropped at the end. A job without ink is the exception: once a form has been fed, by a
// form feed or by 66 line feeds, it gives one empty page.
INSTANTIATE_TEST_SUITE_P(
    Jobs, JobEndTest,
    ::testing::Values(JobEndCase{"FormFeedAfterText", "A\r\n\f", 1, 1},
                      JobEndCase{"FullPageThenFormFeed", repeated("L\r\n", 66) + "\f", 1, 66},
                      JobEndCase{"FullPageAndOneLine", repeated("L\r\n", 67) + "\f", 2, 1},
                      JobEndCase{"NoFormFeed", "A\r\nB", 1, 2},
                      JobEndCase{"BlankPagesAtTheEnd", "A\r\n\f\f\f", 1, 1},
                      JobEndCase{"NothingPrintedButAFormFed", "\x0f\x0c", 1, 0},
                      JobEndCase{"FormFedByLineFeeds", repeated("\r\n", 66), 1, 0},
                      JobEndCase{"ShiftInAlone", "\x0f", 0, 0},
                      JobEndCase{"LineFeedsWithinTheForm", "\x0f\r\n\r\n", 0, 0},
                      JobEndCase{"SpacesAreInk", " ", 1, 1}, JobEndCase{"NoBytes", "", 0, 0}),
    testing::CaseName());

TEST(PageTest, EachJobStartsAsAfterPowerOn) {
  std::vector<Page> pages;
  Interpreter interpreter([&pages](const Page& page) { pages.push_back(page); });
  // The job stops in the middle of its second line in condensed pitch, so both the position and
  // the pitch would show in the next job if they were carried over.
  interpreter.feed(
      testing::bytesOf("\x0f\x1b"
                       "EA\r\nB"));
  interpreter.finish();
  EXPECT_EQ(pages.size(), 1u);
  pages.clear();
  interpreter.feed(testing::bytesOf("C"));
  interpreter.finish();
  ASSERT_EQ(pages.size(), 1u);
  EXPECT_EQ(positions(pages[0]), "0: C@0");
  EXPECT_EQ(cells(pages[0]), "C@0:36");
}

// A page is handed over when the paper moves past it, not when the job ends; blank pages
// wait for the next page with ink, so those at the end are never handed over.
TEST(PageTest, PagesGoOutAsTheyAreCompleted) {
  std::vector<std::string> seen;
  Interpreter interpreter([&seen](const Page& page) { seen.push_back(positions(page)); });
  interpreter.feed(testing::bytesOf(repeated("L\r\n", 66)));
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_TRUE(interpreter.givesAPage());
  interpreter.feed(testing::bytesOf("A\f\f\f"));
  EXPECT_EQ(seen.size(), 2u);
  interpreter.feed(testing::bytesOf("B"));
  // Printing B does not release the two held blank pages; they go out just ahead of B's own page,
  // when the paper leaves it.
  EXPECT_EQ(seen.size(), 2u);
  interpreter.feed(testing::bytesOf("\f\f"));
  // The first of the two form feeds releases both blanks and B. The second leaves another blank
  // waiting, which finish() drops, so the count stays at 5.
  EXPECT_EQ(seen, (std::vector<std::string>{seen[0], "0: A@0", "", "", "0: B@0"}));
  interpreter.finish();
  EXPECT_EQ(seen.size(), 5u);
  EXPECT_FALSE(interpreter.givesAPage());
}

TEST(PageTest, AJobWithoutInkOrFormFeedGivesNoPage) {
  std::size_t pages = 0;
  Interpreter interpreter([&pages](const Page&) { ++pages; });
  interpreter.feed(testing::bytesOf("\x0f\x1b@\r\n"));
  EXPECT_FALSE(interpreter.givesAPage());
  interpreter.finish();
  EXPECT_EQ(pages, 0u);
}

struct WrapCase {
  const char* name;
  std::string setup;
  std::size_t perLine;
  int lineStart;
};

void PrintTo(const WrapCase& c, std::ostream* out) {
  *out << c.name;
}

class WrapTest : public ::testing::TestWithParam<WrapCase> {};

TEST_P(WrapTest, ALineLongerThanTheCarriageContinuesOnTheNextLine) {
  const WrapCase& wrap = GetParam();
  // Two full lines and one character over make two wraps: 2 * 80 + 1 = 161 characters in pica.
  const auto pages = printed(wrap.setup + std::string(2 * wrap.perLine + 1, 'X'));
  ASSERT_EQ(pages.size(), 1u);
  const auto& lines = pages[0].lines;
  ASSERT_EQ(lines.size(), 3u);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    EXPECT_EQ(lines[i].top, static_cast<int>(i) * 36);
    EXPECT_EQ(lines[i].cells.front().x, wrap.lineStart);
  }
  EXPECT_EQ(lines[0].cells.size(), wrap.perLine);
  EXPECT_EQ(lines[1].cells.size(), wrap.perLine);
  EXPECT_EQ(lines[2].cells.size(), 1u);
}

// The carriage is 80 * 36 = 2880 wide and a character has to fit whole: condensed ones of 21 give
// 137, with 3 left over. Margins count columns, so 5 and 15 leave 10 characters starting at 5 * 36
// = 180.
INSTANTIATE_TEST_SUITE_P(Carriages, WrapTest,
                         ::testing::Values(WrapCase{"Pica", "", 80, 0},
                                           WrapCase{"Condensed", "\x0f", 137, 0},
                                           WrapCase{"Elite", "\x1bM", 96, 0},
                                           WrapCase{"Fifteen", "\x1bg", 120, 0},
                                           WrapCase{"DoubleWidth", "\x1bW1", 40, 0},
                                           WrapCase{"RightMargin", "\x1bQ\x0a", 10, 0},
                                           WrapCase{"BothMargins", "\x1bl\x05\x1bQ\x0f", 10, 180}),
                         testing::CaseName());

TEST(WrapTest, ACondensedListingLineOf132ColumnsFitsTheCarriage) {
  const auto pages = printed("\x0f" + std::string(132, 'X') + "\r\nY");
  ASSERT_EQ(pages[0].lines.size(), 2u);
  EXPECT_EQ(pages[0].lines[0].cells.size(), 132u);
  EXPECT_EQ(pages[0].lines[0].cells.back().x, 131 * 21);
  // The 132 characters end at 2772, short of 2880, so only the CR LF moves the paper. A wrap as
  // well would put Y at 72.
  EXPECT_EQ(pages[0].lines[1].top, 36);
  EXPECT_EQ(pages[0].lines[1].cells.front().x, 0);
}

TEST(WrapTest, TheWrapEndsTheDoubleLine) {
  const auto pages = printed("\x0e" + std::string(41, 'X'));
  ASSERT_EQ(pages[0].lines.size(), 2u);
  EXPECT_EQ(pages[0].lines[0].cells.back().width(), 72);
  EXPECT_EQ(pages[0].lines[1].cells.front().width(), 36);
}

TEST(WrapTest, ACharacterWiderThanTheMarginsPrintsAtTheLeftMargin) {
  // The margin leaves one column of 36 and a double A needs 72. It is printed all the same, since
  // a new line would give no more room.
  const auto pages = printed(
      "\x1bQ\x01\x0e"
      "AB");
  EXPECT_EQ(positions(pages[0]), "0: A@0 / 36: B@0");
}

TEST(WrapTest, AWrapPastTheLastLineFeedsTheNextPage) {
  // The X run starts on the 66th line, so it is the wrap, not a line feed byte, that crosses to
  // the next page.
  const auto pages = printed(repeated("L\r\n", 65) + std::string(81, 'X'));
  ASSERT_EQ(pages.size(), 2u);
  EXPECT_EQ(pages[0].lines.back().cells.size(), 80u);
  EXPECT_EQ(positions(pages[1]), "0: X@0");
}

}  // namespace
}  // namespace tarvelin::epson
