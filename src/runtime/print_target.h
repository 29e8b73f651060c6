#pragma once

// The print operation shared by the screen and the printer: the current print target, the
// input selection, the fitting rule for items, numbers and the line end.

#include <cstdint>
#include <string>

#include "runtime/text_storage.h"

namespace tarvelin {

// What an input selection names: a channel of the devices, which the line reader reads.
class InputSource {
 protected:
  ~InputSource() = default;
};

// What follows a print item.
enum class ItemEnd { Stay, LineEnd };

inline constexpr std::uint8_t kUnlimitedWidth = 255;

// Where a target's line stands, which the fitting of an item asks for as one.
struct PrintPosition {
  std::uint8_t width = kUnlimitedWidth;  // 255 means no limit
  std::uint8_t column = 0;               // counted from 0
};

// Where print items go: the screen or the printer.
class PrintTarget {
 public:
  virtual ~PrintTarget() = default;
  virtual PrintPosition printPosition() const = 0;
  // One print item, already fitted: each byte of `text` in turn through the target's
  // character output, then what `end` says; the line end alone is the item of no text with
  // LineEnd. An item and its end are one call, so the target can send a line with its line
  // end together.
  virtual void printItem(Bytes text, ItemEnd end) = 0;
};

// The sign slot (a blank, or '-') and the decimal digits: 2 to 6 characters.
std::string formatInteger(std::int16_t value);

// Owns the current print target and the input selection; a print begin, the keyboard line
// entry and selecting an input channel each replace what was selected before.
class Printing {
 public:
  // Makes `target` the current print target; the input selection ends.
  void beginPrint(PrintTarget& target) {
    target_ = &target;
    input_ = nullptr;
  }
  // Makes `source` the input selection; the print target ends.
  void selectInput(InputSource& source) {
    input_ = &source;
    target_ = nullptr;
  }
  PrintTarget* currentTarget() const { return target_; }
  const InputSource* inputSelection() const { return input_; }

  void printText(const TextValue& text, ItemEnd end) { printText(text.bytes(), end); }
  void printText(Bytes text, ItemEnd end);
  void printNumber(std::int16_t value, ItemEnd end);
  // The line end of the current target.
  void endLine();

 private:
  PrintTarget& target() const;
  void fit(PrintTarget& target, std::size_t length);

  PrintTarget* target_ = nullptr;
  InputSource* input_ = nullptr;
};

}  // namespace tarvelin
