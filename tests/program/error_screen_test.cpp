/*
 * Drives the whole program into failures and checks what the user sees and what the printer got.
 * Answers and key presses are queued before run(), and the fixture hands them out from its
 * key-test hook, so the lambdas store what they see in locals that are compared afterwards. A
 * trapped failure shows its code, waits for a key and starts the driver again; the closing empty
 * answer then ends the program normally. The last test raises an error during that wait, which
 * ends the program instead.
 */
#include <string>
#include <vector>

#include "program/program_fixture.h"

namespace tarvelin::testing {
namespace {

TEST_F(ProgramTest, MissingFileShowsTheErrorLineAndAnyKeyRestarts) {
  std::string row20;
  int cursorRow = 0, cursorColumn = 0;
  // Starts as true, so the check for false below also proves that the response ran.
  bool cursorVisible = true;
  listThenEnd("nosuch.bas");
  atErrorScreen([&] {
    // The row is read before the key is pressed, because the restart puts the start-up screen in
    // its place.
    row20 = vm.rowCodes(20);
    cursorRow = vm.cursorRow();
    cursorColumn = vm.cursorColumn();
    cursorVisible = vm.cursorVisible();
    vm.pressKey('q');
  });
  EXPECT_EQ(run(), ExitKind::Normal);
  // The text starts in column 15, which is index 14, and is 43 characters long, so the blanks
  // checked next begin at index 57 and reach column 80.
  EXPECT_EQ(row20.substr(14, 43), "Error  53   Please correct and press enter.");
  EXPECT_EQ(row20.substr(57), std::string(23, ' '));
  EXPECT_EQ(cursorRow, 21);
  EXPECT_EQ(cursorColumn, 1);
  EXPECT_FALSE(cursorVisible);
  EXPECT_EQ(vm.printed(), "\x0f");  // compressed mode was set before the open
  // Read after the second start of the driver, so the 53 of the first run must be gone by then.
  EXPECT_EQ(program->errorTrap().lastErrorCode(), 0);
  EXPECT_EQ(program->driverStarts(), 2u);
}

struct ErrorKey {
  const char* name;
  // Takes the machine as an argument because the table of cases is built before any fixture
  // exists.
  std::function<void(VirtualMachine&)> press;
  friend void PrintTo(const ErrorKey& c, std::ostream* os) { *os << c.name; }
};

// ProgramTest already derives from ::testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class ErrorKeyTest : public ProgramTest, public ::testing::WithParamInterface<ErrorKey> {};

TEST_P(ErrorKeyTest, AnyKeyEndsTheWait) {
  listThenEnd("nosuch.bas");
  // Ctrl-Break is among the keys: here it ends the wait like any other key, and the run still ends
  // normally.
  atErrorScreen([this] { GetParam().press(vm); });
  EXPECT_EQ(run(), ExitKind::Normal);
  EXPECT_EQ(program->driverStarts(), 2u);
}

INSTANTIATE_TEST_SUITE_P(
    Keys, ErrorKeyTest,
    ::testing::Values(ErrorKey{"Enter", [](VirtualMachine& vm) { vm.pressKey('\r'); }},
                      ErrorKey{"Esc", [](VirtualMachine& vm) { vm.pressKey(0x1B); }},
                      ErrorKey{"F1", [](VirtualMachine& vm) { vm.pressExtended(0x3B); }},
                      ErrorKey{"CtrlBreak", [](VirtualMachine& vm) { vm.pressBreak(); }}),
    [](const auto& param) { return std::string(param.param.name); });

TEST_F(ProgramTest, KeyTypedDuringTheListingEndsTheErrorWaitAtOnce) {
  // The second line runs past the first record, and the drive stops answering there.
  vm.addFile("A.TXT", "10 A\r\n" + std::string(122, 'B') + "\r\n\x1a");
  // The 6 bytes of the first line and the 122 of the second make 128, so the second line's CR LF
  // can only come from the record that fails. The first line is printed before that.
  vm.failRecord("A.TXT", 1, 2);
  std::vector<std::string> errorRows;
  whilePolling([&] {
    // The observer also runs at the listing's own poll, which this condition leaves out.
    if (errorScreenShown()) errorRows.push_back(vm.rowText(20));
  });
  // Both keys are typed right behind the file name's Enter, so they are waiting before the listing
  // starts.
  answer("a.txt", [this] {
    vm.pressKey('k');
    vm.pressKey('j');
  });
  answer("");
  EXPECT_EQ(run(), ExitKind::Normal);
  // 'k' was taken by the listing's one key poll, 'j' by the error screen's first.
  EXPECT_EQ(vm.printed(),
            "\x0f"
            "10 A\r\n");
  // One poll of the error screen found the key waiting.
  ASSERT_FALSE(errorRows.empty());
  // No response is queued for the error screen, so 'j' alone must end the wait. A wait that passed
  // over typed-ahead keys would add a row at every further poll.
  EXPECT_LE(errorRows.size(), 2u);
  EXPECT_EQ(errorRows[0], errorLine(71));
}

TEST_F(ProgramTest, SecondFailureAfterTheRestartIsTrappedAgain) {
  // The three answers serve three starts of the driver: two that fail and one that ends the
  // program.
  std::vector<std::string> errorRows;
  answer("nosuch.bas");
  answer("other.bas");
  answer("");
  atErrorScreen([&] {
    errorRows.push_back(vm.rowText(20));
    vm.pressKey('q');
  });
  atErrorScreen([&] {
    errorRows.push_back(vm.rowText(20));
    vm.pressKey('q');
  });
  EXPECT_EQ(run(), ExitKind::Normal);
  ASSERT_EQ(errorRows.size(), 2u);
  EXPECT_EQ(errorRows[0], errorLine(53));
  EXPECT_EQ(errorRows[1], errorRows[0]);
  EXPECT_EQ(program->driverStarts(), 3u);
}

struct FailureCase {
  const char* name;
  const char* typed;
  int code;
  friend void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.name; }
};

class FailureCodeTest : public ProgramTest, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(FailureCodeTest, ShowsTheCodeOfTheFailure) {
  // The fault is set for every case, yet "nosuch" still gives 53, so a name without a drive does
  // not go to A:.
  vm.failDrive(1, 2);  // A: has no disk in it
  std::string shown;
  listThenEnd(GetParam().typed);
  keepErrorRow(shown);
  EXPECT_EQ(run(), ExitKind::Normal);
  EXPECT_EQ(shown, errorLine(GetParam().code));
  // Even a malformed name is refused only after the 0Fh has gone to the printer.
  EXPECT_EQ(vm.printed(), "\x0f");
}

// "a\x01" and "b" are separate literals because b is a hex digit and would join the escape.
INSTANTIATE_TEST_SUITE_P(Names, FailureCodeTest,
                         ::testing::Values(FailureCase{"Keyboard", "kybd:", 5},
                                           FailureCase{"Printer", "lpt1:", 54},
                                           FailureCase{"Screen", "SCRN:x", 54},
                                           FailureCase{"Serial", "com1:", 68},
                                           FailureCase{"Cassette", "cas1:", 68},
                                           FailureCase{"BadDevice", "xyz:file", 52},
                                           FailureCase{"BadDrive", "1:file", 52},
                                           FailureCase{"MisplacedDot", "a.b.x", 52},
                                           FailureCase{"ControlCharacter",
                                                       "a\x01"
                                                       "b",
                                                       52},
                                           FailureCase{"Missing", "nosuch", 53},
                                           FailureCase{"DriveNotReady", "a:prog.bas", 71}),
                         [](const auto& param) { return std::string(param.param.name); });

struct PrinterFault {
  const char* name;
  std::uint8_t status;
  int code;
  friend void PrintTo(const PrinterFault& c, std::ostream* os) { *os << c.name; }
};

class PrinterFaultTest : public ProgramTest, public ::testing::WithParamInterface<PrinterFault> {};

TEST_P(PrinterFaultTest, PrinterThatRefusesCompressedModeFailsBeforeTheFileIsOpened) {
  // The file exists, so the failure can come only from the printer.
  vm.addFile("A.TXT", "10 A\r\n\x1a");
  // With 0 the very first byte, the 0Fh, is refused, and so nothing is printed.
  vm.failPrinterAfter(0, GetParam().status);
  std::string shown;
  listThenEnd("a.txt");
  keepErrorRow(shown);
  EXPECT_EQ(run(), ExitKind::Normal);
  EXPECT_EQ(shown, errorLine(GetParam().code));
  EXPECT_EQ(vm.calls(Call::OpenFile), 0u);
  EXPECT_EQ(vm.printed(), "");
}

// 0x28 contains the 0x08 of the case before it and adds 0x20; the added bit decides, giving 27 and
// not 25.
INSTANTIATE_TEST_SUITE_P(Statuses, PrinterFaultTest,
                         ::testing::Values(PrinterFault{"TimeOut", 0x01, 24},
                                           PrinterFault{"IoError", 0x08, 25},
                                           PrinterFault{"OutOfPaper", 0x28, 27}),
                         [](const auto& param) { return std::string(param.param.name); });

TEST_F(ProgramTest, NextListingIsFittedAgainstTheColumnAFailureLeft) {
  const std::string line(100, 'L');
  vm.addFile("A.TXT", line + "\r\n\x1a");
  vm.failPrinterAfter(1 + 50, 0x08);  // 0Fh and 50 bytes of the line are taken
  answer("a.txt");
  answer("a.txt");
  answer("");
  atErrorScreen([this] {
    // The repair has to come before the key, since the key restarts the program and the second
    // listing needs a working printer.
    vm.repairPrinter();
    vm.pressKey('q');
  });
  EXPECT_EQ(run(), ExitKind::Normal);
  // Column 50 is left, 82 columns remain: the 100 bytes begin on a new line.
  EXPECT_EQ(vm.printed(), "\x0f" + line.substr(0, 50) + "\x0f\r\n" + line + "\r\n\x0c");
}

class NarrowScreenTest : public ProgramTest {
 protected:
  // Display mode 1 gives the 40-column screen; the fixture's default is mode 3 with 80 columns.
  NarrowScreenTest() : ProgramTest(1) {}
};

TEST_F(NarrowScreenTest, ErrorMessageStartsOnTheNextRowOfA40ColumnScreen) {
  std::string row20, row21;
  int cursorRow = 0;
  listThenEnd("nosuch");
  atErrorScreen([&] {
    row20 = vm.rowText(20);
    row21 = vm.rowText(21);
    cursorRow = vm.cursorRow();
    vm.pressKey('q');
  });
  EXPECT_EQ(run(), ExitKind::Normal);
  // The 14 blanks and "Error  53" take 23 of the 40 columns. The message with its two leading
  // blanks has 33 characters and is not split, so it moves to row 21 as a whole.
  EXPECT_EQ(row20.substr(14), "Error  53");
  EXPECT_EQ(row21, "  Please correct and press enter.");
  EXPECT_EQ(cursorRow, 22);
}

TEST_F(ProgramTest, ErrorWhileTheErrorScreenWaitsGivesTheFatalReport) {
  listThenEnd("nosuch");
  // Set from inside the wait, so the divide error arrives while the error screen is up. The empty
  // answer queued by listThenEnd is never used, because no further prompt comes.
  atErrorScreen([this] { vm.deliverAt(Call::KeyTest, 1, Event::DivideError); });
  EXPECT_EQ(run(), ExitKind::Abnormal);
  EXPECT_EQ(row(20), errorLine(53));
  EXPECT_EQ(row(21), "");
  EXPECT_EQ(row(22), "Division by zero in line 380");
  EXPECT_EQ(vm.cursorRow(), 24);
  EXPECT_EQ(vm.cursorColumn(), 1);
  // The error screen hides the cursor, so the fatal end has to show it again.
  EXPECT_TRUE(vm.cursorVisible());
}

}  // namespace
}  // namespace tarvelin::testing
