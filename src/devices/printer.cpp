#include "devices/printer.h"

#include "devices/device_errors.h"
#include "devices/device_table.h"

namespace tarvelin {

namespace {

constexpr std::uint8_t kCarriageReturn = 0x0D;
constexpr std::uint8_t kLineFeed = 0x0A;
constexpr std::uint8_t kFirstPrintable = 0x20;

// The one mapping from a printer status to an error; 0 when the byte went through. Only the
// I/O error, out-of-paper and time-out bits count: a printer that reports out of paper
// without an I/O error has still taken the byte.
ErrorCode statusError(std::uint8_t status) {
  namespace bits = platform::printer_status;
  const bool ioError = (status & bits::kIoError) != 0;
  if (ioError && (status & bits::kOutOfPaper) != 0) return device_error::kOutOfPaper;
  if (ioError) return device_error::kDeviceFault;
  if ((status & bits::kTimeOut) != 0) return device_error::kDeviceTimeout;
  return 0;
}

}  // namespace

PrinterOutput::PrinterOutput(platform::Printer& printer, Devices& devices, Printing& printing,
                             TextStorage& storage)
    : printer_(printer), devices_(devices), printing_(printing), storage_(storage) {}

void PrinterOutput::beginPrinterPrint() {
  printing_.beginPrint(*this);
}

const DeviceEntry& PrinterOutput::availablePrinter() const {
  const DeviceEntry& entry = devices_.device(devices_.printerTarget().device);
  if (!entry.available) raiseError(device_error::kDeviceUnavailable);
  return entry;
}

std::uint8_t PrinterOutput::printWidth() const {
  availablePrinter();
  return devices_.printerTarget().width;
}

std::uint8_t PrinterOutput::printColumn() const {
  return availablePrinter().column;
}

void PrinterOutput::send(std::uint8_t byte) {
  const std::uint8_t status =
      printer_.printChar(printerNumber(devices_.printerTarget().device), byte);
  if (const ErrorCode error = statusError(status); error != 0) raiseError(error);
}

void PrinterOutput::writePrinterByte(std::uint8_t byte) {
  availablePrinter();
  DeviceEntry& entry = devices_.device(devices_.printerTarget().device);
  // The column changes only once the printer has taken the byte (and the LF after a CR),
  // so after a failure it still counts what is on the paper.
  send(byte);
  if (byte == kCarriageReturn) {
    send(kLineFeed);
    entry.column = 0;
    return;
  }
  if (byte < kFirstPrintable) return;
  ++entry.column;
  const std::uint8_t width = devices_.printerTarget().width;
  if (width != kUnlimitedWidth && entry.column >= width) writePrinterByte(kCarriageReturn);
}

TextValue PrinterOutput::makeCharText(std::int16_t code) {
  if (code < 0 || code > 0xFF) raiseError(device_error::kIllegalFunctionCall);
  const auto byte = static_cast<std::uint8_t>(code);
  return storage_.make(Bytes(&byte, 1));
}

}  // namespace tarvelin
