// UTF-8 files as the whole program lists them from the host disk: the printer bytes and the
// progress line are those of the same text written in the code page, so lines are as long as
// their characters.

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "file_listing.h"
#include "host/host_program.h"
#include "host/printer/recording_printer.h"
#include "host/temp_dir.h"

namespace tarvelin::hosttest {
namespace {

using host::Encoding;
using host::LineEnds;

Listing listed(std::string_view content, Encoding encoding) {
  return listedFile(content, LineEnds::Auto, encoding);
}

// `count` times `text`.
std::string times(std::size_t count, std::string_view text) {
  std::string result;
  for (std::size_t i = 0; i < count; ++i) result += text;
  return result;
}

// A line of 132 characters, 18 of them of two bytes: 150 bytes, which would be split at 130.
const std::string kLine132 = "10 PRINT \"" + times(18, "\u00E9") + std::string(103, 'x') + "\"";
const std::string kLine132InCodePage =
    "10 PRINT \"" + times(18, "\x82") + std::string(103, 'x') + "\"";
// 200 box characters, 600 bytes: past the 255 bytes of a text, though 200 characters are not.
const std::string kBoxLine = "20 REM " + times(200, "\u2500");
const std::string kBoxLineInCodePage = "20 REM " + times(200, "\xC4");
const std::string kOtherLines = "30 PRINT \"caf\u00E9 \u2192 \u20AC\"\r\n40 END\r\n";
const std::string kOtherLinesInCodePage = "30 PRINT \"caf\x82 ? ?\"\r\n40 END\r\n";

struct TwinCase {
  std::string label;
  std::string content;
  std::string twin;  // in the code page, listed byte for byte, it must list the same
};

std::ostream& operator<<(std::ostream& out, const TwinCase& c) {
  return out << c.label;
}

class Utf8ListingTest : public ::testing::TestWithParam<TwinCase> {};

TEST_P(Utf8ListingTest, ListsAsItsCodePageTwin) {
  const TwinCase& c = GetParam();
  const Listing listing = listed(c.content, Encoding::Auto);
  const Listing twin = listed(c.twin, Encoding::Cp437);
  ASSERT_GT(twin.progress.size(), 2u);
  EXPECT_EQ(listing.printed, twin.printed);
  EXPECT_EQ(listing.progress, twin.progress);
}

INSTANTIATE_TEST_SUITE_P(
    Files, Utf8ListingTest,
    ::testing::Values(
        TwinCase{"CrLfLines", kLine132 + "\r\n" + kBoxLine + "\r\n" + kOtherLines,
                 kLine132InCodePage + "\r\n" + kBoxLineInCodePage + "\r\n" + kOtherLinesInCodePage},
        TwinCase{"LfLines", kLine132 + "\n" + kBoxLine + "\n40 END\n\x1A",
                 kLine132InCodePage + "\r\n" + kBoxLineInCodePage + "\r\n40 END\r\n\x1A"},
        TwinCase{"AByteOrderMarkFirst", "\uFEFF" + kLine132 + "\r\n" + kOtherLines,
                 kLine132InCodePage + "\r\n" + kOtherLinesInCodePage}),
    [](const auto& test) { return test.param.label; });

// The line of 132 characters prints whole; read byte for byte, its 150 bytes would not.
TEST(Utf8ListingTest, ALineOf132CharactersPrintsAsOneLine) {
  const std::string content = kLine132 + "\r\n40 END\r\n";
  const std::string printed = listed(content, Encoding::Auto).printed;
  EXPECT_NE(printed.find(kLine132InCodePage + "\r\n"), std::string::npos);
  const std::string bytes = listed(content, Encoding::Cp437).printed;
  EXPECT_EQ(bytes.find(kLine132 + "\r\n"), std::string::npos);
  EXPECT_NE(bytes.find(kLine132.substr(0, 100)), std::string::npos);
}

// A code-page file is listed as it is, whatever the encoding asked for apart from UTF-8.
TEST(Utf8ListingTest, ACodePageFileListsTheSameUnderAutoAndCp437) {
  const std::string boxes =
      "10 REM \xC9\xCD\xCD\xBB\r\n20 REM \xBA caf\x82 \xBA\r\n30 REM \xC8\xCD\xCD\xBC\r\n";
  const Listing automatic = listed(boxes, Encoding::Auto);
  EXPECT_EQ(automatic.printed, listed(boxes, Encoding::Cp437).printed);
  EXPECT_NE(automatic.printed.find("\xBA caf\x82 \xBA\r\n"), std::string::npos);
  EXPECT_NE(automatic.printed, listed(boxes, Encoding::Utf8).printed);
}

}  // namespace
}  // namespace tarvelin::hosttest
