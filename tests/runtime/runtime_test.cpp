/*
 * Runs the whole program against a scripted machine, with two small tests of the error table and
 * the error trap beside it. A program test first puts files, faults and answers in place, and only
 * then calls run(), because the faults and callbacks take effect while it runs. Afterwards it
 * checks the exit kind, the screen rows and what reached the printer or the files. The storage
 * tests instead build the program over memory they hold themselves, so that they can spoil a block
 * header before running it.
 */
#include <cstddef>
#include <memory>
#include <string>

#include "program/program_fixture.h"
#include "runtime/errors.h"
#include "stray_writes.h"

namespace tarvelin::testing {
namespace {

TEST(ErrorMessageTest, CodesWithoutAMessageAreUnprintable) {
  struct Case {
    ErrorCode code;
    std::string_view message;
  };
  // Codes 1 and 8 lie below codes that have a message and 73 comes right after the last one
  // tested, so gaps and both ends must reach the fallback.
  for (const Case& c : {Case{5, "Illegal function call"}, Case{14, "Out of string space"},
                        Case{53, "File not found"}, Case{72, "Disk Media Error"},
                        Case{1, "Unprintable error"}, Case{8, "Unprintable error"},
                        Case{73, "Unprintable error"}, Case{255, "Unprintable error"}}) {
    EXPECT_EQ(errorMessage(c.code), c.message) << int{c.code};
  }
}

// trap() answers whether the error was taken. A refused error leaves the stored code alone: 25
// arrives inside the handler and the code stays 53.
TEST(ErrorTrapTest, ArmedTrapTakesOneErrorUntilItIsReset) {
  ErrorTrap trap;
  EXPECT_FALSE(trap.trap(RuntimeError{53}));  // disarmed
  EXPECT_EQ(trap.lastErrorCode(), 0);
  trap.armErrorTrap([] {});
  EXPECT_TRUE(trap.trap(RuntimeError{53}));
  EXPECT_EQ(trap.lastErrorCode(), 53);
  EXPECT_TRUE(trap.inHandler());
  EXPECT_FALSE(trap.trap(RuntimeError{25}));  // in the handler
  EXPECT_EQ(trap.lastErrorCode(), 53);
  trap.armErrorTrap([] {});  // arming again does not leave the handler
  EXPECT_FALSE(trap.trap(RuntimeError{25}));
  trap.resetErrorTrap();
  EXPECT_FALSE(trap.armed());
  EXPECT_FALSE(trap.inHandler());
  EXPECT_EQ(trap.lastErrorCode(), 0);
}

struct DiskFault {
  std::uint8_t dosError;
  int code;
  // GoogleTest finds this by argument lookup to describe a failing case. The int{} is needed
  // because a std::uint8_t would be streamed as a character.
  friend void PrintTo(const DiskFault& c, std::ostream* os) {
    *os << "DOS error " << int{c.dosError} << ", error " << c.code;
  }
};

// ProgramTest already brings the GoogleTest base class, so only the parameter interface is added.
class CriticalErrorTest : public ProgramTest, public ::testing::WithParamInterface<DiskFault> {};

TEST_P(CriticalErrorTest, CriticalDiskErrorIsRaisedFromTheFailingOpen) {
  vm.failDrive(2, GetParam().dosError);
  std::string shown;
  listThenEnd("b:prog.bas");
  // The row is written into `shown` during run(), so the string has to outlive that call.
  keepErrorRow(shown);
  EXPECT_EQ(run(), ExitKind::Normal);
  EXPECT_EQ(shown, errorLine(GetParam().code));
}

INSTANTIATE_TEST_SUITE_P(DosErrors, CriticalErrorTest,
                         ::testing::Values(DiskFault{0, 70}, DiskFault{2, 71}, DiskFault{7, 72},
                                           DiskFault{12, 72}),
                         [](const ::testing::TestParamInfo<DiskFault>& test) {
                           // Suite names must be unique, and 72 occurs twice: the DOS number keeps
                           // DosError7Raises72 apart from DosError12Raises72.
                           return "DosError" + std::to_string(test.param.dosError) + "Raises" +
                                  std::to_string(test.param.code);
                         });

struct TrapCase {
  Event event;
  int code;
  friend void PrintTo(const TrapCase& c, std::ostream* os) {
    *os << (c.event == Event::DivideError ? "divide error" : "overflow trap") << ", error "
        << c.code;
  }
};

class ProcessorTrapTest : public ProgramTest, public ::testing::WithParamInterface<TrapCase> {};

TEST_P(ProcessorTrapTest, ProcessorTrapDuringAListingIsTrapped) {
  vm.addFile("A.TXT", "10 A\r\n20 B\r\n\x1a");
  // The third character is the 0 of line number 10, after the control byte and the 1.
  vm.deliverAt(Call::PrintChar, 3, GetParam().event);
  std::string shown;
  listThenEnd("a.txt");
  keepErrorRow(shown);
  EXPECT_EQ(run(), ExitKind::Normal);
  const std::string number = std::to_string(GetParam().code);
  // The closing space is compared too, so code 6 cannot pass as the start of a longer number.
  EXPECT_EQ(shown.substr(14, 7 + number.size() + 1), "Error  " + number + " ");
  EXPECT_EQ(vm.printed(),
            "\x0f"
            "1");  // the byte that was being sent is abandoned
}

INSTANTIATE_TEST_SUITE_P(Traps, ProcessorTrapTest,
                         ::testing::Values(TrapCase{Event::DivideError, 11},
                                           TrapCase{Event::OverflowTrap, 6}),
                         [](const ::testing::TestParamInfo<TrapCase>& test) {
                           return test.param.event == Event::DivideError ? "DivideError"
                                                                         : "OverflowTrap";
                         });

TEST_F(ProgramTest, FatalReportClosesTheChannelsAndEndsAbnormally) {
  // The first line's 6 bytes and the 122 letters make 128, so the second line's end falls just
  // beyond that mark.
  vm.addFile("A.TXT", "10 A\r\n" + std::string(122, 'B') + "\r\n\x1a");
  vm.failRecord("A.TXT", 1, 7);
  listThenEnd("a.txt");
  // This second error comes while the first is still being handled, so it ends the run instead of
  // being trapped.
  atErrorScreen([this] { vm.deliverAt(Call::KeyTest, 1, Event::OverflowTrap); });
  EXPECT_EQ(run(), ExitKind::Abnormal);
  EXPECT_EQ(row(22), "Overflow in line 380");
  EXPECT_EQ(vm.cursorRow(), 24);
  EXPECT_EQ(vm.openFiles(), 0u);
  EXPECT_EQ(vm.closes(), 1u);
}

TEST_F(ProgramTest, ErrorBeforeTheDriversFirstStepHasNoLineNumber) {
  vm.deliverAt(Call::ScrollUp, 1, Event::DivideError);  // the start-up's clearing
  EXPECT_EQ(run(), ExitKind::Internal);
  EXPECT_EQ(row(2), "Division by zero in line Internal Error - No Line Number");
  EXPECT_EQ(vm.cursorRow(), 3);
}

TEST_F(ProgramTest, TextTooBigForTheStorageIsOutOfStringSpace) {
  vm.addFile("BIG.TXT", std::string(250, 'W') + "\r\n\x1a");
  std::string shown;
  listThenEnd("big.txt");
  keepErrorRow(shown);
  EXPECT_EQ(run(RuntimeOptions{.textStorageBytes = 200}), ExitKind::Normal);
  EXPECT_EQ(shown, errorLine(14));
}

// The program's texts in memory the test holds, where a stray write can reach them.
class DamagedStorageTest : public ProgramTest {
 protected:
  // The program's texts go before the memory they are kept in.
  ~DamagedStorageTest() override { program.reset(); }

  // Call it once per test and before using `program`: a second call would free the memory under
  // the program still using it.
  void startIn(std::size_t bytes) {
    area = std::make_unique<test::StorageArea>(bytes);
    program = std::make_unique<Program>(vm, RuntimeOptions{.textArea = area->memory()});
  }

  // Members of this class go before those of the base, which is why the destructor resets
  // `program` itself.
  std::unique_ptr<test::StorageArea> area;
};

TEST_F(DamagedStorageTest, AtAReleaseTheProgramEndsWithTheInternalReport) {
  startIn(TextStorage::kDefaultCapacity);
  {
    // The handle dies at the end of this block, before run(), yet the report is expected from
    // run().
    TextValue damaged = program->storage().make("damaged");
    area->damageBackReference(damaged);
  }
  EXPECT_EQ(program->run(), ExitKind::Internal);
  EXPECT_EQ(row(1), "");
  EXPECT_EQ(row(2), "Internal Error - String Space Corrupt");
  EXPECT_EQ(vm.cursorRow(), 3);
}

TEST_F(DamagedStorageTest, WhileCompactingTheProgramEndsWithTheGcReport) {
  startIn(64);
  TextValue kept = program->storage().make(std::string(40, 'k'));
  // The length byte 40 becomes 104, more than the whole 64-byte area.
  area->damageBlockLength(kept);
  // The kept block takes 43 of 64 bytes, leaving at most 21, while this text needs 25 with its
  // header.
  answer(std::string(22, 'n'));  // its text needs the room only compaction could give
  EXPECT_EQ(program->run(), ExitKind::Internal);
  EXPECT_EQ(row(18), "Internal Error - String Space Corrupt during G.C.");
}

TEST_F(ProgramTest, RestartReleasesEveryText) {
  vm.addFile("A.TXT", "10 A\r\n20 B\r\n\x1a");
  // Starts at a value other than 0, so the test fails if the callback never runs.
  std::size_t liveAtSecondPrompt = 99;
  answer("a.txt");
  answer("", [&] { liveAtSecondPrompt = program->storage().liveTexts(); });
  EXPECT_EQ(run(), ExitKind::Normal);
  EXPECT_EQ(liveAtSecondPrompt, 0u);
}

}  // namespace
}  // namespace tarvelin::testing
