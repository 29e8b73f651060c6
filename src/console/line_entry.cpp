/*
 * Runs a prompted line entry on the text screen, from the prompt to the text items a caller takes.
 * The editor turns each key into an action or a character, keeping the bytes in answer_ and the
 * cells on the screen in step, until Enter ends it. splitAnswer then cuts answer_ into
 * pendingItems_, showing the stored prompt and running the editor again until the count fits, and
 * takeTextItem hands the items out in order. A caller therefore prompts first, splits next and
 * takes last; answerPrompt replaces the first two steps with an answer given whole.
 */
#include "console/line_entry.h"

#include <algorithm>
#include <array>
#include <optional>
#include <stdexcept>
#include <string_view>

#include "platform/control_codes.h"
#include "platform/pc_keys.h"
#include "runtime/unwind.h"

namespace tarvelin {

namespace {

namespace scan = platform::scan;

using platform::control::kBackspace;
using platform::control::kBlank;
using platform::control::kBreak;
using platform::control::kCarriageReturn;
using platform::control::kCursorDown;
using platform::control::kCursorLeft;
using platform::control::kCursorRight;
using platform::control::kCursorUp;
using platform::control::kDelete;
using platform::control::kEscape;
using platform::control::kLineFeed;
using platform::control::kTab;
constexpr std::uint8_t kQuote = 0x22;
constexpr std::uint8_t kComma = 0x2C;
constexpr std::uint8_t kEntryTabStop = 8;

constexpr std::string_view kRedoFromStart = "?Redo from start";
// Shown for whichever RuntimeError splitAnswer catches; the error itself is not looked at.
constexpr std::string_view kOverflow = "Overflow";

// A key that arrives with character 0 is known by its scan code alone. Mapping it to a control
// code lets kKeyActions serve both kinds of key.
struct ExtendedKey {
  std::uint8_t scanCode;
  std::uint8_t editingCode;
};

// The extended keys the entry knows, turned into the codes their Ctrl combinations give.
constexpr std::array<ExtendedKey, 14> kExtendedKeys{{
    {scan::kLeft, kCursorLeft},
    {scan::kRight, kCursorRight},
    {scan::kEnter, kLineFeed},  // Enter delivered with character code 0
    {scan::kCtrlRight, 0x06},
    {scan::kCtrlLeft, 0x02},
    {scan::kCtrlPgDn, 0x01},
    {scan::kIns, 0x12},
    {scan::kDel, kDelete},
    {scan::kEnd, 0x0E},
    {scan::kCtrlEnd, 0x05},
    {scan::kHome, 0x0B},
    {scan::kCtrlHome, 0x0C},
    {scan::kUp, kCursorUp},
    {scan::kDown, kCursorDown},
}};

}  // namespace

// The header declares this enum without its values, so it is defined outside the unnamed
// namespaces and with the same underlying type.
enum class EditAction : std::uint8_t {
  Finish,
  Erase,
  Left,
  Right,
  End,
  EraseToEnd,
  Backspace,
  Delete,
  ToggleInsert,
  Break,
  Tab,
  Reject,
};

namespace {

struct KeyAction {
  std::uint8_t code;
  EditAction action;
  // Leaving the answer's middle, erasing, finishing or breaking ends insertion.
  bool endsInsert;
};

// A code without a row here is entered as text, so a control code that must not land in the answer
// needs a row, if only with Reject.
constexpr std::array<KeyAction, 18> kKeyActions{{
    {kCarriageReturn, EditAction::Finish, true},
    {kEscape, EditAction::Erase, true},
    {kCursorLeft, EditAction::Left, true},
    {kCursorRight, EditAction::Right, true},
    {0x0E, EditAction::End, true},
    {0x05, EditAction::EraseToEnd, true},
    {kBackspace, EditAction::Backspace, false},
    {kDelete, EditAction::Delete, false},
    {0x12, EditAction::ToggleInsert, false},
    {kBreak, EditAction::Break, true},
    {kTab, EditAction::Tab, false},
    {0x06, EditAction::Reject, false},  // Ctrl+Right
    {0x02, EditAction::Reject, false},  // Ctrl+Left
    {kCursorUp, EditAction::Reject, false},
    {kCursorDown, EditAction::Reject, false},
    {0x0B, EditAction::Reject, false},       // Home
    {0x0C, EditAction::Reject, false},       // Ctrl+Home
    {kLineFeed, EditAction::Reject, false},  // Ctrl+J
}};

// No value means an extended key the entry does not know, which editLine rejects. A code found
// here still goes through actionFor: the 01h of kCtrlPgDn has no row there and is entered as a
// character.
std::optional<std::uint8_t> editingCodeFor(std::uint8_t scanCode) {
  for (const ExtendedKey& key : kExtendedKeys) {
    if (key.scanCode == scanCode) return key.editingCode;
  }
  return std::nullopt;
}

const KeyAction* actionFor(std::uint8_t code) {
  for (const KeyAction& entry : kKeyActions) {
    if (entry.code == code) return &entry;
  }
  return nullptr;
}

// Keeps the screen moving the entry's recorded positions up while the answer is edited.
class ScrollFollower {
 public:
  // The screen keeps these two pointers and writes through them on a scroll, so both positions
  // must outlive this object. The destructor also runs when an exception leaves the editor;
  // without it, later scrolls would go on changing the positions.
  ScrollFollower(TextScreen& screen, ScreenPosition* start, ScreenPosition* saved)
      : screen_(screen) {
    screen_.followScroll(start, saved);
  }
  ~ScrollFollower() { screen_.followScroll(nullptr, nullptr); }
  ScrollFollower(const ScrollFollower&) = delete;
  ScrollFollower& operator=(const ScrollFollower&) = delete;

 private:
  TextScreen& screen_;
};

}  // namespace

LineEntry::LineEntry(TextScreen& screen, Keyboard& keyboard, Tones& tones, Printing& printing,
                     TextStorage& storage, ProgramControl& control)
    : screen_(screen),
      keyboard_(keyboard),
      tones_(tones),
      printing_(printing),
      storage_(storage),
      control_(control) {}

// ---- the prompt ----

void LineEntry::promptForLine(Bytes prompt, std::uint8_t flags) {
  // The prompt is copied because splitAnswer may ask again after the caller's bytes are gone.
  prompt_.assign(prompt.begin(), prompt.end());
  flags_ = flags;
  printing_.beginPrint(screen_);
  askForLine();
}

void LineEntry::askForLine() {
  screen_.writeScreenText(Bytes(prompt_));
  if ((flags_ & kNoQuestionMark) == 0) {
    screen_.writeScreenChar('?');
    screen_.writeScreenChar(' ');
  }
  editLine();
  // The follower of editLine has ended by now, so a scroll caused by this line end no longer moves
  // startPosition.
  if ((flags_ & kStayOnLine) == 0) screen_.endScreenLine();
}

void LineEntry::answerPrompt(Bytes prompt, std::uint8_t flags, Bytes answer) {
  prompt_.assign(prompt.begin(), prompt.end());
  flags_ = flags;
  printing_.beginPrint(screen_);
  screen_.writeScreenText(Bytes(prompt_));
  if ((flags_ & kNoQuestionMark) == 0) {
    screen_.writeScreenChar('?');
    screen_.writeScreenChar(' ');
  }
  AnswerLine& a = answer_;
  a.startPosition = screen_.cursorPosition();
  a.length = 0;
  a.index = 0;
  {
    savedPosition_ = a.startPosition;
    const ScrollFollower follower(screen_, &a.startPosition, &savedPosition_);
    // The text array holds 255 bytes, and length and index are 8-bit, so a longer answer is cut
    // before the loop writes anything.
    const Bytes taken = answer.first(std::min(answer.size(), kMaxAnswerLength));
    for (std::uint8_t code : taken) {
      a.text[a.index] = code;
      ++a.index;
      screen_.putScreenChar(code);
    }
    a.length = a.index;
    a.endPosition = screen_.cursorPosition();
  }
  if ((flags_ & kStayOnLine) == 0) screen_.endScreenLine();
  pendingItems_.clear();
  pendingNext_ = 0;
  // The whole answer becomes one item directly, without cutItems. The caller goes straight to
  // takeTextItem; splitAnswer would discard this item and cut the answer by its own rules.
  pendingItems_.push_back(storage_.make(Bytes(a.text.data(), a.length)));
}

// ---- the editor ----

void LineEntry::editLine() {
  const ScreenPosition here = screen_.cursorPosition();
  answer_.startPosition = here;
  answer_.endPosition = here;
  answer_.length = 0;
  answer_.index = 0;
  savedPosition_ = here;
  const ScrollFollower follower(screen_, &answer_.startPosition, &savedPosition_);

  for (;;) {
    // Set again before each key, since the last one may have switched insertion and with it the
    // cursor's shape.
    screen_.showCursor(insertMode_);
    // A pending Ctrl-Break comes back from here as an ordinary key with kBreak as its character,
    // and so finds its row in kKeyActions.
    const platform::KeyPair key = keyboard_.readKey();
    screen_.hideCursor();

    std::uint8_t code = key.character;
    if (code == 0) {
      const std::optional<std::uint8_t> editing = editingCodeFor(key.scanCode);
      if (!editing) {
        rejectKey();
        continue;
      }
      code = *editing;
    }
    const KeyAction* entry = actionFor(code);
    if (entry == nullptr) {
      enterCharacter(code);
      continue;
    }
    if (entry->endsInsert) insertMode_ = false;
    // Enter takes the whole answer wherever the cursor stands: length is not cut back to index.
    if (entry->action == EditAction::Finish) return;
    performAction(entry->action);
  }
}

void LineEntry::performAction(EditAction action) {
  AnswerLine& a = answer_;
  switch (action) {
    case EditAction::Finish:
      break;
    case EditAction::Erase:
      screen_.setCursor(a.startPosition);
      for (std::size_t i = 0; i < a.length; ++i) screen_.putScreenChar(kBlank);
      // startPosition is read afresh because the blanks may have scrolled the screen, which moves
      // it up.
      screen_.setCursor(a.startPosition);
      a.length = 0;
      a.index = 0;
      a.endPosition = a.startPosition;
      break;
    case EditAction::Left:
      if (a.index > 0) {
        --a.index;
        screen_.putScreenChar(kCursorLeft);
      }
      break;
    case EditAction::Right:
      if (a.index < a.length) {
        ++a.index;
        screen_.putScreenChar(kCursorRight);
      }
      break;
    case EditAction::End:
      screen_.setCursor(a.endPosition);
      a.index = a.length;
      break;
    case EditAction::EraseToEnd: {
      const ScreenPosition here = screen_.cursorPosition();
      for (std::size_t i = a.index; i < a.length; ++i) screen_.putScreenChar(kBlank);
      screen_.setCursor(here);
      a.endPosition = here;
      a.length = a.index;
      break;
    }
    case EditAction::Backspace:
      if (a.index > 0) {
        // With index lowered first, it is below length, as deleteAtCursor requires. In column 1
        // the screen's cursor-left goes to the last column of the row above.
        --a.index;
        screen_.putScreenChar(kCursorLeft);
        deleteAtCursor();
      }
      break;
    case EditAction::Delete:
      if (a.index < a.length) deleteAtCursor();
      break;
    case EditAction::ToggleInsert:
      insertMode_ = !insertMode_;
      break;
    case EditAction::Break:
      control_.terminateOnBreak();
      break;
    case EditAction::Tab:
      enterTab();
      break;
    case EditAction::Reject:
      rejectKey();
      break;
  }
}

// Needs index < length. The tail moves down one place and is redrawn from the cursor: with ABCD
// and index 1, C and D are written, then a blank over the old D, and length becomes 3.
void LineEntry::deleteAtCursor() {
  AnswerLine& a = answer_;
  const ScreenPosition here = screen_.cursorPosition();
  for (std::size_t i = a.index; i + 1 < a.length; ++i) {
    a.text[i] = a.text[i + 1];
    screen_.putScreenChar(a.text[i]);
  }
  screen_.putScreenChar(kBlank);
  screen_.setCursor(here);
  --a.length;
  // The end moves back one cell, across a row start if need be: on 80 columns, row 5 column 1
  // becomes row 4 column 80.
  if (a.endPosition.column > 1) {
    --a.endPosition.column;
  } else if (a.endPosition.row > 1) {
    --a.endPosition.row;
    a.endPosition.column = screen_.width();
  }
}

void LineEntry::enterCharacter(std::uint8_t code) {
  AnswerLine& a = answer_;
  // At the end of the answer there is nothing to move, so insertion and overtyping share the path
  // below.
  if (insertMode_ && a.index < a.length) {
    if (a.length == kMaxAnswerLength) {
      rejectKey();
      return;
    }
    // The screen moves this position up with a scroll, so the cursor comes back to the
    // inserted character even when redrawing the rest of the answer scrolled the screen.
    savedPosition_ = screen_.cursorPosition();
    // Copying from the back keeps the overlapping tail intact. The check above leaves room for the
    // extra byte.
    std::copy_backward(a.text.begin() + a.index, a.text.begin() + a.length,
                       a.text.begin() + a.length + 1);
    a.text[a.index] = code;
    ++a.length;
    for (std::size_t i = a.index; i < a.length; ++i) screen_.putScreenChar(a.text[i]);
    a.endPosition = screen_.cursorPosition();
    screen_.setCursor(savedPosition_);
    // Writing the inserted character a second time moves the cursor past it, with the screen's own
    // wrap at the end of a row.
    screen_.putScreenChar(code);
    ++a.index;
    return;
  }
  if (a.index == kMaxAnswerLength) {
    rejectKey();
    return;
  }
  a.text[a.index] = code;
  ++a.index;
  screen_.putScreenChar(code);
  // Overtyping inside the answer leaves its length and end alone; only a character put at the end
  // extends them.
  if (a.index >= a.length) {
    a.length = a.index;
    a.endPosition = screen_.cursorPosition();
  }
}

void LineEntry::enterTab() {
  // From column 1 this gives 8 - 1 = 7 blanks, up to column 8; from column 8 it gives 8, up to
  // column 16.
  const std::uint8_t blanks = kEntryTabStop - screen_.cursorPosition().column % kEntryTabStop;
  // A tab is entered whole or not at all, and must leave the answer below 255 bytes: at length
  // 250, 4 blanks pass and 5 are rejected. The full length counts even when the blanks would only
  // overtype.
  if (std::size_t{answer_.length} + blanks >= kMaxAnswerLength) {
    rejectKey();
    return;
  }
  for (std::uint8_t i = 0; i < blanks; ++i) enterCharacter(kBlank);
}

void LineEntry::rejectKey() {
  tones_.startTone(1000, 32);
  tones_.startTone(500, 32);
}

// ---- the items ----

void LineEntry::splitAnswer(std::size_t itemCount) {
  bool askAgain = false;
  for (;;) {
    // Nothing raised while the answer is taken apart or asked for again reaches the error
    // trap: the user is told and asked once more.
    try {
      if (askAgain) {
        askAgain = false;
        screen_.writeScreenText(kRedoFromStart);
        screen_.endScreenLine();
        askForLine();
      }
      if (cutItems(itemCount)) return;
      pendingItems_.clear();
    } catch (const RuntimeError&) {
      // Items cut before the error are dropped, so that they do not hold text storage during the
      // next entry.
      pendingItems_.clear();
      screen_.writeScreenText(kOverflow);
      screen_.endScreenLine();
    }
    askAgain = true;
  }
}

// For two items, the answer a , "b,c" gives a and b,c: the blank before the first comma is
// trimmed, and the comma inside the quotes does not separate. Items may be empty, so an empty
// answer satisfies a count of one. On false, the items cut so far stay pending for splitAnswer to
// clear.
bool LineEntry::cutItems(std::size_t itemCount) {
  pendingItems_.clear();
  pendingNext_ = 0;
  const std::size_t end = answer_.length;
  const auto& text = answer_.text;
  std::size_t at = 0;
  const auto skipSeparators = [&] {
    while (at < end && (text[at] == kBlank || text[at] == kTab || text[at] == kLineFeed)) ++at;
  };

  for (std::size_t item = 0; item < itemCount; ++item) {
    skipSeparators();
    std::size_t first = at;
    std::size_t last = at;
    if (at < end && text[at] == kQuote) {
      first = ++at;
      while (at < end && text[at] != kQuote) ++at;
      last = at;
      // Steps over the closing quote; when there is none, the item has run to the end of the
      // answer.
      if (at < end) ++at;
    } else {
      while (at < end && text[at] != kComma) ++at;
      last = at;
      while (last > first && text[last - 1] == kBlank) --last;
    }
    pendingItems_.push_back(storage_.make(Bytes(text.data() + first, last - first)));

    skipSeparators();
    // Anything left after the last item, such as the comma in 1,2 when one item is wanted, makes
    // the answer fail.
    if (item + 1 == itemCount) return at == end;
    if (at == end || text[at] != kComma) return false;
    ++at;
  }
  // Reached only for a count of zero, which accepts whatever was typed.
  return true;
}

void LineEntry::takeTextItem(TextValue& variable) {
  if (pendingNext_ >= pendingItems_.size()) {
    // The caller takes exactly as many items as it asked for; one more is its own fault.
    throw std::logic_error("text item taken with none pending");
  }
  variable = storage_.copy(pendingItems_[pendingNext_]);
  ++pendingNext_;
  // Once the last item is taken, the entry's own texts are released, leaving only the caller's
  // copies.
  if (pendingNext_ == pendingItems_.size()) {
    pendingItems_.clear();
    pendingNext_ = 0;
  }
}

}  // namespace tarvelin
