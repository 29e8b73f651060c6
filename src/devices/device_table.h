#pragma once

// The device table as it stands when the program is loaded, in table order. Availability is
// decided by initDevices; SCRN takes its width and column from the screen there.

#include <array>

#include "devices/channels.h"

namespace tarvelin {

inline constexpr std::array<DeviceEntry, kDeviceCount> kDeviceTableAtLoad{{
    // name, acceptsInput, available, width, column
    {"KYBD", true, true, 0, 0},
    {"SCRN", false, true, 0, 0},
    {"CAS1", false, false, 0, 0},
    {"COM1", false, false, 0, 0},
    {"COM2", false, false, 0, 0},
    {"LPT1", false, false, kDefaultPrinterWidth, 0},
    {"LPT2", false, false, kDefaultPrinterWidth, 0},
    {"LPT3", false, false, kDefaultPrinterWidth, 0},
}};

// LPT1, LPT2 and LPT3 are printers 0, 1 and 2 of the printer service.
inline constexpr bool isPrinter(DeviceId id) {
  return id == DeviceId::LPT1 || id == DeviceId::LPT2 || id == DeviceId::LPT3;
}
inline constexpr std::uint8_t printerNumber(DeviceId id) {
  return static_cast<std::uint8_t>(static_cast<std::uint8_t>(id) -
                                   static_cast<std::uint8_t>(DeviceId::LPT1));
}

}  // namespace tarvelin
