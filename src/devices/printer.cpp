#include "devices/printer.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

#include "devices/device_table.h"
#include "platform/control_codes.h"
#include "runtime/error_codes.h"

namespace tarvelin {

namespace {

using platform::RunEnd;
using platform::control::kCarriageReturn;
constexpr std::uint8_t kFirstPrintable = platform::control::kBlank;

// The one mapping from a printer status to an error; 0 when the byte went through. Only the
// I/O error, out-of-paper and time-out bits count: a printer that reports out of paper
// without an I/O error has still taken the byte.
ErrorCode statusError(std::uint8_t status) {
  namespace bits = platform::printer_status;
  const bool ioError = (status & bits::kIoError) != 0;
  if (ioError && (status & bits::kOutOfPaper) != 0) return error::kOutOfPaper;
  if (ioError) return error::kDeviceFault;
  if ((status & bits::kTimeOut) != 0) return error::kDeviceTimeout;
  return 0;
}

// Raises the error for a byte the printer refused with `status`.
[[noreturn]] void raiseRefusal(std::uint8_t status) {
  const ErrorCode error = statusError(status);
  if (error == 0) throw std::logic_error("the printer stopped a run at a byte it took");
  raiseError(error);
}

// The column after `bytes` from `column`: each byte of 20h or above moves it on by one, and
// it counts in 8 bits, as the device keeps it.
std::uint8_t columnAfter(Bytes bytes, std::uint8_t column) {
  for (std::uint8_t byte : bytes) {
    column = static_cast<std::uint8_t>(column + (byte >= kFirstPrintable ? 1 : 0));
  }
  return column;
}

// Where a text fills the last column of `width`, printed from `column`: the length up to and
// including the printable byte that does, or 0 when none does. The column is an 8-bit count,
// so from 255 it goes on at 0.
std::size_t fillingEnd(Bytes text, std::uint8_t column, std::uint8_t width) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] < kFirstPrintable) continue;
    ++column;
    if (column >= width) return i + 1;
  }
  return 0;
}

// The next printed line of a text: its bytes, how many bytes of the text it uses up (a CR
// that ends it is used up with it), and whether it ends there.
struct PrintedLine {
  std::size_t length;
  std::size_t consumed;
  bool endsLine;
};

// The line ends at the first CR of `text`, or right after the printable byte that fills the
// last column of `width` when that comes first; without either it is all of `text` and ends
// nowhere.
PrintedLine nextLine(Bytes text, std::uint8_t column, std::uint8_t width) {
  const void* carriageReturn =
      text.empty() ? nullptr : std::memchr(text.data(), kCarriageReturn, text.size());
  PrintedLine line{text.size(), text.size(), false};
  if (carriageReturn != nullptr) {
    line.length =
        static_cast<std::size_t>(static_cast<const std::uint8_t*>(carriageReturn) - text.data());
    line.consumed = line.length + 1;
    line.endsLine = true;
  }
  // A line with fewer bytes than the columns left cannot fill them.
  if (width != kUnlimitedWidth && std::size_t{column} + line.length >= width) {
    if (const std::size_t filled = fillingEnd(text.first(line.length), column, width)) {
      line = {filled, filled, true};
    }
  }
  return line;
}

}  // namespace

PrinterOutput::PrinterOutput(platform::Printer& printer, DeviceTable& devices, Printing& printing,
                             TextStorage& storage)
    : printer_(printer), devices_(devices), printing_(printing), storage_(storage) {}

void PrinterOutput::beginPrinterPrint() {
  printing_.beginPrint(*this);
}

DeviceEntry& PrinterOutput::availablePrinter(DeviceId device) const {
  DeviceEntry& entry = devices_.device(device);
  if (!entry.available) raiseError(error::kDeviceUnavailable);
  return entry;
}

PrintPosition PrinterOutput::printPosition() const {
  const PrinterTargetSettings& target = devices_.printerTarget();
  return {target.width, availablePrinter(target.device).column};
}

void PrinterOutput::send(DeviceEntry& entry, std::uint8_t printer, Bytes part, RunEnd end) {
  const platform::PrintedRun sent = printer_.printChars(printer, part, end);
  if (sent.accepted == platform::runLength(part, end)) {
    entry.column = end == RunEnd::LineEnd ? 0 : columnAfter(part, entry.column);
    return;
  }
  // The column counts only what the printer took, so after a failure it still counts what is
  // on the paper; a CR taken without its LF has not ended the line.
  entry.column = columnAfter(part.first(std::min(sent.accepted, part.size())), entry.column);
  raiseRefusal(sent.status);
}

void PrinterOutput::printItem(Bytes text, ItemEnd end) {
  const PrinterTargetSettings target = devices_.printerTarget();
  DeviceEntry& entry = availablePrinter(target.device);
  const std::uint8_t printer = printerNumber(target.device);
  // The item goes out in lines, each that ends in the text (at a CR or at the width) with its
  // CR LF, and the rest with the item's own line end. Bytes the printer has taken stay sent
  // whatever happens after them.
  PrintedLine line = nextLine(text, entry.column, target.width);
  while (line.endsLine) {
    send(entry, printer, text.first(line.length), RunEnd::LineEnd);
    text = text.subspan(line.consumed);
    line = nextLine(text, entry.column, target.width);
  }
  // An item that stays has nothing to send once its text is all gone.
  const RunEnd runEnd = end == ItemEnd::LineEnd ? RunEnd::LineEnd : RunEnd::None;
  if (runEnd == RunEnd::LineEnd || !text.empty()) send(entry, printer, text, runEnd);
}

TextValue PrinterOutput::makeCharText(std::int16_t code) {
  if (code < 0 || code > 0xFF) raiseError(error::kIllegalFunctionCall);
  const auto byte = static_cast<std::uint8_t>(code);
  return storage_.make(Bytes(&byte, 1));
}

}  // namespace tarvelin
