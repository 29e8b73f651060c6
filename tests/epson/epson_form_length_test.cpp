// A form length set below the top of the form: the line the head stands on becomes the top of
// the new form, and nothing printed lies below the end of its page.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "epson_describe.h"

namespace tarvelin::epson {
namespace {

using testing::positions;
using testing::printed;

struct ExpectedPage {
  int length;
  std::string positions;
};

struct FormLengthCase {
  const char* name;
  std::string bytes;
  std::vector<ExpectedPage> pages;
};

void PrintTo(const FormLengthCase& c, std::ostream* out) {
  *out << c.name;
}

class FormLengthTest : public ::testing::TestWithParam<FormLengthCase> {};

TEST_P(FormLengthTest, StartsTheNewFormAtTheCurrentLine) {
  const FormLengthCase& c = GetParam();
  const std::vector<Page> pages = printed(c.bytes);
  ASSERT_EQ(pages.size(), c.pages.size());
  for (std::size_t i = 0; i < pages.size(); ++i) {
    SCOPED_TRACE("page " + std::to_string(i + 1));
    EXPECT_EQ(pages[i].length, c.pages[i].length);
    EXPECT_EQ(positions(pages[i]), c.pages[i].positions);
    for (const Line& line : pages[i].lines) EXPECT_LT(line.top, pages[i].length);
  }
}

const std::string kEsc(1, '\x1b');
const std::string kNul(1, '\0');

INSTANTIATE_TEST_SUITE_P(
    Forms, FormLengthTest,
    ::testing::Values(
        // One line of the default spacing is a form of 36 units; the line with the character
        // on it is that form's only line.
        FormLengthCase{"OneLineFormBelowTheTop", "\n@" + kEsc + "C\x01", {{36, "0: @@0"}}},
        FormLengthCase{"ShorterFormBelowPrintedLines",
                       "A\r\nB\r\nC" + kEsc + "C\x02" + "D\r\nE",
                       {{2376, "0: A@0 / 36: B@0"}, {72, "0: C@0 D@36 / 36: E@0"}}},
        FormLengthCase{"LengthInInchesAfterLineFeeds",
                       "A\r\n\n" + kEsc + "C" + kNul + "\x01" + "B",
                       {{2376, "0: A@0"}, {216, "0: B@0"}}},
        FormLengthCase{"InitialisingAfterALongForm",
                       kEsc + "C" + kNul + "\x16" + std::string(70, '\n') + kEsc + "@A",
                       {{2376, "0: A@0"}}},
        FormLengthCase{"InitialisingWithTheSameFormKeepsThePage",
                       "A\r\n" + kEsc + "@B",
                       {{2376, "0: A@0 / 36: B@0"}}}),
    testing::CaseName());

}  // namespace
}  // namespace tarvelin::epson
