/*
 * Checks the decoder that turns UTF-8 into code-page bytes, and the test that tells from a file's
 * first bytes whether it is UTF-8 at all. Each decoding row runs through a fresh decoder in one
 * call, then again cut into pieces, and must give the same bytes both ways. The sampling rows are
 * independent of the decoder: they pair some leading bytes, and whether these are the entire file,
 * with the expected verdict.
 */
#include "host/disk/text_encoding.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace tarvelin::hosttest {
namespace {

using host::CodePageDecoder;
using host::isUtf8Text;

std::string decodedWhole(std::string_view text) {
  CodePageDecoder decoder;
  std::vector<std::uint8_t> out;
  decoder.decode(bytesOf(text), true, out);
  return {out.begin(), out.end()};
}

// The same text handed over in pieces that end at each of `cuts`.
std::string decodedInPieces(std::string_view text, const std::vector<std::size_t>& cuts) {
  CodePageDecoder decoder;
  std::vector<std::uint8_t> out;
  std::size_t from = 0;
  for (const std::size_t cut : cuts) {
    // The cuts must ascend and stay within the text: `cut - from` is unsigned and would wrap for a
    // smaller cut. The false says that more may follow, so an unfinished character has to wait.
    decoder.decode(bytesOf(text.substr(from, cut - from)), false, out);
    from = cut;
  }
  // Needed even when the last cut is the text's end and this piece is empty: only here does the
  // decoder learn that nothing follows, so the E2 94 left over from "end\xE2\x94" becomes '?'.
  decoder.decode(bytesOf(text.substr(from)), true, out);
  return {out.begin(), out.end()};
}

struct DecodeCase {
  // Becomes part of the test's name, so it must be unique in its suite and hold only letters,
  // digits or underscores.
  std::string label;
  std::string utf8;
  std::string codePage;
};

// Lets GoogleTest name a failing row by its label rather than dump the raw bytes of the struct.
std::ostream& operator<<(std::ostream& out, const DecodeCase& c) {
  return out << c.label;
}

class CodePageDecoderTest : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(CodePageDecoderTest, GivesTheCodePageBytes) {
  EXPECT_EQ(decodedWhole(GetParam().utf8), GetParam().codePage);
}

// However the reads cut the text, a character cut between two of them is read whole.
TEST_P(CodePageDecoderTest, GivesTheSameBytesWhereverThePiecesEnd) {
  const DecodeCase& c = GetParam();
  // Both ends are included, so the first or the last piece is empty once for each row.
  for (std::size_t cut = 0; cut <= c.utf8.size(); ++cut) {
    EXPECT_EQ(decodedInPieces(c.utf8, {cut}), c.codePage) << "cut at " << cut;
  }
  std::vector<std::size_t> everyByte;
  // Stops before the full size, as the closing call delivers the last byte: four bytes give cuts
  // 1, 2 and 3, hence four pieces.
  for (std::size_t cut = 1; cut < c.utf8.size(); ++cut) everyByte.push_back(cut);
  EXPECT_EQ(decodedInPieces(c.utf8, everyByte), c.codePage) << "a byte a piece";
}

INSTANTIATE_TEST_SUITE_P(
    Texts, CodePageDecoderTest,
    ::testing::Values(
        DecodeCase{"AsciiAndControlsAsTheyAre", "10 A\r\n\t\x1A\x01\x7F", "10 A\r\n\t\x1A\x01\x7F"},
        DecodeCase{"AccentedLetters", "caf\u00E9 \u00C9t\u00E9 \u00FC\u00DF\u00F1",
                   "caf\x82 \x90t\x82 \x81\xE1\xA4"},
        DecodeCase{"BoxDrawings", "\u250C\u2500\u2510\u2502\u2514\u2518\u2554\u2550\u2557",
                   "\xDA\xC4\xBF\xB3\xC0\xD9\xC9\xCD\xBB"},
        DecodeCase{"SignsAndGreekOfTheUpperHalf", "\u00BD \u00B0 \u03C0 \u2248 \u00A0 \u2591",
                   "\xAB \xF8 \xE3 \xF7 \xFF \xB0"},
        // The arrows, the note and the pilcrow are shown at control positions: read as those,
        // → would be the end byte 1Ah and ♪ a CR.
        DecodeCase{"CharactersAtControlPositions", "\u2192\u2190\u266A\u00B6\u00A7\u263A\u2302",
                   "???????"},
        DecodeCase{"CharactersTheCodePageLacks", "\u20AC \u65E5\u672C \U0001F600 \u0080 \uFEFF",
                   "? ?? ? ? ?"},
        DecodeCase{"TheByteOrderMarkDropped", "\uFEFF10 A\r\n", "10 A\r\n"},
        DecodeCase{"OnlyTheFirstByteOrderMark", "\uFEFF\uFEFFA", "?A"},
        DecodeCase{"AByteOrderMarkAfterText", "10 \uFEFF", "10 ?"},
        DecodeCase{"AByteOrderMarkBeforeACharacter", "\uFEFF\u00E9", "\x82"},
        // Each start that stops before its character ends is one '?', and the byte that stopped
        // it is read afresh.
        DecodeCase{"AStartStoppedByAnAsciiByte",
                   "\xC3(\xE2\x82"
                   "A\xF0\x9F\x98!",
                   "?(?A?!"},
        DecodeCase{"AStartStoppedByAnotherStart", "\xE2\x82\xC3\xA9", "?\x82"},
        DecodeCase{"LoneContinuationBytes",
                   "\x80\xBF"
                   "a\x82\x82",
                   "??a??"},
        DecodeCase{"BytesUtf8NeverHolds", "\xC0\xAF\xF5\x80\xFF", "?????"},
        DecodeCase{"SurrogatesAndOverlongForms", "\xED\xA0\x80\xE0\x80\xAF", "????"},
        DecodeCase{"AStartCutByTheEnd", "end\xE2\x94", "end?"}),
    [](const auto& test) { return test.param.label; });

struct SampleCase {
  std::string label;
  std::string head;
  // False when the file goes on after `head`; a character cut off at the end then does not count
  // against UTF-8.
  bool wholeFile;
  bool utf8;
};

std::ostream& operator<<(std::ostream& out, const SampleCase& c) {
  return out << c.label;
}

class Utf8SampleTest : public ::testing::TestWithParam<SampleCase> {};

TEST_P(Utf8SampleTest, DecidesFromTheFirstBytes) {
  const SampleCase& c = GetParam();
  EXPECT_EQ(isUtf8Text(bytesOf(c.head), c.wholeFile), c.utf8);
}

INSTANTIATE_TEST_SUITE_P(
    Samples, Utf8SampleTest,
    ::testing::Values(SampleCase{"OneAccentedLetter", "10 PRINT \"caf\u00E9\"\r\n", true, true},
                      SampleCase{"OnlyAscii", "10 PRINT \"cafe\"\r\n", true, false},
                      SampleCase{"Empty", "", true, false},
                      SampleCase{"AByteOrderMarkBeforeAscii", "\uFEFF10 A\n", true, true},
                      SampleCase{"AByteOrderMarkBeforeInvalidBytes", "\uFEFF\x82\xC4", true, true},
                      SampleCase{"CodePageBoxDrawings", "\xC9\xCD\xCD\xBB\r\n\xBA  \xBA\r\n", true,
                                 false},
                      SampleCase{"CodePageAccentedLetter", "caf\x82\r\n", true, false},
                      SampleCase{"Utf8ThenOneInvalidByte", "\u00E9\u00E9\u00E9 \xFF", true, false},
                      SampleCase{"CharacterTheCodePageLacks", "\u20AC 10\r\n", true, true},
                      SampleCase{"SampleEndsInsideACharacter", "\u00E9 ab\xE2\x94", false, true},
                      SampleCase{"FileEndsInsideACharacter", "\u00E9 ab\xE2\x94", true, false},
                      SampleCase{"OnlyACutCharacter", "ab\xE2\x94", false, false}),
    [](const auto& test) { return test.param.label; });

}  // namespace
}  // namespace tarvelin::hosttest
