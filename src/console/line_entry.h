#pragma once

// The prompted line entry: the prompt, the line editor with its keys, and the cutting of the
// answer into text items with "?Redo from start".

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "console/keyboard.h"
#include "console/screen.h"
#include "console/tones.h"
#include "runtime/print_target.h"
#include "runtime/program_control.h"
#include "runtime/text_storage.h"

namespace tarvelin {

// Option bits of promptForLine.
inline constexpr std::uint8_t kStayOnLine = 1;
inline constexpr std::uint8_t kNoQuestionMark = 2;

inline constexpr std::size_t kMaxAnswerLength = 255;

struct AnswerLine {
  std::array<std::uint8_t, kMaxAnswerLength> text{};
  std::uint8_t length = 0;
  std::uint8_t index = 0;
  ScreenPosition startPosition;
  ScreenPosition endPosition;
};

// What an editing key does; defined with the editor's table of keys.
enum class EditAction : std::uint8_t;

class LineEntry {
 public:
  LineEntry(TextScreen& screen, Keyboard& keyboard, Tones& tones, Printing& printing,
            TextStorage& storage, ProgramControl& control);

  void promptForLine(Bytes prompt, std::uint8_t flags);
  void promptForLine(std::string_view prompt, std::uint8_t flags) {
    promptForLine(bytesOf(prompt), flags);
  }
  void editLine();
  void splitAnswer(std::size_t itemCount);
  // The prompted entry with its answer given whole instead of typed: the prompt, the answer
  // shown after it as typing would show it, the line end, and the whole answer as the one
  // pending item for takeTextItem. No byte of it is an editing key and the item rules do
  // not apply, so a comma or a double quote is part of it. At most kMaxAnswerLength bytes
  // are taken. Each byte is shown as putScreenChar shows a typed one, so the caller gives no
  // byte that the screen acts on (a bell, a tab, a line end, a cursor move).
  void answerPrompt(Bytes prompt, std::uint8_t flags, Bytes answer);
  void answerPrompt(std::string_view prompt, std::uint8_t flags, Bytes answer) {
    answerPrompt(bytesOf(prompt), flags, answer);
  }
  void takeTextItem(TextValue& variable);

  const AnswerLine& answer() const { return answer_; }
  bool insertMode() const { return insertMode_; }

 private:
  // The prompt, the question mark and blank unless suppressed, the editor and the line end.
  void askForLine();
  void performAction(EditAction action);
  void enterCharacter(std::uint8_t code);
  void enterTab();
  void deleteAtCursor();
  void rejectKey();
  // False when the answer does not hold exactly `itemCount` items.
  bool cutItems(std::size_t itemCount);

  TextScreen& screen_;
  Keyboard& keyboard_;
  Tones& tones_;
  Printing& printing_;
  TextStorage& storage_;
  ProgramControl& control_;
  AnswerLine answer_;
  bool insertMode_ = false;
  ScreenPosition savedPosition_;
  // The prompt and flags of the entry in progress, asked again after "?Redo from start".
  std::vector<std::uint8_t> prompt_;
  std::uint8_t flags_ = 0;
  // The items cut by splitAnswer and not yet taken, in order (the next one at pendingNext_).
  std::vector<TextValue> pendingItems_;
  std::size_t pendingNext_ = 0;
};

}  // namespace tarvelin
