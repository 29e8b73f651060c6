#pragma once

// The printer print target on LPT1: every byte through the printer service, the status
// tests, the column and the automatic line end at the width.

#include <cstdint>

#include "devices/device_table.h"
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
  void writePrinterByte(std::uint8_t byte) { printItem(Bytes(&byte, 1), ItemEnd::Stay); }
  // A text of the one byte `code`; raises 5 outside 0..255.
  TextValue makeCharText(std::int16_t code);

  // The printer as a print target; each raises 68 when LPT1 has no port, before anything is
  // sent. An item's bytes go out as writePrinterByte sends each, and its line end is
  // writePrinterByte of a CR.
  PrintPosition printPosition() const override;
  void printItem(Bytes text, ItemEnd end) override;

 private:
  // The row of `device`; raises 68 when it has no port.
  DeviceEntry& availablePrinter(DeviceId device) const;
  // Sends `part` and its line end to printer `printer` as one run; keeps LPT1's column and
  // raises when the printer refused a byte.
  void send(DeviceEntry& entry, std::uint8_t printer, Bytes part, platform::RunEnd end);

  platform::Printer& printer_;
  DeviceTable& devices_;
  Printing& printing_;
  TextStorage& storage_;
};

}  // namespace tarvelin
