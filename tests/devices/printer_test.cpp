/*
 * Checks which bytes a print sends to LPT1, where it leaves the column and which error code it
 * raises. Tests built on PrinterFixture select the printer as target, hand over a text with its
 * item end, then compare the bytes gathered in vm and the column kept in the device table, which
 * carries over from one print to the next. Devices must be initialised before a width is set, and
 * a refusal is armed before the print it should hit. Later tests put a logging printer in between
 * to see how bytes are grouped into calls, and the last ones check the one-byte texts of
 * makeCharText.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "case_names.h"
#include "device_machine.h"
#include "devices/printer.h"

namespace tarvelin::devtest {
namespace {

std::string repeat(std::size_t n, char c) {
  return std::string(n, c);
}

// "abcd...", `n` letters that start again after z, so that a byte out of place shows.
std::string letters(std::size_t n) {
  std::string text;
  for (std::size_t i = 0; i < n; ++i) text += static_cast<char>('a' + i % 26);
  return text;
}

// Holds the machine and the helpers but is no gtest class itself, so it can be mixed in beside
// either Test or TestWithParam without bringing in a second Test base. gtest builds a new fixture
// object for each test, so widths, columns and armed failures do not leak from one test to
// another.
class PrinterFixture : protected DeviceMachine {
 protected:
  // Runs before any test body, so a test that needs a different machine at initialisation time
  // cannot use this fixture; PrinterWithoutPort builds its own DeviceMachine for that reason.
  PrinterFixture() { devices.initDevices(); }

  // Makes a complete print of one item. The column is not reset by starting a new print, so two
  // calls in a row continue on the same printer line unless the first one ended it.
  void print(std::string_view text, ItemEnd end) {
    // Has to come first: it makes the printer the current target, and printText names no target of
    // its own.
    printer.beginPrinterPrint();
    printing.printText(bytesOf(text), end);
  }
  std::uint8_t column() const { return devices.device(DeviceId::LPT1).column; }
  // What reached the printer since the last call.
  std::string takePrinted() {
    // The copy is taken before the clear, which would otherwise lose the bytes. The column lives
    // in the device table and stays as it was, so a test can drop its lead-in text and still print
    // from the column it reached.
    std::string bytes = vm.printed();
    vm.clearPrinted();
    return bytes;
  }
};

class PrinterTest : public ::testing::Test, protected PrinterFixture {};

// Follows a listing through seven prints that share one column. The 132 b's show the double line
// end: the last b brings the column to 132, which sends CR LF at the width, and the item's own
// line end then sends another. The 200 e's split into 132 and 68 and get no line end in front,
// because they start at column 0. The mode byte and the form feed take no column, so each step
// ends at 0.
TEST_F(PrinterTest, WorkedListingAtWidth132) {
  devices.setDeviceWidth("lpt1:", 132);
  struct Step {
    std::string text;
    ItemEnd end;
    std::string sent;
  };
  const std::vector<Step> steps = {
      {"\x0F", ItemEnd::Stay, "\x0F"},
      {repeat(131, 'a'), ItemEnd::LineEnd, repeat(131, 'a') + "\r\n"},
      {repeat(132, 'b'), ItemEnd::LineEnd, repeat(132, 'b') + "\r\n\r\n"},
      {repeat(130, 'c'), ItemEnd::LineEnd, repeat(130, 'c') + "\r\n"},
      {repeat(125, 'd'), ItemEnd::LineEnd, repeat(125, 'd') + "\r\n"},
      {repeat(200, 'e'), ItemEnd::LineEnd, repeat(132, 'e') + "\r\n" + repeat(68, 'e') + "\r\n"},
      {"\x0C", ItemEnd::Stay, "\x0C"},
  };
  for (std::size_t i = 0; i < steps.size(); ++i) {
    SCOPED_TRACE("step " + std::to_string(i + 1));
    print(steps[i].text, steps[i].end);
    EXPECT_EQ(takePrinted(), steps[i].sent);
    EXPECT_EQ(column(), 0);
  }
}

TEST_F(PrinterTest, ByteCharTextsGoThroughThePrintLikeAnyText) {
  printer.beginPrinterPrint();
  printing.printText(printer.makeCharText(15), ItemEnd::Stay);
  printing.printText(printer.makeCharText(0), ItemEnd::Stay);
  // The length is given because a string built from the bare literal would stop at the zero byte
  // and miss the second text.
  EXPECT_EQ(vm.printed(), std::string("\x0F\0", 2));
  EXPECT_EQ(column(), 0);
}

// One text length printed from column 100 at width 132, with the bytes expected for that text
// alone.
struct FitCase {
  std::size_t length;
  std::string sent;
  std::uint8_t columnAfter;
  friend std::ostream& operator<<(std::ostream& out, const FitCase& c) {
    return out << c.length << " bytes";
  }
};

class PrinterFitting : public ::testing::TestWithParam<FitCase>, protected PrinterFixture {};

TEST_P(PrinterFitting, TextAtColumn100OfWidth132) {
  const FitCase& c = GetParam();
  devices.setDeviceWidth("lpt1:", 132);
  print(repeat(100, 'p'), ItemEnd::Stay);
  // An assertion that ends the test, since the expected bytes below mean nothing from another
  // starting column.
  ASSERT_EQ(column(), 100);
  takePrinted();
  print(repeat(c.length, 't'), ItemEnd::Stay);
  EXPECT_EQ(takePrinted(), c.sent);
  EXPECT_EQ(column(), c.columnAfter);
}

// A text that would pass the width gets a line end in front: 100 + 33 = 133 is over 132, so CR LF
// comes first and the column ends at 33. With 32 bytes the sum is exactly 132, so the text stays
// on the line and the CR LF follows its last byte. With 31 the line stays open at 131, and an
// empty text sends nothing.
INSTANTIATE_TEST_SUITE_P(Lengths, PrinterFitting,
                         ::testing::Values(FitCase{40, "\r\n" + repeat(40, 't'), 40},
                                           FitCase{33, "\r\n" + repeat(33, 't'), 33},
                                           FitCase{32, repeat(32, 't') + "\r\n", 0},
                                           FitCase{31, repeat(31, 't'), 131}, FitCase{0, "", 100}),
                         [](const ::testing::TestParamInfo<FitCase>& test) {
                           return test_names::numbered("Length", test.param.length);
                         });

struct StatusCase {
  std::uint8_t status;
  ErrorCode code;
  friend std::ostream& operator<<(std::ostream& out, const StatusCase& c) {
    // The braces turn the status into an int; a std::uint8_t would be streamed as a character.
    return out << "status " << std::hex << int{c.status};
  }
};

class PrinterStatus : public ::testing::TestWithParam<StatusCase>, protected PrinterFixture {};

TEST_P(PrinterStatus, MapsTheStatusToAnError) {
  const StatusCase& c = GetParam();
  vm.failPrinterAfter(0, c.status);
  EXPECT_EQ(raisedBy([&] { print("AB", ItemEnd::Stay); }), c.code);
  // A byte that raised is not counted, and the print stops at it.
  EXPECT_EQ(column(), c.code == 0 ? 2 : 0);
  // The count is per byte, not per run: two accepted letters give 2, and a refusal of the first
  // letter gives 1 because B is not tried.
  EXPECT_EQ(vm.printCalls(), c.code == 0 ? 2u : 1u);
}

// The rows fix which bits win when several are set. Bits 20h and 08h together give 27, whatever
// else is set; 08h without 20h gives 25, even with 01h (09h); 01h without 08h gives 24, even with
// 20h (21h). The rows with neither 08h nor 01h, such as 20h alone or 90h, raise nothing.
INSTANTIATE_TEST_SUITE_P(Statuses, PrinterStatus,
                         ::testing::Values(StatusCase{0x29, 27}, StatusCase{0x28, 27},
                                           StatusCase{0xFF, 27}, StatusCase{0x08, 25},
                                           StatusCase{0x09, 25}, StatusCase{0x98, 25},
                                           StatusCase{0x01, 24}, StatusCase{0x21, 24},
                                           StatusCase{0x20, 0}, StatusCase{0x10, 0},
                                           StatusCase{0x90, 0}, StatusCase{0x40, 0},
                                           StatusCase{0x00, 0}),
                         [](const ::testing::TestParamInfo<StatusCase>& test) {
                           return test_names::hex("Status", test.param.status);
                         });

struct FailureCase {
  std::string_view why;
  std::uint8_t width;
  std::string text;
  ItemEnd end;
  // Counts the bytes taken before the refusal, including control bytes and the CRs and LFs the
  // printer output adds, so it is also the zero-based place of the refused byte in the stream.
  std::size_t accepted;
  std::uint8_t status;
  ErrorCode code;
  std::string sent;
  std::uint8_t columnAfter;
  friend std::ostream& operator<<(std::ostream& out, const FailureCase& c) { return out << c.why; }
};

class PrinterFailure : public ::testing::TestWithParam<FailureCase>, protected PrinterFixture {};

// After a refusal the column must match the printable bytes that were accepted on the current
// line, since the next print is fitted against it.
TEST_P(PrinterFailure, StopsAtOnceAndKeepsTheAcceptedCount) {
  const FailureCase& c = GetParam();
  devices.setDeviceWidth("lpt1:", c.width);
  vm.failPrinterAfter(c.accepted, c.status);
  EXPECT_EQ(raisedBy([&] { print(c.text, c.end); }), c.code);
  EXPECT_EQ(vm.printed(), c.sent);
  EXPECT_EQ(column(), c.columnAfter);
}

// The column returns to 0 only once the LF is accepted, so a refusal between CR and LF leaves it
// where the text ended: "AB\r" keeps 2. In the second printed line, 17 accepted bytes are ten
// letters, CR LF and five more letters, which leaves column 5. After control bytes, 46 accepted
// bytes are 40 letters, three control bytes and three letters, so the column is 43.
INSTANTIATE_TEST_SUITE_P(
    Failures, PrinterFailure,
    ::testing::Values(
        FailureCase{"in the middle of a text", 132, "ABCDEFGHIJ", ItemEnd::LineEnd, 4, 0x08, 25,
                    "ABCD", 4},
        FailureCase{"on the line end", 132, "ABCD", ItemEnd::LineEnd, 4, 0x01, 24, "ABCD", 4},
        FailureCase{"on the LF after a CR", 132, "AB\rCD", ItemEnd::Stay, 3, 0x01, 24, "AB\r", 2},
        FailureCase{"on the LF of the line end", 132, "ABC", ItemEnd::LineEnd, 4, 0x29, 27, "ABC\r",
                    3},
        FailureCase{"on the line end at the width", 4, "ABCDEF", ItemEnd::Stay, 4, 0x08, 25, "ABCD",
                    4},
        FailureCase{"on the fitting line end", 10, "ABCDEFGH", ItemEnd::Stay, 0, 0x01, 24, "", 0},
        FailureCase{"on a CR inside a text", 132, "abcdefghijk\rlmn", ItemEnd::Stay, 11, 0x08, 25,
                    "abcdefghijk", 11},
        FailureCase{"on the LF of the line end at the width", 10, letters(30), ItemEnd::Stay, 11,
                    0x28, 27, "abcdefghij\r", 10},
        FailureCase{"in the second printed line", 10, letters(30), ItemEnd::Stay, 17, 0x08, 25,
                    "abcdefghij\r\nklmno", 5},
        FailureCase{"after control bytes", 132, letters(40) + "\x09\x1b\x0f" + letters(8),
                    ItemEnd::LineEnd, 46, 0x08, 25, letters(40) + "\x09\x1b\x0f" + "abc", 43},
        FailureCase{"on the LF of an empty line", 132, "", ItemEnd::LineEnd, 1, 0x29, 27, "\r", 0}),
    test_names::FieldName(&FailureCase::why));

// Texts whose bytes meet the width, CRs and control bytes in every order, printed after
// `before` went out with no width limit to put the column somewhere.
struct LineCase {
  std::string_view why;
  std::uint8_t width;
  std::string before;
  std::string text;
  ItemEnd end;
  std::string sent;
  std::uint8_t columnAfter;
  friend std::ostream& operator<<(std::ostream& out, const LineCase& c) { return out << c.why; }
};

class PrinterLines : public ::testing::TestWithParam<LineCase>, protected PrinterFixture {};

TEST_P(PrinterLines, SendTheBytesAndLineEndsInOrder) {
  const LineCase& c = GetParam();
  // With no limit the lead-in reaches its column without line ends of its own. The real width is
  // set afterwards and leaves the column alone, which is how a column beyond the width comes
  // about.
  devices.setDeviceWidth("lpt1:", kUnlimitedWidth);
  print(c.before, ItemEnd::Stay);
  takePrinted();
  devices.setDeviceWidth("lpt1:", c.width);
  print(c.text, c.end);
  EXPECT_EQ(hexBytes(takePrinted()), hexBytes(c.sent));
  EXPECT_EQ(column(), c.columnAfter);
}

// An LF in the text goes out as it is and keeps the column, while a CR goes out as CR LF and
// resets it: at width 20, the 7 letters before the LF and 13 after it fill the line together. From
// column 200, 120 letters reach 320, which wraps to 64. The split literals keep a hex escape from
// swallowing a following letter that is also a hex digit.
INSTANTIATE_TEST_SUITE_P(
    Texts, PrinterLines,
    ::testing::Values(LineCase{"a narrow width, many line ends", 7, "", letters(30), ItemEnd::Stay,
                               "abcdefg\r\nhijklmn\r\nopqrstu\r\nvwxyzab\r\ncd", 2},
                      LineCase{"CRs and LFs among the bytes that fill the width", 20, "",
                               "abc\rdefghij\nklmnopqrstuvwxyz\r\rAB", ItemEnd::LineEnd,
                               "abc\r\ndefghij\nklmnopqrstuvw\r\nxyz\r\n\r\nAB\r\n", 0},
                      LineCase{"control bytes where the width is filled", 9, "",
                               "\x0f"
                               "abcd\x09\x08\x0c"
                               "efghijklmnop\x1b"
                               "q",
                               ItemEnd::Stay,
                               "\x0f"
                               "abcd\x09\x08\x0c"
                               "efghi\r\njklmnop\x1b"
                               "q",
                               8},
                      LineCase{"a CR right after the byte that fills the width", 5, "", "abcde\rf",
                               ItemEnd::Stay, "abcde\r\n\r\nf", 1},
                      LineCase{"a column beyond a width set later", 10, letters(50), letters(25),
                               ItemEnd::Stay, "\r\nabcdefghij\r\nklmnopqrst\r\nuvwxy", 5},
                      LineCase{"an empty line from a column beyond the width", 10, letters(50), "",
                               ItemEnd::LineEnd, "\r\n", 0},
                      LineCase{"no limit, the 8-bit column goes round", kUnlimitedWidth,
                               letters(200), letters(120), ItemEnd::Stay, letters(120), 64},
                      LineCase{"width 0, a line end after every printable byte", 0, "", "abc\rd",
                               ItemEnd::Stay, "a\r\nb\r\nc\r\n\r\nd\r\n", 0}),
    test_names::FieldName(&LineCase::why));

// The column counts in 8 bits: from 255 a byte takes it round to 0, which is short of any
// width but 0, so no line end comes.
TEST_F(PrinterTest, ColumnGoesRoundFrom255WithoutALineEnd) {
  devices.setDeviceWidth("lpt1:", kUnlimitedWidth);
  print(repeat(255, 'a'), ItemEnd::Stay);
  ASSERT_EQ(column(), 255);
  takePrinted();
  devices.setDeviceWidth("lpt1:", 10);
  // Writes the byte directly because a print would fit the text first, and at a column beyond the
  // width that sends a line end before the byte.
  printer.writePrinterByte('b');
  EXPECT_EQ(takePrinted(), "b");
  EXPECT_EQ(column(), 0);
}

// From column 6, five more letters would reach 11 at width 10, so a line end is due before G. Its
// CR is the byte refused, hence nothing new is printed and the column stays 6.
TEST_F(PrinterTest, FailureOnTheFittingLineEndAfterAColumnKeepsIt) {
  devices.setDeviceWidth("lpt1:", 10);
  print("ABCDEF", ItemEnd::Stay);
  vm.failPrinterAfter(0, 0x08);
  EXPECT_EQ(raisedBy([&] { print("GHIJK", ItemEnd::Stay); }), 25);
  EXPECT_EQ(vm.printed(), "ABCDEF");
  EXPECT_EQ(column(), 6);
}

// The refusal leaves column 100, and 100 + 40 is over 132, so the next print starts with CR LF.
// Had the failure reset the column, the y's would go out without it.
TEST_F(PrinterTest, NextPrintAfterAFailureIsFittedAgainstTheKeptColumn) {
  devices.setDeviceWidth("lpt1:", 132);
  vm.failPrinterAfter(100, 0x08);
  EXPECT_EQ(raisedBy([&] { print(repeat(120, 'x'), ItemEnd::LineEnd); }), 25);
  ASSERT_EQ(column(), 100);
  vm.repairPrinter();
  takePrinted();
  print(repeat(40, 'y'), ItemEnd::LineEnd);
  EXPECT_EQ(takePrinted(), "\r\n" + repeat(40, 'y') + "\r\n");
}

struct ControlCase {
  const char* name;
  std::string text;
  std::string sent;
  std::uint8_t columnAfter;
  friend std::ostream& operator<<(std::ostream& out, const ControlCase& c) {
    return out << hexBytes(c.text);
  }
};

class PrinterControlBytes : public ::testing::TestWithParam<ControlCase>,
                            protected PrinterFixture {};

// Starts from column 5 at the default width, far enough from the edge that no line end at the
// width can mix with the effect of the bytes under test.
TEST_P(PrinterControlBytes, OnlyPrintableBytesMoveTheColumn) {
  const ControlCase& c = GetParam();
  print("12345", ItemEnd::Stay);
  takePrinted();
  print(c.text, ItemEnd::Stay);
  EXPECT_EQ(takePrinted(), c.sent);
  EXPECT_EQ(column(), c.columnAfter);
}

// Bytes from 20h up, FFh included, take one column and those below take none; CR is the one here
// that resets the column. The NUL is built with a count because a "\0" literal would convert to an
// empty string.
INSTANTIATE_TEST_SUITE_P(
    Bytes, PrinterControlBytes,
    ::testing::Values(ControlCase{"ShiftIn", "\x0F", "\x0F", 5},
                      ControlCase{"FormFeed", "\x0C", "\x0C", 5},
                      ControlCase{"TabAndBackspace",
                                  "A\x09\x08"
                                  "B",
                                  "A\x09\x08"
                                  "B",
                                  7},
                      ControlCase{"LineFeed", "AB\nCD", "AB\nCD", 9},
                      ControlCase{"CarriageReturn", "AB\rCD", "AB\r\nCD", 2},
                      ControlCase{"Nul", std::string(1, '\0'), std::string(1, '\0'), 5},
                      ControlCase{"LastControlThenSpace", "\x1F\x20", "\x1F\x20", 6},
                      ControlCase{"ByteFF", "\xFF", "\xFF", 6}),
    test_names::CaseName());

// If the mode byte took a column, 1 + 132 would pass the width and a CR LF would come before the
// w's.
TEST_F(PrinterTest, FirstLineAfterTheModeByteIsFittedAgainstTheFullWidth) {
  devices.setDeviceWidth("lpt1:", 132);
  print("\x0F", ItemEnd::Stay);
  print(repeat(132, 'w'), ItemEnd::LineEnd);
  EXPECT_EQ(vm.printed(), "\x0F" + repeat(132, 'w') + "\r\n\r\n");
}

TEST_F(PrinterTest, EmptyTextWithLineEndSendsCrLf) {
  print("", ItemEnd::LineEnd);
  EXPECT_EQ(vm.printed(), "\r\n");
}

TEST_F(PrinterTest, DefaultWidthIs80) {
  print(repeat(81, 'k'), ItemEnd::Stay);
  EXPECT_EQ(vm.printed(), repeat(80, 'k') + "\r\n" + "k");
}

// At 255 the width is no limit: the column reaches 255 without a line end, and the next byte goes
// out without one as well.
TEST_F(PrinterTest, WidthOf255AddsNoLineEnd) {
  devices.setDeviceWidth("lpt1:", 255);
  print(repeat(255, 'n'), ItemEnd::Stay);
  EXPECT_EQ(takePrinted(), repeat(255, 'n'));
  print("m", ItemEnd::Stay);
  EXPECT_EQ(takePrinted(), "m");
}

// Fitting is off too: 10 + 250 is over 255, yet no line end comes between the two texts.
TEST_F(PrinterTest, WidthOf255FitsNothing) {
  devices.setDeviceWidth("lpt1:", 255);
  print(repeat(10, 'n'), ItemEnd::Stay);
  print(repeat(250, 'o'), ItemEnd::Stay);
  EXPECT_EQ(vm.printed(), repeat(10, 'n') + repeat(250, 'o'));
}

TEST_F(PrinterTest, BeginEndsTheInputSelectionAndSendsNothing) {
  vm.addFile("A.TXT", "10 A\r\n");
  channels.openChannel(bytesOf("A.TXT"), 1, ChannelMode::Input);
  // Gives beginPrinterPrint an input selection to end; without it the null check below would say
  // nothing.
  reader.selectInputChannel(1);
  printer.beginPrinterPrint();
  EXPECT_EQ(printing.currentTarget(), &printer);
  EXPECT_EQ(printing.inputSelection(), nullptr);
  EXPECT_EQ(vm.printCalls(), 0u);
}

// The port is removed before initDevices, and port 0 must then never be initialised. Starting the
// print raises nothing; the error comes with the first use, even for an empty text that would send
// no bytes and for asking the position.
TEST(PrinterWithoutPort, RaisesUnavailableBeforeAnythingIsSent) {
  DeviceMachine m;
  m.vm.setPortPresent(0, false);
  m.devices.initDevices();
  m.printer.beginPrinterPrint();
  EXPECT_EQ(raisedBy([&] { m.printing.printText(bytesOf("10 A"), ItemEnd::LineEnd); }), 68);
  EXPECT_EQ(raisedBy([&] { m.printing.printText(bytesOf(""), ItemEnd::Stay); }), 68);
  EXPECT_EQ(raisedBy([&] { m.printing.endLine(); }), 68);
  EXPECT_EQ(raisedBy([&] { m.printer.writePrinterByte('A'); }), 68);
  EXPECT_EQ(raisedBy([&] { m.printer.printPosition(); }), 68);
  EXPECT_EQ(m.vm.printCalls(), 0u);
  EXPECT_EQ(m.vm.initialisations(0), 0);
}

// The printer service as the printer output calls it: each call, its text and, after a '|',
// its line end.
class RunLog final : public platform::Printer {
 public:
  explicit RunLog(platform::Printer& printer) : printer_(printer) {}
  bool portPresent(std::uint8_t number) override { return printer_.portPresent(number); }
  std::uint8_t initialisePort(std::uint8_t number) override {
    return printer_.initialisePort(number);
  }
  platform::PrintedRun printChars(std::uint8_t number, Bytes text, platform::RunEnd end) override {
    std::string call = bytesText(text);
    // The mark keeps a line end passed as RunEnd apart from CR LF bytes that are part of the text
    // itself.
    if (end == platform::RunEnd::LineEnd) call += "|" + bytesText(platform::runEndBytes(end));
    // Logged before the call is passed on, so a call the printer refuses is recorded as well.
    calls.push_back(hexBytes(call));
    return printer_.printChars(number, text, end);
  }
  std::vector<std::string> calls;

 private:
  // Not owned; the wrapped printer must outlive the log.
  platform::Printer& printer_;
};

// A line and the CR LF that ends it reach the printer service together, wherever the line
// ends: at the item's line end, at a CR of the text, or at the width.
struct RunCase {
  std::string_view why;
  std::size_t column;  // printed first, with no width limit
  std::string text;
  ItemEnd end;
  std::vector<std::string> calls;
  friend std::ostream& operator<<(std::ostream& out, const RunCase& c) { return out << c.why; }
};

// The members are built in the order they are declared, and each takes a reference to earlier
// ones, so the order matters. The logged table and output are separate from the devices and
// printer of DeviceMachine: widths and the column have to be set and read on the logged pair.
class PrinterRuns : public ::testing::TestWithParam<RunCase>, protected DeviceMachine {
 protected:
  RunLog log{vm.printer()};
  DeviceTable loggedDevices{log, screen};
  PrinterOutput loggedPrinter{log, loggedDevices, printing, storage};
};

TEST_P(PrinterRuns, EachLineGoesOutWithItsLineEndInOneCall) {
  const RunCase& c = GetParam();
  loggedDevices.initDevices();
  loggedDevices.setDeviceWidth("lpt1:", kUnlimitedWidth);
  loggedPrinter.beginPrinterPrint();
  printing.printText(bytesOf(repeat(c.column, '-')), ItemEnd::Stay);
  // Forgets the calls made for the lead-in, which is printed even when the column is 0.
  log.calls.clear();
  loggedDevices.setDeviceWidth("lpt1:", 132);
  printing.printText(bytesOf(c.text), c.end);
  std::vector<std::string> expected;
  for (const std::string& call : c.calls) expected.push_back(hexBytes(call));
  EXPECT_EQ(log.calls, expected);
  std::string joined;
  for (const std::string& call : c.calls) {
    for (char byte : call) {
      // Takes out the marks to get the plain byte stream, so a text in the table must not contain
      // a '|' of its own.
      if (byte != '|') joined += byte;
    }
  }
  // The lead-in is one dash per column with no line end, so the column is also the number of bytes
  // to skip.
  EXPECT_EQ(hexBytes(vm.printed().substr(c.column)), hexBytes(joined));
}

// A line end that has no text left to go with is a call with an empty run. The 132 b's take the
// width's line end with them, so the item's own follows as "|\r\n"; the same happens after a text
// that ends in a CR. The fitting line end is also a call of its own, before the text.
INSTANTIATE_TEST_SUITE_P(
    Items, PrinterRuns,
    ::testing::Values(
        RunCase{"a line", 0, "10 PRINT", ItemEnd::LineEnd, {"10 PRINT|\r\n"}},
        RunCase{"an empty line", 0, "", ItemEnd::LineEnd, {"|\r\n"}},
        RunCase{"a byte that stays", 0, "\x0f", ItemEnd::Stay, {"\x0f"}},
        RunCase{"a text that stays", 5, "abc", ItemEnd::Stay, {"abc"}},
        RunCase{"a line that fills the width",
                0,
                repeat(132, 'b'),
                ItemEnd::LineEnd,
                {repeat(132, 'b') + "|\r\n", "|\r\n"}},
        RunCase{"a line longer than the width",
                0,
                repeat(200, 'e'),
                ItemEnd::LineEnd,
                {repeat(132, 'e') + "|\r\n", repeat(68, 'e') + "|\r\n"}},
        RunCase{
            "CRs in the text", 0, "ab\rcd\r", ItemEnd::LineEnd, {"ab|\r\n", "cd|\r\n", "|\r\n"}},
        RunCase{"a text that ends at a CR and stays", 0, "ab\r", ItemEnd::Stay, {"ab|\r\n"}},
        RunCase{"the fitting line end first",
                100,
                repeat(40, 'y'),
                ItemEnd::LineEnd,
                {"|\r\n", repeat(40, 'y') + "|\r\n"}}),
    test_names::FieldName(&RunCase::why));

struct CharCase {
  std::int16_t code;
  ErrorCode error;
  friend std::ostream& operator<<(std::ostream& out, const CharCase& c) { return out << c.code; }
};

class MakeCharText : public ::testing::TestWithParam<CharCase>, protected DeviceMachine {};

TEST_P(MakeCharText, GivesOneByteOrRaises5) {
  const CharCase& c = GetParam();
  TextValue text;
  EXPECT_EQ(raisedBy([&] { text = printer.makeCharText(c.code); }), c.error);
  if (c.error != 0) {
    // A code that is turned down must leave no text behind in the storage.
    EXPECT_EQ(storage.liveTexts(), 0u);
    return;
  }
  ASSERT_EQ(text.size(), 1u);
  // Both sides compare as ints, so code 255 matches only if the text gives its byte back unsigned.
  EXPECT_EQ(text[0], c.code);
}

// Covers both edges of the byte range, 0 and 255 with their neighbours -1 and 256, and the ends of
// the 16-bit range, where a code cut down to its low byte would pass unnoticed: 256 would become
// 0.
INSTANTIATE_TEST_SUITE_P(Codes, MakeCharText,
                         ::testing::Values(CharCase{0, 0}, CharCase{12, 0}, CharCase{15, 0},
                                           CharCase{255, 0}, CharCase{256, 5}, CharCase{-1, 5},
                                           CharCase{-32768, 5}, CharCase{32767, 5}),
                         [](const ::testing::TestParamInfo<CharCase>& test) {
                           return test_names::numbered("Code", test.param.code);
                         });

}  // namespace
}  // namespace tarvelin::devtest
