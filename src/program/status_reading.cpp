#include "program/status_reading.h"

#include <cctype>
#include <string>
#include <string_view>

#include "driver/driver.h"

namespace tarvelin {

namespace {

// The digits at the start of `text`, after the blanks a printed number begins with.
std::string_view leadingNumber(std::string_view text) {
  const std::size_t start = std::min(text.find_first_not_of(' '), text.size());
  std::size_t end = start;
  while (end < text.size() && std::isdigit(static_cast<unsigned char>(text[end])) != 0) ++end;
  return text.substr(start, end - start);
}

}  // namespace

host::StatusReading readStatusRow(const platform::CellGrid& grid) {
  // Read at every key test of a listing, so the row is looked at where it lies.
  const std::string_view row = grid.rowView(kStatusRow - 1);
  const std::string_view status = row.substr(std::min<std::size_t>(kStatusColumn - 1, row.size()));
  host::StatusReading reading;
  if (status.starts_with(kErrorWord)) {
    const std::string_view code = leadingNumber(status.substr(kErrorWord.size()));
    if (!code.empty()) reading.errorCode = std::stoi(std::string(code));
  } else if (status.starts_with(kProgressText)) {
    const std::string_view shown = status.substr(kProgressText.size());
    reading.lineNumber = shown.substr(0, shown.find(' '));
  }
  return reading;
}

}  // namespace tarvelin
