// editLine driven by arbitrary key sequences on the virtual machine. Before every key and after
// each entry: the index never passes the length, the cursor is on the screen and is the one
// the display shows, and the screen echoes the answer: the answer's characters cell by cell
// from its start, the cursor at the answer's index and the end position after its last
// character, and blanks everywhere else.
//
// The echo is checked while it can line up cell for cell: the bell code takes no cell, so
// not once 07h has been typed in an entry; and not once a scroll has carried the answer's
// start off the top, or moved the start's record away from a first row on row 25, which does
// not scroll.
//
// Input: the display mode (bits 0-2), then entries: a start row and column (one byte each),
// then keys, one byte each, up to an Enter (0Dh) or the end; an Enter is added at the end.
//   00h-7Fh  the key of that character code (Ctrl, Esc, Backspace, Tab and Del included)
//   80h-9Fh  an extended key: the editing keys and some keys the entry does not know
//   A0h      Ctrl-Break
//   A1h-FFh  that character code typed on the keypad (scan code 0)

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

#include "console_machine.h"
#include "fuzz_check.h"
#include "fuzz_input.h"
#include "platform/pc_keys.h"

namespace tarvelin::fuzz {
namespace {

namespace scan = platform::scan;
using platform::KeyPair;

constexpr std::uint8_t kEnterCode = 0x0D;
constexpr std::uint8_t kBellCode = 0x07;
constexpr std::uint8_t kBreakByte = 0xA0;

constexpr std::array<std::uint8_t, 32> kExtendedScans = {
    scan::kLeft,    scan::kRight, scan::kEnter, scan::kCtrlRight, scan::kCtrlLeft, scan::kCtrlPgDn,
    scan::kIns,     scan::kDel,   scan::kEnd,   scan::kCtrlEnd,   scan::kHome,     scan::kCtrlHome,
    scan::kUp,      scan::kDown,  scan::kF1,    scan::kF10,       scan::kPgUp,     scan::kPgDn,
    scan::kF11,     scan::kF12,   scan::kEsc,   scan::kBackspace, scan::kTab,      0x00,
    0x2D,           scan::kLeft,  scan::kRight, scan::kIns,       scan::kDel,      scan::kEnd,
    scan::kCtrlEnd, scan::kHome};

struct Key {
  bool isBreak = false;
  KeyPair pair;
};

Key keyFor(std::uint8_t byte) {
  if (byte < 0x80) return {false, platform::keyPairFor(byte)};
  if (byte < kBreakByte) return {false, platform::extendedKey(kExtendedScans[byte & 0x1F])};
  if (byte == kBreakByte) return {true, {}};
  return {false, KeyPair{byte, 0}};
}

class EditRun {
 public:
  explicit EditRun(std::uint8_t displayMode) : machine_(displayMode) {
    machine_.vm.onKeyTest([this] { checkEntry(); });
  }

  // One entry from its start; false once a Ctrl-Break has ended the program.
  bool runEntry(std::uint8_t row, std::uint8_t column, const std::vector<Key>& keys) {
    TextScreen& screen = machine_.screen;
    screen.clearScreen();
    start_ = ScreenPosition{static_cast<std::uint8_t>(1 + row % kScreenRows),
                            static_cast<std::uint8_t>(1 + column % screen.width())};
    screen.setCursor(start_);
    keys_ = &keys;
    keysBefore_ = machine_.vm.keysLeft();
    for (const Key& key : keys) {
      if (key.isBreak) {
        machine_.vm.pressBreak();
      } else {
        machine_.vm.pressKey(key.pair);
      }
    }
    machine_.vm.pressKey(platform::keyPairFor(kEnterCode));
    scrollsBefore_ = machine_.vm.calls(platform::Call::ScrollUp);
    inEntry_ = true;
    try {
      machine_.entry.editLine();
    } catch (const BreakTermination&) {
      return false;
    }
    checkEntry(true);
    inEntry_ = false;
    // Enter was the last key read, and it ends insertion.
    FUZZ_CHECK(machine_.vm.keysLeft() == keysBefore_);
    FUZZ_CHECK(!machine_.entry.insertMode());
    return true;
  }

 private:
  void checkEntry(bool wholeScreen = false) {
    if (!inEntry_) return;
    const AnswerLine& a = machine_.entry.answer();
    const TextScreen& screen = machine_.screen;
    const int width = screen.width();
    FUZZ_CHECK(a.length <= kMaxAnswerLength);
    FUZZ_CHECK(a.index <= a.length);
    const ScreenPosition cursor = screen.cursorPosition();
    FUZZ_CHECK(cursor.row >= 1 && cursor.row <= kScreenRows);
    FUZZ_CHECK(cursor.column >= 1 && cursor.column <= width);
    FUZZ_CHECK(machine_.vm.cursorRow() == cursor.row);
    FUZZ_CHECK(machine_.vm.cursorColumn() == cursor.column);

    // Keys read so far in this entry; the one being waited for is not among them.
    const std::size_t read = keysBefore_ + keys_->size() + 1 - machine_.vm.keysLeft();
    for (std::size_t i = 0; i < read && i < keys_->size(); ++i) {
      if (!(*keys_)[i].isBreak && (*keys_)[i].pair.character == kBellCode) return;
    }
    const std::size_t scrolls = machine_.vm.calls(platform::Call::ScrollUp) - scrollsBefore_;
    if (scrolls > 0 && (start_.row == kScreenRows || scrolls >= start_.row)) return;

    FUZZ_CHECK(a.startPosition.row == start_.row - scrolls);
    FUZZ_CHECK(a.startPosition.column == start_.column);
    const auto linear = [width](ScreenPosition p) { return (p.row - 1) * width + p.column - 1; };
    const int first = linear(a.startPosition);
    FUZZ_CHECK(linear(cursor) == first + a.index);
    FUZZ_CHECK(linear(a.endPosition) == first + a.length);
    // Before a key only the cells the entry can reach, after the entry the whole screen.
    const int cells = kScreenRows * width;
    const int from = wholeScreen ? 0 : first;
    const int to = wholeScreen ? cells : std::min(cells, first + int{kMaxAnswerLength} + 1);
    for (int at = from; at < to; ++at) {
      const int i = at - first;
      const std::uint8_t shown = machine_.vm.cell(at / width + 1, at % width + 1).code;
      FUZZ_CHECK(shown == (i >= 0 && i < a.length ? a.text[i] : ' '));
    }
  }

  ConsoleMachine machine_;
  ScreenPosition start_;
  const std::vector<Key>* keys_ = nullptr;
  std::size_t keysBefore_ = 0;
  std::size_t scrollsBefore_ = 0;
  bool inEntry_ = false;
};

}  // namespace
}  // namespace tarvelin::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace tarvelin;
  fuzz::FuzzInput input(data, size);
  fuzz::EditRun run(input.takeByte() & 7);
  while (!input.empty()) {
    const std::uint8_t row = input.takeByte();
    const std::uint8_t column = input.takeByte();
    std::vector<fuzz::Key> keys;
    while (!input.empty()) {
      const std::uint8_t byte = input.takeByte();
      if (byte == fuzz::kEnterCode) break;
      keys.push_back(fuzz::keyFor(byte));
    }
    if (!run.runEntry(row, column, keys)) break;
  }
  return 0;
}
