// Unix text files as the whole program lists them from the host disk: the printer bytes and
// the progress line are those of the same file with CR LF line ends.

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "file_listing.h"
#include "host/host_program.h"
#include "host/printer/recording_printer.h"
#include "host/temp_dir.h"
#include "line_end_text.h"

namespace tarvelin::hosttest {
namespace {

using host::LineEnds;

// Numbered lines of many lengths, some past the printer's split and some past a text's 255
// bytes, with `end` after each, `bytes` long at least.
std::string numberedLines(std::size_t bytes, std::string_view end) {
  std::string text;
  for (int line = 1; text.size() < bytes; ++line) {
    text += std::to_string(line * 10) + " PRINT " + std::string(std::size_t(line * 53 % 300), 'p');
    text += end;
  }
  return text;
}

using test_text::withCrBeforeEachLf;

Listing listed(std::string_view content, LineEnds lineEnds) {
  return listedFile(content, lineEnds, host::Encoding::Auto);
}

struct TwinCase {
  std::string label;
  std::string content;
  LineEnds lineEnds;
  std::string twin;  // listed byte for byte, it must list the same
};

std::ostream& operator<<(std::ostream& out, const TwinCase& c) {
  return out << c.label;
}

class UnixTextListingTest : public ::testing::TestWithParam<TwinCase> {};

TEST_P(UnixTextListingTest, ListsAsItsTwin) {
  const TwinCase& c = GetParam();
  const Listing listing = listed(c.content, c.lineEnds);
  const Listing twin = listed(c.twin, LineEnds::Dos);
  ASSERT_GT(twin.progress.size(), 2u);
  EXPECT_EQ(listing.printed, twin.printed);
  EXPECT_EQ(listing.progress, twin.progress);
}

const std::string kLfLines = numberedLines(3000, "\n");
const std::string kLongLfLines = numberedLines(200 * 1024, "\n");
const std::string kCrLfLines = numberedLines(3000, "\r\n");
// One CR, early on, and LF alone after it.
const std::string kMixed = "10 REM\r\n" + kLfLines;

INSTANTIATE_TEST_SUITE_P(
    Files, UnixTextListingTest,
    ::testing::Values(TwinCase{"LfLines", kLfLines, LineEnds::Auto, withCrBeforeEachLf(kLfLines)},
                      TwinCase{"LfLinesOverManyReadWindows", kLongLfLines, LineEnds::Auto,
                               withCrBeforeEachLf(kLongLfLines)},
                      TwinCase{"LfLinesAndTheEndByte",
                               kLfLines + "\x1A"
                                          "99 AFTER\n",
                               LineEnds::Auto, withCrBeforeEachLf(kLfLines) + "\x1A"},
                      TwinCase{"LastLineWithoutLf", kLfLines + "99 LAST", LineEnds::Auto,
                               withCrBeforeEachLf(kLfLines) + "99 LAST"},
                      TwinCase{"ACrInTheFirst64KiBListsAsToday", kMixed, LineEnds::Auto, kMixed},
                      TwinCase{"UnixForcedOnCrLfLines", kCrLfLines, LineEnds::Unix,
                               withCrBeforeEachLf(kCrLfLines)}),
    [](const auto& test) { return test.param.label; });

// The listings that must differ do: forcing one way or the other changes what is printed.
TEST(UnixTextListingTest, EachModeDecidesTheLineEnds) {
  const std::string printedDos = listed(kLfLines, LineEnds::Dos).printed;
  EXPECT_NE(printedDos.find("10 PRINT " + std::string(53, 'p') + "\n20 PRINT "), std::string::npos);
  EXPECT_NE(printedDos, listed(kLfLines, LineEnds::Auto).printed);
  EXPECT_NE(listed(kMixed, LineEnds::Unix).printed, listed(kMixed, LineEnds::Auto).printed);
}

}  // namespace
}  // namespace tarvelin::hosttest
