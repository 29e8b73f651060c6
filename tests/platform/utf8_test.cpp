/*
 * Checks encodeUtf8 and decodeUtf8 at the limits of each encoded length, then checks what
 * decodeUtf8 reports for bytes that give no character. The first table is run both ways, from code
 * point to bytes and from the same bytes back. The second runs the decoder alone and separates
 * sequences that are wrong from those that are only cut short.
 */
#include "platform/utf8.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <string_view>

#include "case_names.h"

namespace tarvelin::platform {
namespace {

struct SpellingCase {
  const char* why;
  char32_t codePoint;
  // Made from a plain literal, so it ends at the first zero byte; a case for code point 0 would
  // need an explicit length.
  std::string_view spelling;
  friend std::ostream& operator<<(std::ostream& out, const SpellingCase& c) { return out << c.why; }
};

class Utf8SpellingTest : public ::testing::TestWithParam<SpellingCase> {};

TEST_P(Utf8SpellingTest, EncodesAndDecodesTheOneSpelling) {
  const SpellingCase& c = GetParam();
  char bytes[kLongestUtf8];
  const std::size_t length = encodeUtf8(c.codePoint, bytes);
  // Only the first `length` bytes are compared, as the rest of the buffer is never set.
  EXPECT_EQ(std::string_view(bytes, length), c.spelling);
  const Utf8Char decoded = decodeUtf8(c.spelling);
  EXPECT_EQ(decoded.status, Utf8Status::Complete);
  EXPECT_EQ(decoded.codePoint, c.codePoint);
  EXPECT_EQ(decoded.length, c.spelling.size());
}

// Neighbouring cases sit on both sides of a length change: 0x7FF fills the eleven free bits of two
// bytes, so 0x800 needs a third. The box drawing case splits 0x2554 into 0010, 010101 and 010100,
// which gives E2 95 94.
INSTANTIATE_TEST_SUITE_P(
    Lengths, Utf8SpellingTest,
    ::testing::Values(SpellingCase{"ascii", U'A', "A"},
                      SpellingCase{"last of one byte", 0x7F, "\x7F"},
                      SpellingCase{"first of two bytes", 0x80, "\xC2\x80"},
                      SpellingCase{"no-break space", 0xA0, "\xC2\xA0"},
                      SpellingCase{"last of two bytes", 0x7FF, "\xDF\xBF"},
                      SpellingCase{"first of three bytes", 0x800, "\xE0\xA0\x80"},
                      SpellingCase{"box drawing", 0x2554, "\xE2\x95\x94"},
                      SpellingCase{"last of three bytes", 0xFFFF, "\xEF\xBF\xBF"},
                      SpellingCase{"first of four bytes", 0x10000, "\xF0\x90\x80\x80"},
                      SpellingCase{"last code point", 0x10FFFF, "\xF4\x8F\xBF\xBF"}),
    test_names::FieldName(&SpellingCase::why));

struct RefusalCase {
  const char* why;
  std::string_view bytes;
  Utf8Status status;
  friend std::ostream& operator<<(std::ostream& out, const RefusalCase& c) { return out << c.why; }
};

class Utf8RefusalTest : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(Utf8RefusalTest, GivesNoCharacter) {
  EXPECT_EQ(decodeUtf8(GetParam().bytes).status, GetParam().status);
}

// C0 80 would spell 0 in two bytes, ED A0 80 would give D800 and F4 90 80 80 would give 110000. E2
// 95 is the start of a good three-byte spelling, so it counts as incomplete, but in E2 41 94 the
// second byte already rules a character out.
INSTANTIATE_TEST_SUITE_P(
    Spellings, Utf8RefusalTest,
    ::testing::Values(RefusalCase{"overlong two bytes", "\xC0\x80", Utf8Status::Invalid},
                      RefusalCase{"overlong three bytes", "\xE0\x80\x80", Utf8Status::Invalid},
                      RefusalCase{"surrogate", "\xED\xA0\x80", Utf8Status::Invalid},
                      RefusalCase{"above the last code point", "\xF4\x90\x80\x80",
                                  Utf8Status::Invalid},
                      RefusalCase{"a continuation byte first", "\x80", Utf8Status::Invalid},
                      RefusalCase{"a broken continuation", "\xE2\x41\x94", Utf8Status::Invalid},
                      RefusalCase{"three bytes, two arrived", "\xE2\x95", Utf8Status::Incomplete},
                      RefusalCase{"four bytes, one arrived", "\xF0", Utf8Status::Incomplete}),
    test_names::FieldName(&RefusalCase::why));

}  // namespace
}  // namespace tarvelin::platform
