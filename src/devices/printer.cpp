#include "devices/printer.h"

#include <algorithm>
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

// How many bytes of `bytes` are 20h or above: those that move the column.
std::size_t printableIn(Bytes bytes) {
  return static_cast<std::size_t>(std::count_if(
      bytes.begin(), bytes.end(), [](std::uint8_t b) { return b >= kFirstPrintable; }));
}

// How many bytes at the start of `bytes` are 20h or above.
std::size_t leadingPrintable(Bytes bytes) {
  const auto control =
      std::find_if(bytes.begin(), bytes.end(), [](std::uint8_t b) { return b < kFirstPrintable; });
  return static_cast<std::size_t>(control - bytes.begin());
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

std::uint8_t PrinterOutput::printWidth() const {
  availablePrinter();
  return devices_.printerTarget().width;
}

std::uint8_t PrinterOutput::printColumn() const {
  return availablePrinter().column;
}

PrintPosition PrinterOutput::printPosition() const {
  return {devices_.printerTarget().width, availablePrinter().column};
}

void PrinterOutput::send(std::uint8_t byte) {
  const std::uint8_t status =
      printer_.printChar(printerNumber(devices_.printerTarget().device), byte);
  if (const ErrorCode error = statusError(status); error != 0) raiseError(error);
}

void PrinterOutput::writePrinterByte(std::uint8_t byte) {
  writeTo(availablePrinter(), byte);
}

void PrinterOutput::writePrinterText(Bytes text) {
  if (text.empty()) return;
  // Whether LPT1 has a port is settled once at start-up, so what the first byte finds holds
  // for the whole text, and so do the printer's number and width.
  DeviceEntry& entry = availablePrinter();
  const std::uint8_t printer = printerNumber(devices_.printerTarget().device);
  const std::uint8_t width = devices_.printerTarget().width;
  // The text goes out in runs that end where writePrinterByte would send more than the
  // byte itself: at a CR, and at the byte that fills the last column.
  while (!text.empty()) {
    std::uint8_t column = entry.column;
    std::size_t length = 0;
    bool endsLine = false;
    while (length < text.size() && !endsLine) {
      // Printable bytes that stop short of the last column only move the column on.
      std::size_t room = text.size() - length;
      if (width != kUnlimitedWidth)
        room = std::min<std::size_t>(room, column < width ? width - column - 1 : 0);
      const std::size_t printable = leadingPrintable(text.subspan(length, room));
      if (printable != 0) {
        column = static_cast<std::uint8_t>(column + printable);
        length += printable;
        continue;
      }
      const std::uint8_t byte = text[length++];
      if (byte == kCarriageReturn) {
        endsLine = true;
      } else if (byte >= kFirstPrintable) {
        ++column;
        endsLine = width != kUnlimitedWidth && column >= width;
      }
    }
    const Bytes run = text.first(length);
    const platform::PrintedRun sent = printer_.printChars(printer, run);
    if (sent.accepted < length) {
      // The column counts what the printer took before the byte it refused.
      entry.column =
          static_cast<std::uint8_t>(entry.column + printableIn(run.first(sent.accepted)));
      raiseRefusal(sent.status);
    }
    entry.column = column;
    if (endsLine) {
      if (run.back() == kCarriageReturn) {
        // The CR that ended the run has been sent already and wants only its LF.
        send(kLineFeed);
        entry.column = 0;
      } else {
        sendLineEnd(entry);
      }
    }
    text = text.subspan(length);
  }
}

void PrinterOutput::printWithLineEnd(Bytes text) {
  DeviceEntry& entry = availablePrinter();
  const PrinterTargetSettings& target = devices_.printerTarget();
  // The common listed line stops short of the last column and holds no CR, so the byte rules
  // send it as it stands: its other control codes go to the printer unchanged and move no
  // column, so no line end comes before the one after it. The line and its CR LF then go to
  // the printer in one call; any other text takes the byte rules.
  const bool fitsBeforeLastColumn =
      target.width == kUnlimitedWidth || std::size_t{entry.column} + text.size() < target.width;
  const bool holdsCarriageReturn =
      !text.empty() && std::memchr(text.data(), kCarriageReturn, text.size()) != nullptr;
  if (!fitsBeforeLastColumn || text.size() > kMaxTextLength || holdsCarriageReturn) {
    writePrinterText(text);
    printLineEnd();
    return;
  }
  std::copy(text.begin(), text.end(), line_.begin());
  line_[text.size()] = kCarriageReturn;
  line_[text.size() + 1] = kLineFeed;
  const std::size_t length = text.size() + kLineEnd.size();
  const platform::PrintedRun sent =
      printer_.printChars(printerNumber(target.device), std::span(line_).first(length));
  if (sent.accepted != length) {
    // The column counts the text's printable bytes the printer took; a CR taken without its
    // LF leaves it where the text ended, as a line end sent on its own would.
    entry.column = static_cast<std::uint8_t>(
        entry.column + printableIn(text.first(std::min(sent.accepted, text.size()))));
    raiseRefusal(sent.status);
  }
  entry.column = 0;
}

void PrinterOutput::writeTo(DeviceEntry& entry, std::uint8_t byte) {
  // The column changes only once the printer has taken the byte (and the LF after a CR),
  // so after a failure it still counts what is on the paper.
  if (byte == kCarriageReturn) {
    sendLineEnd(entry);
    return;
  }
  send(byte);
  if (byte < kFirstPrintable) return;
  ++entry.column;
  const std::uint8_t width = devices_.printerTarget().width;
  if (width == kUnlimitedWidth || entry.column < width) return;
  // The line ends right after the byte that filled the last column.
  sendLineEnd(entry);
}

void PrinterOutput::sendLineEnd(DeviceEntry& entry) {
  sendRun(kLineEnd);
  entry.column = 0;
}

void PrinterOutput::sendRun(Bytes run) {
  const platform::PrintedRun sent =
      printer_.printChars(printerNumber(devices_.printerTarget().device), run);
  if (sent.accepted != run.size()) raiseRefusal(sent.status);
}

TextValue PrinterOutput::makeCharText(std::int16_t code) {
  if (code < 0 || code > 0xFF) raiseError(error::kIllegalFunctionCall);
  const auto byte = static_cast<std::uint8_t>(code);
  return storage_.make(Bytes(&byte, 1));
}

}  // namespace tarvelin
