/*
 * Checks how bytes from a terminal become PC key pairs, a character code with a scan code, and how
 * many bytes each key uses up. The case tables feed three shared tests: the exact bytes, the bytes
 * with another key behind them, and every shorter prefix. decode answers NeedMore while a sequence
 * could still grow, and decodeUnfinished settles what is left when nothing more comes. Later tests
 * cover input that names no key, sequences added through selectExtraSequences, and the round trip
 * of the code page's glyphs.
 */
#include "host/terminal/key_decoder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "case_names.h"
#include "platform/code_page.h"
#include "platform/pc_keys.h"
#include "platform/utf8.h"

namespace tarvelin::host {
namespace {

using platform::extendedKey;
using platform::KeyPair;
namespace scan = platform::scan;

// One key as the terminal sends it. The bytes are a std::string because a key may be a NUL byte,
// which a C string could not carry.
struct KeyCase {
  const char* name;
  std::string bytes;
  KeyPair key;
};

// Lets a failure name the case; without it GoogleTest would print the struct as raw bytes.
std::ostream& operator<<(std::ostream& out, const KeyCase& c) {
  return out << c.name;
}

class DecodesWholeKey : public testing::TestWithParam<KeyCase> {};

TEST_P(DecodesWholeKey, AsItsPcKeyPair) {
  const KeyCase& c = GetParam();
  EXPECT_EQ(decode(c.bytes), (DecodeResult{DecodeStatus::Key, c.key, c.bytes.size()}));
}

TEST_P(DecodesWholeKey, FollowedByAnotherKeyTakesOnlyItsOwnBytes) {
  const KeyCase& c = GetParam();
  // The consumed count must stay at the key's own length, so that the x is still there to be
  // decoded as the next key.
  EXPECT_EQ(decode(c.bytes + "x"), (DecodeResult{DecodeStatus::Key, c.key, c.bytes.size()}));
}

TEST_P(DecodesWholeKey, ArrivingByteByByteAsksForMoreUntilComplete) {
  const KeyCase& c = GetParam();
  // Stops one byte short of the whole key: for Ins, ESC [ 2 ~, it tries lengths 1, 2 and 3.
  // One-byte keys never enter the loop.
  for (std::size_t length = 1; length < c.bytes.size(); ++length) {
    EXPECT_EQ(decode(c.bytes.substr(0, length)).status, DecodeStatus::NeedMore)
        << "after " << length << " bytes";
  }
}

constexpr KeyPair kEnter{0x0D, scan::kEnter};
constexpr KeyPair kBackspace{0x08, scan::kBackspace};
constexpr KeyPair kTab{0x09, scan::kTab};
constexpr KeyPair kEsc{0x1B, scan::kEsc};

// Carriage return is Enter while line feed is Ctrl-J, and DEL and BS both give Backspace. A letter
// keeps its scan code in either case, 0x2D for x and X, and Ctrl changes only the character code.
// The NUL is built with a length because the literal "\0" would become an empty string.
INSTANTIATE_TEST_SUITE_P(
    TypedCharacters, DecodesWholeKey,
    testing::Values(KeyCase{"LowerX", "x", {'x', 0x2D}}, KeyCase{"UpperX", "X", {'X', 0x2D}},
                    KeyCase{"Digit1", "1", {'1', 0x02}}, KeyCase{"Digit0", "0", {'0', 0x0B}},
                    KeyCase{"Blank", " ", {' ', 0x39}}, KeyCase{"Colon", ":", {':', 0x27}},
                    KeyCase{"Grave", "`", {'`', 0x29}}, KeyCase{"Quote", "\"", {'"', 0x28}},
                    KeyCase{"Enter", "\r", kEnter}, KeyCase{"BackspaceAsDel", "\x7f", kBackspace},
                    KeyCase{"BackspaceAsBs", "\x08", kBackspace}, KeyCase{"Tab", "\t", kTab},
                    KeyCase{"CtrlA", "\x01", {0x01, 0x1E}}, KeyCase{"CtrlE", "\x05", {0x05, 0x12}},
                    KeyCase{"CtrlZ", "\x1a", {0x1A, 0x2C}}, KeyCase{"CtrlC", "\x03", {0x03, 0x2E}},
                    KeyCase{"CtrlJ", "\n", {0x0A, 0x24}},
                    KeyCase{"CtrlTwo", std::string(1, '\0'), extendedKey(0x03)}),
    test_names::CaseName());

// Characters beyond ASCII carry scan code 0. One that the code page lacks still counts as a whole
// key, with status Key and all its bytes consumed (3 for the euro, 4 for the emoji), but its pair
// is kMeaninglessKey.
INSTANTIATE_TEST_SUITE_P(TypedThroughTheCodePage, DecodesWholeKey,
                         testing::Values(KeyCase{"EAcute", "\xc3\xa9", {0x82, 0}},
                                         KeyCase{"Pound", "\xc2\xa3", {0x9C, 0}},
                                         KeyCase{"BoxCorner", "\xe2\x94\x8c", {0xDA, 0}},
                                         KeyCase{"Smiley", "\xe2\x98\xba", {0x01, 0}},
                                         KeyCase{"NoBreakSpace", "\xc2\xa0", {0xFF, 0}},
                                         KeyCase{"EuroIsNotInIt", "\xe2\x82\xac", kMeaninglessKey},
                                         KeyCase{"EmojiIsNotInIt", "\xf0\x9f\x98\x80",
                                                 kMeaninglessKey}),
                         test_names::CaseName());

// Cursor keys come as ESC [ or ESC O depending on the terminal's mode, and both forms must give
// the same pair. A parameter of 5 after the semicolon marks Ctrl, so ESC [ 1 ; 5 D is Ctrl-Left.
// KeypadEnter gives the same pair as the main Enter key.
INSTANTIATE_TEST_SUITE_P(
    XtermAndVt220, DecodesWholeKey,
    testing::Values(
        KeyCase{"Up", "\x1b[A", extendedKey(scan::kUp)},
        KeyCase{"Down", "\x1b[B", extendedKey(scan::kDown)},
        KeyCase{"Right", "\x1b[C", extendedKey(scan::kRight)},
        KeyCase{"Left", "\x1b[D", extendedKey(scan::kLeft)},
        KeyCase{"AppUp", "\x1bOA", extendedKey(scan::kUp)},
        KeyCase{"AppDown", "\x1bOB", extendedKey(scan::kDown)},
        KeyCase{"AppRight", "\x1bOC", extendedKey(scan::kRight)},
        KeyCase{"AppLeft", "\x1bOD", extendedKey(scan::kLeft)},
        KeyCase{"Home", "\x1b[H", extendedKey(scan::kHome)},
        KeyCase{"End", "\x1b[F", extendedKey(scan::kEnd)},
        KeyCase{"AppHome", "\x1bOH", extendedKey(scan::kHome)},
        KeyCase{"AppEnd", "\x1bOF", extendedKey(scan::kEnd)},
        KeyCase{"Ins", "\x1b[2~", extendedKey(scan::kIns)},
        KeyCase{"Del", "\x1b[3~", extendedKey(scan::kDel)},
        KeyCase{"PgUp", "\x1b[5~", extendedKey(scan::kPgUp)},
        KeyCase{"PgDn", "\x1b[6~", extendedKey(scan::kPgDn)},
        KeyCase{"F1", "\x1bOP", extendedKey(0x3B)}, KeyCase{"F2", "\x1bOQ", extendedKey(0x3C)},
        KeyCase{"F3", "\x1bOR", extendedKey(0x3D)}, KeyCase{"F4", "\x1bOS", extendedKey(0x3E)},
        KeyCase{"F5", "\x1b[15~", extendedKey(0x3F)}, KeyCase{"F6", "\x1b[17~", extendedKey(0x40)},
        KeyCase{"F7", "\x1b[18~", extendedKey(0x41)}, KeyCase{"F8", "\x1b[19~", extendedKey(0x42)},
        KeyCase{"F9", "\x1b[20~", extendedKey(0x43)}, KeyCase{"F10", "\x1b[21~", extendedKey(0x44)},
        KeyCase{"F11", "\x1b[23~", extendedKey(0x85)},
        KeyCase{"F12", "\x1b[24~", extendedKey(0x86)},
        KeyCase{"CtrlLeft", "\x1b[1;5D", extendedKey(scan::kCtrlLeft)},
        KeyCase{"CtrlRight", "\x1b[1;5C", extendedKey(scan::kCtrlRight)},
        KeyCase{"CtrlHome", "\x1b[1;5H", extendedKey(scan::kCtrlHome)},
        KeyCase{"CtrlEnd", "\x1b[1;5F", extendedKey(scan::kCtrlEnd)},
        KeyCase{"CtrlPgDn", "\x1b[6;5~", extendedKey(scan::kCtrlPgDn)},
        KeyCase{"CtrlPgUp", "\x1b[5;5~", extendedKey(0x84)},
        KeyCase{"Vt220CtrlHome", "\x1b[1;5~", extendedKey(scan::kCtrlHome)},
        KeyCase{"Vt220CtrlEnd", "\x1b[4;5~", extendedKey(scan::kCtrlEnd)},
        KeyCase{"ShiftTab", "\x1b[Z", extendedKey(0x0F)}, KeyCase{"KeypadEnter", "\x1bOM", kEnter}),
    test_names::CaseName());

// The console's F1 to F5 have a second [ where a control sequence could already end, so the
// decoder has to read one byte further or the letter would arrive as typed. Rxvt marks Ctrl with a
// closing ^ in place of ~, or with a lower-case letter after ESC O.
INSTANTIATE_TEST_SUITE_P(
    LinuxConsoleAndRxvt, DecodesWholeKey,
    testing::Values(KeyCase{"ConsoleHome", "\x1b[1~", extendedKey(scan::kHome)},
                    KeyCase{"ConsoleEnd", "\x1b[4~", extendedKey(scan::kEnd)},
                    KeyCase{"ConsoleF1", "\x1b[[A", extendedKey(0x3B)},
                    KeyCase{"ConsoleF2", "\x1b[[B", extendedKey(0x3C)},
                    KeyCase{"ConsoleF3", "\x1b[[C", extendedKey(0x3D)},
                    KeyCase{"ConsoleF4", "\x1b[[D", extendedKey(0x3E)},
                    KeyCase{"ConsoleF5", "\x1b[[E", extendedKey(0x3F)},
                    KeyCase{"RxvtHome", "\x1b[7~", extendedKey(scan::kHome)},
                    KeyCase{"RxvtEnd", "\x1b[8~", extendedKey(scan::kEnd)},
                    KeyCase{"RxvtF1", "\x1b[11~", extendedKey(0x3B)},
                    KeyCase{"RxvtF4", "\x1b[14~", extendedKey(0x3E)},
                    KeyCase{"RxvtCtrlLeft", "\x1bOd", extendedKey(scan::kCtrlLeft)},
                    KeyCase{"RxvtCtrlRight", "\x1bOc", extendedKey(scan::kCtrlRight)},
                    KeyCase{"RxvtCtrlHome", "\x1b[7^", extendedKey(scan::kCtrlHome)},
                    KeyCase{"RxvtCtrlEnd", "\x1b[8^", extendedKey(scan::kCtrlEnd)},
                    KeyCase{"RxvtCtrlPgDn", "\x1b[6^", extendedKey(scan::kCtrlPgDn)}),
    test_names::CaseName());

// Catches a row that cannot be reached, for example because a shorter row matches first: the key
// or the consumed size would then differ. The bytes are printed through PrintToString so that ESC
// shows up readably in a failure.
TEST(KeyDecoder, EveryRowOfTheTableDecodesToItself) {
  for (const KeySequence& row : kEscapeSequences) {
    EXPECT_EQ(decode(row.bytes), (DecodeResult{DecodeStatus::Key, row.key, row.bytes.size()}))
        << testing::PrintToString(std::string(row.bytes));
  }
}

TEST(KeyDecoder, NothingYetAsksForMore) {
  EXPECT_EQ(decode("").status, DecodeStatus::NeedMore);
}

TEST(KeyDecoder, LoneEscWaitsForMoreAndIsTheEscKeyWhenNoneComes) {
  // A single ESC may be the Esc key or the start of a sequence, and the bytes alone cannot tell.
  // The caller has to decide that no more will come and then ask decodeUnfinished.
  EXPECT_EQ(decode("\x1b").status, DecodeStatus::NeedMore);
  EXPECT_EQ(decodeUnfinished("\x1b"), (DecodeResult{DecodeStatus::Key, kEsc, 1}));
}

TEST(KeyDecoder, EscBeforeAnOrdinaryKeyIsTheEscKeyAlone) {
  // Only the ESC is consumed, so the x comes out of the next decode as a key of its own. In the
  // second case the remaining ESC [ A is still a complete Up.
  EXPECT_EQ(decode("\x1bx"), (DecodeResult{DecodeStatus::Key, kEsc, 1}));
  EXPECT_EQ(decode("\x1b\x1b[A"), (DecodeResult{DecodeStatus::Key, kEsc, 1}));
}

TEST(KeyDecoder, UnfinishedSequenceThatNeverCompletesIsOneMeaninglessKey) {
  // All the bytes go at once, 4 here and 2 of the euro sign's 3 below. If only the ESC were
  // dropped, the rest would turn up as typed characters.
  EXPECT_EQ(decodeUnfinished("\x1b[1;"), (DecodeResult{DecodeStatus::Unknown, kMeaninglessKey, 4}));
  EXPECT_EQ(decodeUnfinished("\xe2\x82"),
            (DecodeResult{DecodeStatus::Unknown, kMeaninglessKey, 2}));
}

// Input that names no key. The consumed count is given separately because it can be smaller than
// the number of bytes.
struct UnknownCase {
  const char* name;
  std::string bytes;
  std::size_t consumed;
};

std::ostream& operator<<(std::ostream& out, const UnknownCase& c) {
  return out << c.name;
}

class SkipsUnknownInput : public testing::TestWithParam<UnknownCase> {};

TEST_P(SkipsUnknownInput, WholeSoNoneOfItArrivesAsTypedCharacters) {
  const UnknownCase& c = GetParam();
  // The added a shows where skipping stops: it must be left over for the next decode.
  EXPECT_EQ(decode(c.bytes + "a"),
            (DecodeResult{DecodeStatus::Unknown, kMeaninglessKey, c.consumed}));
}

// A well-formed but unknown sequence is skipped through its final byte, so ESC [ 1 5 ; 2 ~ takes
// 7. In the broken one, 0x01 cannot belong to a control sequence, so skipping stops after 3 bytes
// and leaves it. Malformed UTF-8 loses one byte at a time: after the 0xC0 of the overlong slash,
// 0xAF is decoded afresh as a stray continuation byte.
INSTANTIATE_TEST_SUITE_P(Sequences, SkipsUnknownInput,
                         testing::Values(UnknownCase{"ShiftF5", "\x1b[15;2~", 7},
                                         UnknownCase{"AltUp", "\x1b[1;3A", 6},
                                         UnknownCase{"F13", "\x1b[25~", 5},
                                         UnknownCase{"Ss3Unknown", "\x1bOz", 3},
                                         UnknownCase{"ConsoleBracketOther", "\x1b[[Z", 3},
                                         UnknownCase{"BrokenControlSequence", "\x1b[1\x01", 3},
                                         UnknownCase{"StrayContinuationByte", "\x80", 1},
                                         UnknownCase{"OverlongSlash", "\xc0\xaf", 1},
                                         UnknownCase{"Surrogate", "\xed\xa0\x80", 1},
                                         UnknownCase{"BeyondUnicode", "\xf5\x80\x80\x80", 1}),
                         test_names::CaseName());

TEST(KeyDecoder, UnknownControlSequenceStillArrivingAsksForMore) {
  // Neither has its final byte yet, so it is too early to call it unknown; decodeUnfinished is
  // there for the case where that byte never comes.
  EXPECT_EQ(decode("\x1b[15;2").status, DecodeStatus::NeedMore);
  EXPECT_EQ(decode("\x1bO").status, DecodeStatus::NeedMore);
}

TEST(KeyDecoder, ExtraSequencesFromTheTerminalDescriptionAreDecoded) {
  const std::vector<KeySequence> extra{{"\x1b[200q", extendedKey(scan::kF1)}};
  EXPECT_EQ(decode("\x1b[200q", extra),
            (DecodeResult{DecodeStatus::Key, extendedKey(scan::kF1), 6}));
  // A prefix of an extra sequence has to wait like a prefix of a table row.
  EXPECT_EQ(decode("\x1b[200", extra).status, DecodeStatus::NeedMore);
}

// No chosen sequence may equal, begin or continue a table row or one chosen earlier, since the
// bytes alone could not then tell which key was meant. Candidates are taken in order, so the first
// of two that collide wins: ESC [ 3 0 0 z stays and the longer one after it goes.
TEST(KeyDecoder, ExtraSequencesThatCollideWithTheTableOrEachOtherAreLeftOut) {
  const std::vector<KeySequence> candidates{
      {"\x1b[A", extendedKey(scan::kDown)},     // the table already has it, as Up
      {"\x1b[2", extendedKey(scan::kF1)},       // begins the table's Ins
      {"\x1b[1~5", extendedKey(scan::kF1)},     // continues the table's Home
      {"\x1b[300z", extendedKey(scan::kF11)},   // new
      {"\x1b[300z1", extendedKey(scan::kF12)},  // continues the new one
      {"k", extendedKey(scan::kUp)},            // no escape sequence
      {"\x1bOx", extendedKey(scan::kF12)},      // new
  };
  const std::vector<KeySequence> chosen = selectExtraSequences(candidates);
  ASSERT_EQ(chosen.size(), 2u);
  EXPECT_EQ(chosen[0].bytes, "\x1b[300z");
  EXPECT_EQ(chosen[1].bytes, "\x1bOx");
}

// Each code's glyph, typed as the terminal sends it, comes back as that code: the glyph table
// and the typed-character path agree in both directions.
TEST(KeyDecoder, EveryGlyphTypedAsUtf8GivesBackItsCode) {
  // Code 0 is left out; a NUL byte decodes as an extended key, as the CtrlTwo case shows.
  for (int code = 1; code < 256; ++code) {
    // Four bytes hold the longest UTF-8 character. No terminator is added, so the view below needs
    // the explicit length.
    char bytes[4];
    const std::size_t length = platform::encodeUtf8(platform::kCp437[code], bytes);
    const DecodeResult result = decode(std::string_view(bytes, length));
    // This alone would not catch a glyph missing from the lookup, since kMeaninglessKey also comes
    // with status Key; the comparison of the pairs below does.
    ASSERT_EQ(result.status, DecodeStatus::Key) << code;
    EXPECT_EQ(result.consumed, length) << code;
    // The space's pair is pinned by the Blank case instead.
    if (code == 0x20) continue;
    // These codes are typed as glyphs, not control bytes, so they have no scan code: the smiley
    // gives {0x01, 0}, whereas the byte 0x01 is Ctrl-A with 0x1E.
    if (code < 0x20 || code >= 0x7F) {
      EXPECT_EQ(result.key, (KeyPair{static_cast<std::uint8_t>(code), 0})) << code;
    } else {
      // Printable ASCII has keys of its own and so keeps their scan codes, such as 0x2D for x.
      EXPECT_EQ(result.key, platform::keyPairFor(static_cast<std::uint8_t>(code))) << code;
    }
  }
}

}  // namespace
}  // namespace tarvelin::host
