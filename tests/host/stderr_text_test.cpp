#include "host/stderr_text.h"

#include <gtest/gtest.h>

#include <string>

#include "case_names.h"

namespace tarvelin::host {
namespace {

struct EscapeCase {
  const char* name;
  std::string text;
  std::size_t limit;
  std::string shown;
};

std::ostream& operator<<(std::ostream& out, const EscapeCase& c) {
  return out << c.name;
}

class EscapedForTerminal : public testing::TestWithParam<EscapeCase> {};

TEST_P(EscapedForTerminal, ShowsWhatCameFromOutsideWithoutActingOnIt) {
  EXPECT_EQ(escapedForTerminal(GetParam().text, GetParam().limit), GetParam().shown);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, EscapedForTerminal,
    testing::Values(
        EscapeCase{"PlainText", "PROG.BAS", 80, "PROG.BAS"}, EscapeCase{"Empty", "", 80, ""},
        EscapeCase{"TitleSequence", "a\x1b]2;owned\x07z", 80, "a\\x1b]2;owned\\x07z"},
        EscapeCase{"ClearScreen", "\x1b[2J", 80, "\\x1b[2J"},
        EscapeCase{"LineEndsAndTab", "a\r\n\tb", 80, "a\\x0d\\x0a\\x09b"},
        EscapeCase{"Delete", "x\x7fy", 80, "x\\x7fy"},
        // The C1 control CSI, which some terminals obey as ESC [ when it comes as UTF-8.
        EscapeCase{"C1ControlAsUtf8",
                   "a\xc2\x9b"
                   "2J",
                   80, "a\\xc2\\x9b2J"},
        EscapeCase{"LoneC1Byte",
                   "a\x9b"
                   "2J",
                   80, "a\\x9b2J"},
        EscapeCase{"ValidUtf8Kept", "caf\xc3\xa9 \xe2\x94\x80", 80, "caf\xc3\xa9 \xe2\x94\x80"},
        EscapeCase{"Latin1Byte", "caf\xe9.bas", 80, "caf\\xe9.bas"},
        EscapeCase{"OverlongSlash", "\xc0\xaf", 80, "\\xc0\\xaf"},
        EscapeCase{"Surrogate", "\xed\xa0\x80", 80, "\\xed\\xa0\\x80"},
        EscapeCase{"CutShortAtTheEnd", "ab\xe2\x94", 80, "ab\\xe2\\x94"},
        EscapeCase{"ExactlyTheLimit", "abcde", 5, "abcde"},
        EscapeCase{"OneOverTheLimit", "abcdef", 5, "abcde..."},
        // A character of several bytes is one of the limit and is never split.
        EscapeCase{"CutAfterWholeCharacters", "\xc3\xa9\xc3\xa9\xc3\xa9", 2, "\xc3\xa9\xc3\xa9..."},
        EscapeCase{"EscapedByteCountsOnce", "\x1b\x1b\x1b", 2, "\\x1b\\x1b..."}),
    test_names::CaseName());

TEST(EscapedForTerminal, NamesAreWholeUpTo255AndValuesCutAt80) {
  const std::string name(255, 'n');
  EXPECT_EQ(escapedForTerminal(name, kShownNameLength), name);
  const std::string value(10'000'000, 'v');
  EXPECT_EQ(escapedForTerminal(value, kShownValueLength), std::string(80, 'v') + "...");
}

TEST(EscapedForTerminal, NoByteOfAnyValueReachesTheTerminalRaw) {
  std::string every;
  for (int byte = 0; byte < 256; ++byte) every += static_cast<char>(byte);
  const std::string shown = escapedForTerminal(every, every.size());
  for (const char c : shown) {
    const auto value = static_cast<unsigned char>(c);
    EXPECT_TRUE(value >= 0x20 && value < 0x7f) << "byte " << static_cast<int>(value);
  }
  EXPECT_NE(shown.find("\\x00"), std::string::npos);
  EXPECT_NE(shown.find("\\xff"), std::string::npos);
}

}  // namespace
}  // namespace tarvelin::host
