/*
 * Checks how lines are cut out of a file that arrives in records of 128 bytes. A table of file
 * contents is read line by line through LineReader, which takes its bytes from the selected
 * channel; further tests cover the selection, errors in the middle of a line and a text storage
 * that is too small. The tests open a channel, select it and then read. The selection is held by
 * the Printing object that print targets also use, so starting to print displaces it and the
 * channel has to be selected again before the next line.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "case_names.h"
#include "device_machine.h"
#include "devices/line_reader.h"

namespace tarvelin::devtest {
namespace {

// A file read the way the listing reads it: the end-of-file test before every line, then the
// selection and the line read; at the end the test gives -1 and a further read raises 62.
struct ListingCase {
  std::string_view why;
  // A std::string with its own length, since some files contain zero bytes.
  std::string bytes;
  // The line ends are not part of the lines. An empty string is a line that was read and had
  // nothing in it, which is different from having no line left.
  std::vector<std::string> lines;
  // All reads from the open to the raised 62, including one that finds no more data. An empty file
  // costs 1. A file of exactly 128 bytes without an end byte costs 2: the record itself and the
  // read that finds the end.
  std::size_t recordReads;
  friend std::ostream& operator<<(std::ostream& out, const ListingCase& c) { return out << c.why; }
};

class ReadListing : public ::testing::TestWithParam<ListingCase>, protected DeviceMachine {};

// The end-of-file test may itself fetch the next record, so it is part of what is checked: it must
// neither lose a byte nor add a read to the expected count.
TEST_P(ReadListing, GivesTheLinesThenTheEnd) {
  const ListingCase& c = GetParam();
  devices.initDevices();
  vm.addFile("LIST.BAS", c.bytes);
  channels.openChannel(bytesOf("LIST.BAS"), 1, ChannelMode::Input);

  for (std::size_t i = 0; i < c.lines.size(); ++i) {
    SCOPED_TRACE("line " + std::to_string(i + 1));
    // ASSERT rather than EXPECT: if the end comes too early, the remaining reads would only raise
    // and hide the cause.
    ASSERT_EQ(channels.isEndOfFile(1), 0);
    reader.selectInputChannel(1);
    const TextValue line = reader.readLine();
    EXPECT_EQ(line.toString(), c.lines[i]);
  }
  // Reaching the end does not close the channel, so it can still be selected, and it stays open
  // after the 62 too.
  EXPECT_EQ(channels.isEndOfFile(1), -1);
  reader.selectInputChannel(1);
  EXPECT_EQ(raisedBy([&] { reader.readLine(); }), 62);
  EXPECT_NE(channels.findChannel(1), nullptr);
  EXPECT_EQ(vm.recordReads(), c.recordReads);
}

std::string repeat(std::size_t n, char c) {
  return std::string(n, c);
}

// A CR ends a line and takes a following LF with it, but a CR right after an LF is kept as text:
// "A\n\r\rB" gives "A\n\r" and "B". Zero bytes are dropped, do not count towards the length and
// break up an LF and CR pair. A line is handed over at 255 bytes without a look at what follows,
// so a CR LF after it ends one more, empty line. "10 END\r\n" without an end byte also gives an
// empty last line, made from the 120 zero bytes that fill its record.
INSTANTIATE_TEST_SUITE_P(
    Files, ReadListing,
    ::testing::Values(
        ListingCase{"empty file", "", {}, 1},
        ListingCase{"end byte first",
                    "\x1A"
                    "10 A\r\n",
                    {},
                    1},
        ListingCase{"end byte in the middle",
                    "10 A\r\n\x1A"
                    "20 B\r\n",
                    {"10 A"},
                    1},
        ListingCase{"exactly one record ending CR LF",
                    "10 A\r\n" + repeat(120, 'b') + "\r\n",
                    {"10 A", repeat(120, 'b')},
                    2},
        ListingCase{"length not a multiple of the record", "10 END\r\n", {"10 END", ""}, 2},
        ListingCase{"line then end byte", "10 END\r\n\x1A", {"10 END"}, 1},
        ListingCase{"two lines and the end byte", "10 A\r\n20 B\r\n\x1A", {"10 A", "20 B"}, 1},
        ListingCase{"CR alone ends a line", "10 A\r20 B\r\x1A", {"10 A", "20 B"}, 1},
        ListingCase{"LF alone does not", "10 A\n20 B\r\n\x1A", {"10 A\n20 B"}, 1},
        ListingCase{"LF CR does not", "10 A\n\r20 B\r\n\x1A", {"10 A\n\r20 B"}, 1},
        ListingCase{"CR after a run of LFs", "A\n\n\rB\r\n\x1A", {"A\n\n\rB"}, 1},
        ListingCase{"CR LF right after an LF", "A\n\r\nB\r\n\x1A", {"A\n\r\nB"}, 1},
        ListingCase{"second CR after an LF ends the line", "A\n\r\rB\r\n\x1A", {"A\n\r", "B"}, 1},
        ListingCase{"empty line", "\r\n10 A\r\n\x1A", {"", "10 A"}, 1},
        ListingCase{"line of 255",
                    repeat(255, 'x') + "\r\nNEXT\r\n\x1A",
                    {repeat(255, 'x'), "", "NEXT"},
                    3},
        ListingCase{"line of 256", repeat(256, 'x') + "\r\n\x1A", {repeat(255, 'x'), "x"}, 3},
        ListingCase{
            "line of 300", repeat(300, 'y') + "\r\n\x1A", {repeat(255, 'y'), repeat(45, 'y')}, 3},
        ListingCase{"an LF as the 255th byte ends the full line",
                    repeat(254, 'x') + "\nY\r\n\x1A",
                    {repeat(254, 'x') + "\n", "Y"},
                    3},
        ListingCase{"a CR after a full line that ends in LF ends an empty line",
                    repeat(254, 'x') + "\n\rY\r\n\x1A",
                    {repeat(254, 'x') + "\n", "", "Y"},
                    3},
        ListingCase{"zero bytes vanish", std::string("AB\0X\r\n\x1A", 7), {"ABX"}, 1},
        ListingCase{"a zero byte deep in a long run",
                    std::string("ABCDEFGHIJKLMNOPQ\0RSTUVWXYZ0123456789\r\n\x1A", 40),
                    {"ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789"},
                    1},
        ListingCase{"an end byte deep in a long run",
                    "ABCDEFGHIJKLMNOPQ\x1ARSTUVWXYZ\r\n",
                    {"ABCDEFGHIJKLMNOPQ"},
                    1},
        ListingCase{"a zero byte after an LF lets the CR end the line",
                    std::string("A\n\0\rB\r\n\x1A", 8),
                    {"A\n", "B"},
                    1},
        ListingCase{"zero bytes do not count",
                    std::string("\0\0", 2) + repeat(255, 'z') + "\r\n\x1A",
                    {repeat(255, 'z'), ""},
                    3},
        ListingCase{"last line before the end byte", "10 A\r\n20 B\x1A", {"10 A", "20 B"}, 1},
        ListingCase{"last line at the physical end",
                    "10 A\r\n" + repeat(122, 'c'),
                    {"10 A", repeat(122, 'c')},
                    2},
        ListingCase{"LF before the end byte", "AB\n\x1A", {"AB\n"}, 1},
        ListingCase{"CR before the end byte", "AB\r\x1A", {"AB"}, 1},
        ListingCase{"CR ends a record, the next begins without LF",
                    repeat(127, 'a') + "\rB\r\n\x1A",
                    {repeat(127, 'a'), "B"},
                    2},
        ListingCase{
            "CR LF across records", repeat(127, 'a') + "\r\nB\r\n\x1A", {repeat(127, 'a'), "B"}, 2},
        ListingCase{"CR LF opens the next record",
                    repeat(128, 'a') + "\r\nB\r\n\x1A",
                    {repeat(128, 'a'), "B"},
                    2},
        ListingCase{"LF ends a record and the CR after it opens the next",
                    repeat(127, 'a') + "\n\rB\r\n\x1A",
                    {repeat(127, 'a') + "\n\rB"},
                    2},
        ListingCase{"zero byte ends a record",
                    repeat(127, 'a') + std::string("\0b\r\n\x1A", 5),
                    {repeat(127, 'a') + "b"},
                    2},
        ListingCase{
            "end byte opens the next record", repeat(128, 'a') + "\x1A", {repeat(128, 'a')}, 2},
        ListingCase{"CR ends a record and the end byte opens the next",
                    repeat(127, 'a') + "\r\x1A",
                    {repeat(127, 'a')},
                    2},
        ListingCase{"a full record without a rule byte runs on into the next",
                    repeat(128, 'a') + "bc\r\n\x1A",
                    {repeat(128, 'a') + "bc"},
                    2},
        ListingCase{"a tab in the part of a line in the next record",
                    repeat(100, 'a') + "\r\n" + repeat(40, 'b') + "\tx\r\n\x1A",
                    {repeat(100, 'a'), repeat(40, 'b') + "\tx"},
                    2},
        ListingCase{"last line runs into the zero bytes of a partial record",
                    "10 A\r\n" + repeat(150, 'c'),
                    {"10 A", repeat(150, 'c')},
                    3},
        ListingCase{"nothing is interpreted",
                    " 10 \t\x0C\"a,b\"\x80\xFF \r\n\x1A",
                    {" 10 \t\x0C\"a,b\"\x80\xFF "},
                    1}),
    test_names::FieldName(&ListingCase::why));

class LineReaderTest : public ::testing::Test, protected DeviceMachine {
 protected:
  LineReaderTest() { devices.initDevices(); }
  // Opens the file as channel 1 but does not select it, since the selection is what several tests
  // are about.
  void open(std::string_view bytes) {
    vm.addFile("LIST.BAS", bytes);
    channels.openChannel(bytesOf("LIST.BAS"), 1, ChannelMode::Input);
  }
};

// Channel 1 is open and 2 is not; the error comes from the selection, before a line is asked for.
TEST_F(LineReaderTest, SelectingANumberNotOpenRaises52) {
  open("10 A\r\n");
  EXPECT_EQ(raisedBy([&] { reader.selectInputChannel(2); }), 52);
}

// Printing has either a print target or an input selection here: selecting the channel leaves no
// current target behind.
TEST_F(LineReaderTest, SelectionReplacesThePrintTarget) {
  open("10 A\r\n");
  printing.beginPrint(screen);
  reader.selectInputChannel(1);
  EXPECT_EQ(printing.currentTarget(), nullptr);
  EXPECT_EQ(printing.inputSelection(), channels.findChannel(1));
}

// Starting a printer print takes the place of the selection made just before. The result is a
// std::logic_error and not a run-time error code, so raisedBy, which catches only RuntimeError,
// cannot check it.
TEST_F(LineReaderTest, ReadWithoutASelectionIsACallerFault) {
  open("10 A\r\n");
  reader.selectInputChannel(1);
  printer.beginPrinterPrint();
  EXPECT_THROW(reader.readLine(), std::logic_error);
}

// Closing the channels comes after the selection, so the read must notice that the selected
// channel is gone. It raises 52, as selecting a number that is not open does.
TEST_F(LineReaderTest, SelectionOfAClosedChannelIsNotRead) {
  open("10 A\r\n");
  reader.selectInputChannel(1);
  channels.closeAllChannels();
  EXPECT_EQ(raisedBy([&] { reader.readLine(); }), 52);
}

// The first line takes 102 bytes, which leaves 26 of the second line's letters in record 0 and the
// rest in record 1, which fails with disk error 2, hence 71. The part already read must not stay
// behind as a text, so the storage holds none at the end.
TEST_F(LineReaderTest, CriticalErrorInsideALineLosesItAndKeepsTheChannel) {
  vm.addFile("LIST.BAS", repeat(100, 'a') + "\r\n" + repeat(100, 'b') + "\r\n");
  vm.failRecord("LIST.BAS", 1, 2);
  channels.openChannel(bytesOf("LIST.BAS"), 1, ChannelMode::Input);
  reader.selectInputChannel(1);
  EXPECT_EQ(reader.readLine().toString(), repeat(100, 'a'));
  EXPECT_EQ(raisedBy([&] { reader.readLine(); }), 71);
  EXPECT_NE(channels.findChannel(1), nullptr);
  EXPECT_EQ(storage.liveTexts(), 0u);
}

// Selecting the keyboard channel is accepted; it is the read that raises 5.
TEST_F(LineReaderTest, KeyboardChannelIsNotReadAsLines) {
  channels.openChannel(bytesOf("kybd:"), 3, ChannelMode::Input);
  reader.selectInputChannel(3);
  EXPECT_EQ(raisedBy([&] { reader.readLine(); }), 5);
}

// The line's bytes are consumed before its text is made, whether the line lies whole in the
// record buffer or runs across records: after a 14 the next read gives the next line.
struct FullStorageCase {
  std::string_view why;
  std::string bytes;
  // The line the second reader must get, which shows that the first line was used up completely
  // and nothing after it.
  std::string next;
  friend std::ostream& operator<<(std::ostream& out, const FullStorageCase& c) {
    return out << c.why;
  }
};

class LineReaderStorage : public ::testing::TestWithParam<FullStorageCase> {};

TEST_P(LineReaderStorage, FullTextStorageRaises14AndTheLineIsGone) {
  DeviceMachine m;
  TextStorage small(8);
  // The machine's own reader works on the machine's storage, so a separate one is needed to run
  // out of room. It shares the channels and the selection with the machine.
  LineReader reader(m.channels, m.printing, small);
  m.devices.initDevices();
  m.vm.addFile("LIST.BAS", GetParam().bytes);
  m.channels.openChannel(bytesOf("LIST.BAS"), 1, ChannelMode::Input);
  reader.selectInputChannel(1);
  EXPECT_EQ(raisedBy([&] { reader.readLine(); }), 14);
  // A new reader on the same channel goes on where the failed one stopped, because the place in
  // the file belongs to the channel and not to the reader. Its storage has room, so the line can
  // be returned.
  LineReader roomy(m.channels, m.printing, m.storage);
  roomy.selectInputChannel(1);
  EXPECT_EQ(roomy.readLine().toString(), GetParam().next);
}

// In the second row 120 letters and the 8 characters of " PRINT 1" fill the first record exactly,
// so the CR LF lies in the next one. In the third row the byte after the CR is the 2 of "20 END",
// which must still be there for the next read.
INSTANTIATE_TEST_SUITE_P(
    Lines, LineReaderStorage,
    ::testing::Values(FullStorageCase{"in one record", "10 PRINT 1\r\n20 END\r\n", "20 END"},
                      FullStorageCase{"across records", repeat(120, 'a') + " PRINT 1\r\n20 END\r\n",
                                      "20 END"},
                      FullStorageCase{"ended by CR alone", "10 PRINT 1\r20 END\r\n", "20 END"}),
    test_names::FieldName(&FullStorageCase::why));

}  // namespace
}  // namespace tarvelin::devtest
