#include <gtest/gtest.h>

#include <cstddef>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "case_names.h"
#include "device_machine.h"
#include "devices/printer.h"

namespace tarvelin::devtest {
namespace {

// A printer that takes whole runs of bytes, the way a target that gathers bytes does, and
// refuses every byte after the first `limit` with `status`. Each run it is given is kept.
class RunTakingPrinter final : public platform::Printer {
 public:
  std::size_t limit = SIZE_MAX;
  std::uint8_t status = 0;
  std::string taken;
  std::vector<std::string> runs;

  bool portPresent(std::uint8_t printer) override { return printer == 0; }
  std::uint8_t initialisePort(std::uint8_t) override { return platform::printer_status::kReady; }
  std::uint8_t printChar(std::uint8_t, std::uint8_t byte) override {
    return printChars(0, Bytes(&byte, 1)).status;
  }
  platform::PrintedRun printChars(std::uint8_t, Bytes bytes) override {
    runs.emplace_back(bytes.begin(), bytes.end());
    const std::size_t room = limit - std::min(limit, taken.size());
    const std::size_t accepted = std::min(room, bytes.size());
    taken.append(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(accepted));
    if (accepted < bytes.size()) return {accepted, status};
    return {accepted, platform::printer_status::kReady};
  }
};

struct RunCase {
  const char* why;
  std::uint8_t width;
  std::string before;  // printed at width 255 first, to put the column somewhere
  std::string text;
  ItemEnd end;
  std::optional<std::size_t> acceptedBeforeFailure;  // of the bytes of `text` and its end
  std::uint8_t status = 0x08;
  friend std::ostream& operator<<(std::ostream& out, const RunCase& c) { return out << c.why; }
};

struct Outcome {
  std::string sent;
  std::uint8_t column = 0;
  ErrorCode code = 0;
};

// A printer output on `printer`, LPT1 at `width`, that has printed `before` already.
struct PrinterRig {
  PrinterRig(platform::Printer& printer, std::uint8_t width, const std::string& before)
      : devices{printer, screen}, output{printer, devices, printing, storage} {
    devices.initDevices();
    devices.setDeviceWidth("lpt1:", width);
    output.beginPrinterPrint();
    printing.printText(bytesOf(before), ItemEnd::Stay);
  }

  platform::VirtualMachine vm;
  StandInScreen screen;
  TextStorage storage;
  Printing printing;
  DeviceTable devices;
  PrinterOutput output;
};

// The case on a printer output whose printer is `printer`; `fail` makes it refuse from the
// given byte of the text on.
template <class Fail>
Outcome printOn(platform::Printer& printer, const RunCase& c, Fail fail) {
  PrinterRig rig(printer, kUnlimitedWidth, c.before);
  DeviceTable& devices = rig.devices;
  PrinterOutput& output = rig.output;
  Printing& printing = rig.printing;
  devices.setDeviceWidth("lpt1:", c.width);
  if (c.acceptedBeforeFailure) fail(*c.acceptedBeforeFailure, c.status);
  Outcome outcome;
  outcome.code = raisedBy([&] {
    output.beginPrinterPrint();
    printing.printText(bytesOf(c.text), c.end);
  });
  outcome.column = devices.device(DeviceId::LPT1).column;
  return outcome;
}

class PrinterRunTest : public ::testing::TestWithParam<RunCase> {};

TEST_P(PrinterRunTest, SendsAndCountsAsByteByByte) {
  const RunCase& c = GetParam();
  platform::VirtualMachine byteByByte;
  byteByByte.setPortPresent(0, true);
  Outcome expected = printOn(byteByByte.printer(), c, [&](std::size_t accepted, std::uint8_t s) {
    // The test machine counts from the bytes it already holds, which include `before`.
    byteByByte.failPrinterAfter(accepted, s);
  });
  expected.sent = byteByByte.printed().substr(c.before.size());

  RunTakingPrinter runs;
  Outcome got = printOn(runs, c, [&](std::size_t accepted, std::uint8_t s) {
    runs.limit = c.before.size() + accepted;
    runs.status = s;
  });
  got.sent = runs.taken.substr(c.before.size());

  EXPECT_EQ(hexBytes(got.sent), hexBytes(expected.sent));
  EXPECT_EQ(got.column, expected.column);
  EXPECT_EQ(got.code, expected.code);
  // Nothing follows a CR in a run but the LF that goes with it: the run ends at the CR, or
  // is the line end itself.
  for (const std::string& run : runs.runs) {
    const std::size_t cr = run.find('\r');
    EXPECT_TRUE(cr == std::string::npos || cr + 1 == run.size() || run.substr(cr) == "\r\n")
        << hexBytes(run);
  }
}

std::string letters(std::size_t n) {
  std::string text;
  for (std::size_t i = 0; i < n; ++i) text += static_cast<char>('a' + i % 26);
  return text;
}

// `n` letters with `byte` in place of the one at `at`.
std::string lettersWith(std::size_t n, std::size_t at, char byte) {
  std::string text = letters(n);
  text[at] = byte;
  return text;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PrinterRunTest,
    ::testing::Values(
        RunCase{"a listing line that fits", 132, "", letters(90), ItemEnd::LineEnd, {}},
        RunCase{"a line that fills the width", 132, "", letters(132), ItemEnd::LineEnd, {}},
        RunCase{"a line wider than the width", 132, "", letters(255), ItemEnd::LineEnd, {}},
        RunCase{"a narrow width, many line ends", 7, "", letters(60), ItemEnd::Stay, {}},
        RunCase{"CRs and LFs inside",
                20,
                "",
                "abc\rdefghij\nklmnopqrstuvwxyz\r\rAB",
                ItemEnd::LineEnd,
                {}},
        RunCase{"control bytes take no column",
                9,
                "",
                "\x0f"
                "abcd\x09\x08\x0c"
                "efghijklmnop\x1b"
                "q",
                ItemEnd::Stay,
                {}},
        RunCase{
            "from a column, fitted first", 132, letters(100), letters(40), ItemEnd::LineEnd, {}},
        RunCase{"from a column, filling it", 132, letters(100), letters(32), ItemEnd::Stay, {}},
        RunCase{"column beyond a width set later", 10, letters(50), letters(25), ItemEnd::Stay, {}},
        RunCase{"column at 255 when the width is set",
                10,
                letters(255),
                letters(25),
                ItemEnd::Stay,
                {}},
        RunCase{"no limit, the column wraps", 255, letters(200), letters(120), ItemEnd::Stay, {}},
        RunCase{"width 0", 0, "", "abc\rd", ItemEnd::Stay, {}},
        RunCase{"refused inside a run", 132, "", letters(100), ItemEnd::LineEnd, 37},
        RunCase{"refused at the first byte", 132, "", letters(20), ItemEnd::LineEnd, 0, 0x01},
        RunCase{"refused at a CR inside", 132, "", "abcdefghijk\rlmn", ItemEnd::Stay, 11},
        RunCase{"refused at the LF after a CR", 132, "", "abcdefghijk\rlmn", ItemEnd::Stay, 12,
                0x29},
        RunCase{"refused at the width's CR", 10, "", letters(30), ItemEnd::Stay, 10},
        RunCase{"refused at the width's LF", 10, "", letters(30), ItemEnd::Stay, 11, 0x28},
        RunCase{"refused in the second printed line", 10, "", letters(30), ItemEnd::Stay, 17},
        RunCase{"refused at the line end", 132, "", letters(50), ItemEnd::LineEnd, 50},
        RunCase{"refused at the LF of the line end", 132, "", letters(50), ItemEnd::LineEnd, 51,
                0x28},
        RunCase{"a line one short of the width", 132, "", letters(131), ItemEnd::LineEnd, {}},
        RunCase{"refused at the last byte of a line one short of the width", 132, "", letters(131),
                ItemEnd::LineEnd, 130},
        RunCase{"from a column, a line that stops short", 132, letters(60), letters(40),
                ItemEnd::LineEnd, 41, 0x29},
        RunCase{"a control byte in a line with its end", 132, "",
                "ab"
                "cd",
                ItemEnd::LineEnd, 5},
        RunCase{"no limit, a line with its end", 255, letters(10), letters(200), ItemEnd::LineEnd,
                201},
        RunCase{"an empty line", 132, "", "", ItemEnd::LineEnd, {}},
        RunCase{"an empty line from a column", 132, letters(20), "", ItemEnd::LineEnd, {}},
        RunCase{"an empty line from a column beyond the width",
                10,
                letters(50),
                "",
                ItemEnd::LineEnd,
                {}},
        RunCase{"an empty line refused at its CR", 132, "", "", ItemEnd::LineEnd, 0},
        RunCase{"an empty line refused at its LF", 132, "", "", ItemEnd::LineEnd, 1, 0x29},
        // Of the control bytes only a CR sends more than itself, so it is the one that shows
        // a line taken whole that should not have been.
        RunCase{"a CR last in sixteen", 132, "", lettersWith(16, 15, '\r'), ItemEnd::LineEnd, {}},
        RunCase{
            "a CR first in thirty-two", 132, "", lettersWith(32, 0, '\r'), ItemEnd::LineEnd, {}},
        RunCase{"a CR in a short line", 132, "", lettersWith(9, 4, '\r'), ItemEnd::LineEnd, {}},
        RunCase{"a tab and a form feed in a line",
                132,
                "",
                lettersWith(40, 30, '\t') + "\x0c",
                ItemEnd::LineEnd,
                {}},
        RunCase{"bytes above 7Fh in a line",
                132,
                "",
                "\x80\xff abc \xa0\xe0" + letters(40),
                ItemEnd::LineEnd,
                {}},
        RunCase{"refused after control bytes in a line with its end", 132, letters(10),
                lettersWith(40, 5, '\t') + "\x1b\x0f" + letters(8), ItemEnd::LineEnd, 45},
        RunCase{"refused at the LF after a line with control bytes", 132, "",
                lettersWith(30, 2, '\x0e'), ItemEnd::LineEnd, 31, 0x28}),
    test_names::FieldName(&RunCase::why));

// Whether a printed line and its line end reach the printer as the one run of the text
// followed by CR LF.
struct OneRunCase {
  const char* why;
  std::string before;  // printed first, to put the column somewhere
  std::string text;
  bool oneRun;
  friend std::ostream& operator<<(std::ostream& out, const OneRunCase& c) { return out << c.why; }
};

class PrinterLineRunTest : public ::testing::TestWithParam<OneRunCase> {};

TEST_P(PrinterLineRunTest, SendsALineThatFitsWithItsEndInOneCall) {
  const OneRunCase& c = GetParam();
  RunTakingPrinter runs;
  PrinterRig rig(runs, 132, c.before);
  runs.runs.clear();
  rig.output.beginPrinterPrint();
  rig.printing.printText(bytesOf(c.text), ItemEnd::LineEnd);
  const bool oneRun = runs.runs == std::vector<std::string>{c.text + "\r\n"};
  EXPECT_EQ(oneRun, c.oneRun) << runs.runs.size() << " runs";
}

INSTANTIATE_TEST_SUITE_P(
    Lines, PrinterLineRunTest,
    ::testing::Values(
        OneRunCase{"a listing line", "", letters(90), true},
        OneRunCase{"an empty line", "", "", true},
        OneRunCase{"a line one short of the width", "", letters(131), true},
        OneRunCase{"a line from a column, short of the width", letters(60), letters(71), true},
        OneRunCase{"a line that fills the width", "", letters(132), false},
        OneRunCase{"a line that reaches the width from a column", letters(60), letters(72), false},
        OneRunCase{"a line with a tab", "", lettersWith(40, 20, '\t'), true},
        OneRunCase{"a line with an escape code", "", lettersWith(40, 0, 0x1B), true},
        OneRunCase{"a line with a CR", "", lettersWith(40, 39, '\r'), false}),
    test_names::FieldName(&OneRunCase::why));

}  // namespace
}  // namespace tarvelin::devtest
