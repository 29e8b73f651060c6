/*
 * Checks which glyph each byte prints, upright or italic, under the character tables and the
 * national sets. A case's bytes run through printed(), and shown() and cells() turn the single
 * page into text to compare. The first gives the glyph, the second the byte's own code, so that a
 * case can tell a remapped byte from one that prints as itself.
 */
#include <gtest/gtest.h>

#include <string>

#include "epson_describe.h"

namespace tarvelin::epson {
namespace {

using testing::cells;
using testing::printed;
using testing::shown;

constexpr char E = 0x1B;

struct TableCase {
  const char* name;
  std::string bytes;
  std::string shown;  // what the page shows, lines separated by "/"
  std::string cells;  // "" when only what is shown matters
};

// googletest finds this through the argument's namespace, so it must stay beside TableCase;
// without it a failure would dump the raw bytes of the struct.
void PrintTo(const TableCase& c, std::ostream* out) {
  *out << c.name;
}

// The leading :: is needed: inside tarvelin::epson a bare testing means the helper namespace of
// epson_describe.h.
class CharacterTableTest : public ::testing::TestWithParam<TableCase> {};

TEST_P(CharacterTableTest, PrintsFromTheTableAndSetInForce) {
  const auto pages = printed(GetParam().bytes);
  ASSERT_EQ(pages.size(), 1u);
  EXPECT_EQ(shown(pages[0]), GetParam().shown);
  if (!GetParam().cells.empty()) {
    EXPECT_EQ(cells(pages[0]), GetParam().cells);
  }
}

// Built from a character list, so a parameter of 0 stays in the string; a literal would end there.
std::string esc(char command, char parameter) {
  return std::string{E, command, parameter};
}

INSTANTIATE_TEST_SUITE_P(
    Italics, CharacterTableTest,
    ::testing::Values(TableCase{"ItalicOnAndOff", std::string{'A', E, '4', 'B', E, '5', 'C'}, "ABC",
                                "A@0:36 B@36:36i C@72:36"},
                      TableCase{"ItalicKeepsBoldAndUnderline",
                                std::string{E, 'E', E, '-', 1, E, '4', 'X'}, "X", "X@0:36biu"},
                      TableCase{"InitialisingEndsItalic", std::string{E, '4', E, '@', 'A'}, "A",
                                "A@0:36"}),
    testing::CaseName());

// In table 0 an upper byte prints in italics as the byte 80h below it, but its cell keeps the
// code: C1h - 80h = 41h gives an italic A with code 193. 8Dh and 8Ah become carriage return and
// line feed in the same way, hence A/B.
INSTANTIATE_TEST_SUITE_P(
    Tables, CharacterTableTest,
    ::testing::Values(
        TableCase{"GraphicsTableIsThePowerOnTable", "\xC4\x84", "─ä", "<196>@0:36 <132>@36:36"},
        TableCase{"ItalicTablePrintsTheUpperHalfAsItalicLowerHalf", esc('t', 0) + "A\xC1\xE2",
                  "AAb", "A@0:36 <193>@36:36i <226>@72:36i"},
        TableCase{"ItalicTableWithTheDigitParameter", esc('t', '0') + "\xC1", "A", ""},
        TableCase{"UpperControlCodesActAsControlCodesInTheItalicTable",
                  esc('t', 0) + "A\x8D\x8A"
                                "B",
                  "A/B", ""},
        TableCase{"GraphicsTableAgain", esc('t', 0) + esc('t', 1) + "\xC4\x8A", "─è", ""},
        TableCase{"UnknownTableIsIgnored", esc('t', 0) + esc('t', 7) + "\xC1", "A", ""},
        TableCase{"InitialisingBringsBackTheGraphicsTable",
                  esc('t', 0) + std::string{E, '@'} + "\xC4", "─", ""}),
    testing::CaseName());

// The twelve positions every set may replace: # $ @ [ \ ] ^ ` { | } ~
const std::string kNational = "#$@[\\]^`{|}~";

// DBh - 80h = 5Bh is [, so set 2 gives Ä in table 0 too. A3h lies 80h above #, which set 3
// replaces, yet it prints ú, as the sets leave the upper half of the graphics table alone. Set 14
// is unknown, so [ stays Ä from set 2.
INSTANTIATE_TEST_SUITE_P(
    Countries, CharacterTableTest,
    ::testing::Values(
        TableCase{"Usa", esc('R', 0) + kNational, "#$@[\\]^`{|}~", ""},
        TableCase{"France", esc('R', 1) + kNational, "#$à°ç§^`éùè¨", ""},
        TableCase{"Germany", esc('R', 2) + kNational, "#$§ÄÖÜ^`äöüß", ""},
        TableCase{"UnitedKingdom", esc('R', 3) + kNational, "£$@[\\]^`{|}~", ""},
        TableCase{"DenmarkI", esc('R', 4) + kNational, "#$@ÆØÅ^`æøå~", ""},
        TableCase{"Sweden", esc('R', 5) + kNational, "#¤ÉÄÖÅÜéäöåü", ""},
        TableCase{"Italy", esc('R', 6) + kNational, "#$@°\\é^ùàòèì", ""},
        TableCase{"SpainI", esc('R', 7) + kNational, "₧$@¡Ñ¿^`¨ñ}~", ""},
        TableCase{"Japan", esc('R', 8) + kNational, "#$@[¥]^`{|}~", ""},
        TableCase{"Norway", esc('R', 9) + kNational, "#¤ÉÆØÅÜéæøåü", ""},
        TableCase{"DenmarkII", esc('R', 10) + kNational, "#$ÉÆØÅÜéæøåü", ""},
        TableCase{"SpainII", esc('R', 11) + kNational, "#$á¡Ñ¿é`íñóú", ""},
        TableCase{"LatinAmerica", esc('R', 12) + kNational, "#$á¡Ñ¿éüíñóú", ""},
        TableCase{"Korea", esc('R', 13) + kNational, "#$@[₩]^`{|}~", ""},
        TableCase{"Legal", esc('R', 64) + kNational, "#$§°'”¶`©®†™", ""},
        TableCase{"OtherLettersStay", esc('R', 2) + "AZaz09", "AZaz09", ""},
        TableCase{"UnknownSetKeepsTheOneInForce", esc('R', 2) + esc('R', 14) + "[", "Ä", ""},
        TableCase{"SetAppliesInTheItalicTableToo", esc('R', 2) + esc('t', 0) + "\xDB", "Ä",
                  "<219>@0:36i"},
        TableCase{"InitialisingBringsBackUsa", esc('R', 2) + std::string{E, '@'} + "[", "[", ""},
        TableCase{"TheUpperHalfIsNotReplaced", esc('R', 3) + "\x9C\xA3", "£ú", ""}),
    testing::CaseName());

}  // namespace
}  // namespace tarvelin::epson
