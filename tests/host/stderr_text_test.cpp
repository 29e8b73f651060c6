// Names and line numbers as standard error shows them: what a terminal would act on, and what
// is not UTF-8, is shown as \xNN; printable text passes as it is, and a long text is cut.

#include "host/stderr_text.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace tarvelin::host {
namespace {

struct EscapeCase {
  const char* label;
  // A std::string and not a C string, so that a case can hold a zero byte; such a case must give
  // its length, as EveryControlByte does with 4.
  std::string text;
  // Counted in bytes of the source text, not in characters shown: with a limit of 2, three escape
  // bytes become two four-character escapes and the ellipsis.
  std::size_t limit;
  std::string shown;
};

std::ostream& operator<<(std::ostream& out, const EscapeCase& c) {
  return out << c.label;
}

class EscapedForTerminal : public ::testing::TestWithParam<EscapeCase> {};

TEST_P(EscapedForTerminal, ShowsTheTextSafely) {
  EXPECT_EQ(escapedForTerminal(GetParam().text, GetParam().limit), GetParam().shown);
}

// Some texts are valid UTF-8 and are still escaped byte by byte: the C1 control, the direction
// override, the line separator and the byte order mark. In NeverCutInsideACharacter the text has
// four bytes, and a limit of 3 would split the last character, so the cut moves back to after
// "ab". Some literals are in two pieces because a \x escape takes in every hex digit that follows,
// and the "2" or "b" would become part of it.
INSTANTIATE_TEST_SUITE_P(
    Cases, EscapedForTerminal,
    ::testing::Values(
        EscapeCase{"PrintableAscii", " PROG.BAS ~!", 255, " PROG.BAS ~!"},
        EscapeCase{"TitleCommand", "\x1b]2;x\x07", 255, "\\x1b]2;x\\x07"},
        EscapeCase{"EveryControlByte", std::string("\x00\x01\x1f\x7f", 4), 255,
                   "\\x00\\x01\\x1f\\x7f"},
        EscapeCase{"ValidUtf8Passes", "caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80", 255,
                   "caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80"},
        EscapeCase{"LoneHighBytes", "\xe9t\xe9", 255, "\\xe9t\\xe9"},
        EscapeCase{"CutSequence", "a\xe2\x82", 255, "a\\xe2\\x82"},
        EscapeCase{"Overlong", "\xc0\xaf", 255, "\\xc0\\xaf"},
        EscapeCase{"Surrogate", "\xed\xa0\x80", 255, "\\xed\\xa0\\x80"},
        EscapeCase{"C1ControlInUtf8",
                   "\xc2\x9b"
                   "2J",
                   255, "\\xc2\\x9b2J"},
        EscapeCase{"DirectionOverride",
                   "a\xe2\x80\xae"
                   "b",
                   255, "a\\xe2\\x80\\xaeb"},
        EscapeCase{"LineSeparator", "a\xe2\x80\xa8", 255, "a\\xe2\\x80\\xa8"},
        EscapeCase{"ByteOrderMark", "\xef\xbb\xbfx", 255, "\\xef\\xbb\\xbfx"},
        EscapeCase{"WholeAtTheLimit", std::string(255, 'n'), 255, std::string(255, 'n')},
        EscapeCase{"CutPastTheLimit", std::string(256, 'n'), 255, std::string(255, 'n') + "…"},
        EscapeCase{"NeverCutInsideACharacter", "ab\xc3\xa9", 3, "ab…"},
        EscapeCase{"EscapesCountAsTheirByte", "\x1b\x1b\x1b", 2, "\\x1b\\x1b…"},
        EscapeCase{"Empty", "", 255, ""}),
    [](const ::testing::TestParamInfo<EscapeCase>& test) { return std::string(test.param.label); });

}  // namespace
}  // namespace tarvelin::host
