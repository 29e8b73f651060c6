#include "platform/code_page.h"

#include <gtest/gtest.h>
#include <locale.h>
#include <wctype.h>

namespace tarvelin::platform {
namespace {

TEST(Cp437Test, EveryCodeComesBackFromItsGlyph) {
  for (int code = 1; code < 256; ++code) {
    EXPECT_EQ(cp437FromUnicode(kCp437[code]), std::optional<std::uint8_t>(code)) << code;
  }
}

TEST(Cp437Test, TheBlankIs20hAndTheEmptyCellShowsABlank) {
  EXPECT_EQ(kCp437[0x00], U' ');
  EXPECT_EQ(cp437FromUnicode(U' '), std::optional<std::uint8_t>(0x20));
}

TEST(Cp437Test, GlyphsOutsideTheCodePageHaveNoCode) {
  for (char32_t glyph : {U'\0', U'\u20AC', U'\u0150', U'\uFFFD', U'\u00C0', U'\U0001F600'}) {
    EXPECT_EQ(cp437FromUnicode(glyph), std::nullopt) << static_cast<unsigned>(glyph);
  }
}

struct Anchor {
  std::uint8_t code;
  char32_t glyph;
};

// Well-known cells of the PC code page, one from each of its regions.
TEST(Cp437Test, TheTableHoldsTheCodePage) {
  constexpr Anchor kAnchors[] = {
      {0x01, U'\u263A'}, {0x0F, U'\u263C'}, {0x1F, U'\u25BC'}, {0x41, U'A'},
      {0x7F, U'\u2302'}, {0x80, U'\u00C7'}, {0x82, U'\u00E9'}, {0x9B, U'\u00A2'},
      {0xB0, U'\u2591'}, {0xB3, U'\u2502'}, {0xC4, U'\u2500'}, {0xC9, U'\u2554'},
      {0xDB, U'\u2588'}, {0xE1, U'\u00DF'}, {0xE3, U'\u03C0'}, {0xFF, U'\u00A0'},
  };
  for (const Anchor& anchor : kAnchors) {
    EXPECT_EQ(kCp437[anchor.code], anchor.glyph) << static_cast<int>(anchor.code);
  }
  static_assert(cp437FromUnicode(U'\u2554') == 0xC9);
}

// The host's own idea of letter case decides which codes must pair up: every letter whose
// capital the code page also holds, and no other code.
TEST(Cp437Test, LetterPairsAreExactlyTheCodePageLettersWithBothCases) {
  const locale_t utf8 = ::newlocale(LC_CTYPE_MASK, "C.UTF-8", locale_t{});
  if (utf8 == locale_t{}) GTEST_SKIP() << "no C.UTF-8 locale";
  for (int code = 0x20; code < 256; ++code) {
    const char32_t glyph = kCp437[code];
    const auto capital = static_cast<char32_t>(::towupper_l(static_cast<wint_t>(glyph), utf8));
    const std::optional<std::uint8_t> capitalCode = cp437FromUnicode(capital);
    const int expected = capital != glyph && capitalCode ? *capitalCode : code;
    EXPECT_EQ(cp437Capital(static_cast<std::uint8_t>(code)), expected) << std::hex << code;
  }
  ::freelocale(utf8);
}

}  // namespace
}  // namespace tarvelin::platform
