#include "runtime/print_target.h"

#include <algorithm>

#include <stdexcept>

namespace tarvelin {

std::string formatInteger(std::int16_t value) {
  const int wide = value;
  std::string text(1, wide < 0 ? '-' : ' ');
  text += std::to_string(wide < 0 ? -wide : wide);
  return text;
}

PrintTarget& Printing::target() const {
  // Every print of the program starts with its own begin; an item without one is a fault of
  // the caller, not a run-time error.
  if (target_ == nullptr) throw std::logic_error("print item without a print begin");
  return *target_;
}

void Printing::fit(PrintTarget& target, std::size_t length) {
  const auto [width, column] = target.printPosition();
  if (width == kUnlimitedWidth) return;
  if (column != 0 && length > std::size_t{width} - std::min(column, width)) endLine();
}

void Printing::printText(Bytes text, ItemEnd end) {
  PrintTarget& out = target();
  fit(out, text.size());
  out.printItem(text, end);
}

void Printing::printNumber(std::int16_t value, ItemEnd end) {
  PrintTarget& out = target();
  const std::string item = formatInteger(value) + ' ';
  fit(out, item.size());
  out.printItem(bytesOf(item), end);
}

void Printing::endLine() {
  target().printItem({}, ItemEnd::LineEnd);
}

}  // namespace tarvelin
