/*
 * Gives typed file names to fillFileControlName and checks the drive and the eleven name positions
 * that come back. One table holds both outcomes: a case carries either the eleven characters
 * expected or nullopt for a name that must be refused, and a single parameterized test branches on
 * that.
 */
#include "platform/file_names.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>

namespace tarvelin::platform {
namespace {

struct FillCase {
  std::string name;
  std::string_view typed;
  std::optional<std::string_view> filled;  // nullopt: the name is bad
  friend void PrintTo(const FillCase& c, std::ostream* os) { *os << c.name; }
};

class FillFileControlName : public ::testing::TestWithParam<FillCase> {};

TEST_P(FillFileControlName, FillsEightAndThreePositions) {
  const FillCase& c = GetParam();
  // The drive is not part of the typed text, so 5 has to come back unchanged.
  const std::optional<FileControlName> name = fillFileControlName(bytesOf(c.typed), 5);
  // A refused case stops here, because c.filled holds nothing to compare with.
  if (!c.filled) {
    EXPECT_FALSE(name.has_value());
    return;
  }
  ASSERT_TRUE(name.has_value());
  EXPECT_EQ(name->drive, 5);
  // The whole array is compared, so the padding counts too: "prog" must give four letters and
  // seven blanks.
  EXPECT_EQ(std::string(name->name.begin(), name->name.end()), *c.filled);
}

// Without a dot the characters run on through all eleven positions, so "ABCDEFGHIJ" is accepted,
// while nine characters before a dot are refused. "AB\x01" and "C" are separate literals because C
// is a hex digit and would join the escape.
INSTANTIATE_TEST_SUITE_P(
    Names, FillFileControlName,
    ::testing::Values(
        FillCase{"NameAndExtension", "PROG.BAS", "PROG    BAS"},
        FillCase{"LongNameRunsIntoExtension", "LONGFILENAME", "LONGFILENAM"},
        FillCase{"ExtensionCutAtThree", "ABCDEFGH.TXTX", "ABCDEFGHTXT"},
        FillCase{"SecondDot", "A.B.X", std::nullopt}, FillCase{"DotFirst", ".TXT", std::nullopt},
        FillCase{"NineBeforeDot", "ABCDEFGHI.TXT", std::nullopt},
        FillCase{"Backslash", "\\PROG.BAS", "\\PROG   BAS"},
        FillCase{"PathTooLong", "\\TEXT\\PROG.BAS", std::nullopt},
        FillCase{"SmallLettersKept", "prog.bas", "prog    bas"},
        FillCase{"NoExtension", "prog", "prog       "}, FillCase{"Empty", "", "           "},
        FillCase{"InnerBlank", "A B", "A B        "}, FillCase{"DotLast", "ABC.", "ABC        "},
        FillCase{"EightThenDot", "ABCDEFGH.", "ABCDEFGH   "},
        FillCase{"TenNoDot", "ABCDEFGHIJ", "ABCDEFGHIJ "},
        FillCase{"OtherSigns", "a/b?*.c", "a/b?*   c  "},
        FillCase{"HighBytes", "\x80\xE9.\xFF", "\x80\xE9      \xFF  "},
        FillCase{"ControlInName",
                 "AB\x01"
                 "C",
                 std::nullopt},
        FillCase{"OnlyControl", "\x1F", std::nullopt},
        FillCase{"TabInExtension", "ABC.\t", std::nullopt},
        // Characters past the eleventh position are never looked at.
        FillCase{"ControlPastEleven", "ABCDEFGHIJK\x01", "ABCDEFGHIJK"}),
    [](const ::testing::TestParamInfo<FillCase>& test) { return test.param.name; });

}  // namespace
}  // namespace tarvelin::platform
