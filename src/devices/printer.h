#pragma once

// The printer print target on LPT1: every byte through the printer service, the status
// tests, the column and the automatic line end at the width.

#include <array>
#include <cstdint>

#include "devices/device_table.h"
#include "platform/control_codes.h"
#include "platform/platform.h"
#include "runtime/print_target.h"
#include "runtime/text_storage.h"

namespace tarvelin {

class PrinterOutput final : public PrintTarget {
 public:
  PrinterOutput(platform::Printer& printer, DeviceTable& devices, Printing& printing,
                TextStorage& storage);

  void beginPrinterPrint();
  // Sends `byte` (and an LF after a CR), raises 27, 25 or 24 on a bad status, keeps LPT1's
  // column and ends the line at the width.
  void writePrinterByte(std::uint8_t byte);
  // The bytes of a text in order, each as writePrinterByte sends it.
  void writePrinterText(Bytes text);
  // A text of the one byte `code`; raises 5 outside 0..255.
  TextValue makeCharText(std::int16_t code);

  // The printer as a print target; raise 68 when LPT1 has no port.
  std::uint8_t printWidth() const;
  std::uint8_t printColumn() const;
  PrintPosition printPosition() const override;
  void printChar(std::uint8_t code) override { writePrinterByte(code); }
  void printChars(Bytes text) override { writePrinterText(text); }
  void printLineEnd() override { writePrinterByte(platform::control::kCarriageReturn); }
  void printWithLineEnd(Bytes text) override;

 private:
  // LPT1's row; raises 68 "Device Unavailable" when it has no port.
  DeviceEntry& availablePrinter() const;
  // One byte to the printer service; raises on a bad status.
  void send(std::uint8_t byte);
  // writePrinterByte on the row availablePrinter gave.
  void writeTo(DeviceEntry& entry, std::uint8_t byte);
  // CR and LF in one call to the printer service; the column becomes 0 once both are taken.
  void sendLineEnd(DeviceEntry& entry);
  // Bytes as printChars takes them; raises for the one the printer refused.
  void sendRun(Bytes run);

  platform::Printer& printer_;
  DeviceTable& devices_;
  Printing& printing_;
  TextStorage& storage_;
  // A listed line and its CR LF, gathered so that they go to the printer in one call.
  std::array<std::uint8_t, kMaxTextLength + 2> line_{};
};

}  // namespace tarvelin
