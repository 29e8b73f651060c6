#pragma once

// The eight named devices, each with its availability, width and column, and the settings of
// the printer print target that prints through LPT1's row.

#include <array>
#include <cstdint>
#include <string_view>

#include "platform/bytes.h"
#include "platform/platform.h"
#include "runtime/print_target.h"

namespace tarvelin {

inline constexpr std::uint8_t kDefaultPrinterWidth = 80;

// The eight named devices in table order, which is also the order names are matched in.
enum class DeviceId : std::uint8_t { KYBD, SCRN, CAS1, COM1, COM2, LPT1, LPT2, LPT3, DiskFile };
inline constexpr std::size_t kDeviceCount = 8;

struct DeviceEntry {
  std::string_view name;
  bool acceptsInput = false;
  bool available = false;
  std::uint8_t width = 0;
  std::uint8_t column = 0;
};

// The table as it stands when the program is loaded. Availability is decided by initDevices;
// SCRN takes its width and column from the screen there.
inline constexpr std::array<DeviceEntry, kDeviceCount> kDeviceTableAtLoad{{
    {.name = "KYBD", .acceptsInput = true, .available = true},
    {.name = "SCRN", .available = true},
    {.name = "CAS1"},
    {.name = "COM1"},
    {.name = "COM2"},
    {.name = "LPT1", .width = kDefaultPrinterWidth},
    {.name = "LPT2", .width = kDefaultPrinterWidth},
    {.name = "LPT3", .width = kDefaultPrinterWidth},
}};

// LPT1, LPT2 and LPT3 are printers 0, 1 and 2 of the printer service.
inline constexpr bool isPrinter(DeviceId id) {
  return id == DeviceId::LPT1 || id == DeviceId::LPT2 || id == DeviceId::LPT3;
}
inline constexpr std::uint8_t printerNumber(DeviceId id) {
  return static_cast<std::uint8_t>(static_cast<std::uint8_t>(id) -
                                   static_cast<std::uint8_t>(DeviceId::LPT1));
}

// The printer print target's own settings; the printer output reads them.
struct PrinterTargetSettings {
  DeviceId device = DeviceId::LPT1;
  std::uint8_t width = kDefaultPrinterWidth;
};

class DeviceTable {
 public:
  // `screen` gives SCRN its width and column.
  DeviceTable(platform::Printer& printer, const PrintTarget& screen);

  void initDevices();
  void setDeviceWidth(Bytes deviceName, std::int16_t width);
  void setDeviceWidth(std::string_view deviceName, std::int16_t width) {
    setDeviceWidth(bytesOf(deviceName), width);
  }

  DeviceEntry& device(DeviceId id) { return table_[static_cast<std::size_t>(id)]; }
  const DeviceEntry& device(DeviceId id) const { return table_[static_cast<std::size_t>(id)]; }
  PrinterTargetSettings& printerTarget() { return printerTarget_; }
  // Raises 68 "Device Unavailable" for a device row that is not available; a disk file always
  // is.
  void requireAvailable(DeviceId id) const;

 private:
  platform::Printer& printer_;
  const PrintTarget& screen_;
  std::array<DeviceEntry, kDeviceCount> table_;
  PrinterTargetSettings printerTarget_;
};

}  // namespace tarvelin
