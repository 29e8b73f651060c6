#include "devices/printer.h"

#include <array>
#include <cstring>
#include <stdexcept>

#include "devices/device_table.h"
#include "platform/control_codes.h"
#include "runtime/error_codes.h"

namespace tarvelin {

namespace {

using platform::control::kCarriageReturn;
using platform::control::kLineFeed;
constexpr std::uint8_t kFirstPrintable = platform::control::kBlank;
constexpr std::array<std::uint8_t, 2> kLineEnd{kCarriageReturn, kLineFeed};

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

// Where `text`, printed from `column`, has a byte that fills the last column of `width`: the
// length up to and including it, or 0 when none does. The column is an 8-bit count, so from
// 255 it goes on at 0.
std::size_t fillingEnd(Bytes text, std::uint8_t column, std::uint8_t width) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] < kFirstPrintable) continue;
    ++column;
    if (column >= width) return i + 1;
  }
  return 0;
}

}  // namespace

PrinterOutput::PrinterOutput(platform::Printer& printer, DeviceTable& devices, Printing& printing,
                             TextStorage& storage)
    : printer_(printer), devices_(devices), printing_(printing), storage_(storage) {}

void PrinterOutput::beginPrinterPrint() {
  printing_.beginPrint(*this);
}

DeviceEntry& PrinterOutput::availablePrinter() const {
  DeviceEntry& entry = devices_.device(devices_.printerTarget().device);
  if (!entry.available) raiseError(error::kDeviceUnavailable);
  return entry;
}

PrintPosition PrinterOutput::printPosition() const {
  return {devices_.printerTarget().width, availablePrinter().column};
}

void PrinterOutput::send(DeviceEntry& entry, Bytes run) {
  if (run.empty()) return;
  const platform::PrintedRun sent =
      printer_.printChars(printerNumber(devices_.printerTarget().device), run);
  // The column counts only what the printer took, so after a failure it still counts what is
  // on the paper.
  entry.column = columnAfter(run.first(sent.accepted), entry.column);
  if (sent.accepted < run.size()) raiseRefusal(sent.status);
}

void PrinterOutput::printChars(Bytes text) {
  DeviceEntry& entry = availablePrinter();
  const std::uint8_t width = devices_.printerTarget().width;
  // The text goes out in parts, each up to where the line ends: at a CR, which goes out with
  // its LF as the line end does, or right after the printable byte that fills the last
  // column. Bytes the printer has taken stay sent whatever happens after them.
  while (!text.empty()) {
    const void* carriageReturn = std::memchr(text.data(), kCarriageReturn, text.size());
    std::size_t length = carriageReturn == nullptr
                             ? text.size()
                             : static_cast<std::size_t>(
                                   static_cast<const std::uint8_t*>(carriageReturn) - text.data());
    bool endsLine = carriageReturn != nullptr;
    std::size_t consumed = endsLine ? length + 1 : length;
    // A part with fewer bytes than the columns left cannot fill the line.
    if (width != kUnlimitedWidth && std::size_t{entry.column} + length >= width) {
      if (const std::size_t filled = fillingEnd(text.first(length), entry.column, width)) {
        length = consumed = filled;
        endsLine = true;
      }
    }
    send(entry, text.first(length));
    if (!endsLine) return;
    // The column is not reset until the LF has been taken as well.
    send(entry, kLineEnd);
    entry.column = 0;
    text = text.subspan(consumed);
  }
}

void PrinterOutput::printLineEnd() {
  writePrinterByte(kCarriageReturn);
}

TextValue PrinterOutput::makeCharText(std::int16_t code) {
  if (code < 0 || code > 0xFF) raiseError(error::kIllegalFunctionCall);
  const auto byte = static_cast<std::uint8_t>(code);
  return storage_.make(Bytes(&byte, 1));
}

}  // namespace tarvelin
