#include "devices/device_table.h"

#include <optional>

#include "devices/device_names.h"
#include "runtime/error_codes.h"

namespace tarvelin {

DeviceTable::DeviceTable(platform::Printer& printer, const PrintTarget& screen)
    : printer_(printer), screen_(screen), table_(kDeviceTableAtLoad) {}

void DeviceTable::initDevices() {
  printerTarget_ = PrinterTargetSettings{DeviceId::LPT1, kDefaultPrinterWidth};
  for (DeviceId id : {DeviceId::LPT3, DeviceId::LPT2, DeviceId::LPT1}) {
    const std::uint8_t number = printerNumber(id);
    const bool present = printer_.portPresent(number);
    device(id).available = present;
    // A printer that is switched off still has its port; its state shows in the status of
    // the first byte sent, so the status of the initialisation tells nothing worth keeping.
    if (present) static_cast<void>(printer_.initialisePort(number));
  }
  for (DeviceId id : {DeviceId::COM2, DeviceId::COM1, DeviceId::CAS1}) {
    device(id).available = false;
  }
  device(DeviceId::SCRN).available = true;
  device(DeviceId::KYBD).available = true;
  const PrintPosition screen = screen_.printPosition();
  device(DeviceId::SCRN).width = screen.width;
  device(DeviceId::SCRN).column = screen.column;
}

void DeviceTable::requireAvailable(DeviceId id) const {
  if (id != DeviceId::DiskFile && !device(id).available) {
    raiseError(error::kDeviceUnavailable);
  }
}

void DeviceTable::setDeviceWidth(Bytes deviceName, std::int16_t width) {
  // A name without a colon, with a bad prefix or with a drive names no device whose width
  // could be set.
  const std::optional<DevicePrefix> prefix = parseDevicePrefix(deviceName);
  if (!prefix || prefix->kind != DevicePrefix::Kind::Device) {
    raiseError(error::kBadFileName);
  }
  const DeviceId id = prefix->device;
  requireAvailable(id);
  // Only the printers have a width of their own here: the screen's follows its display mode,
  // which this program never changes, and the keyboard has none.
  if (!isPrinter(id)) raiseError(error::kIllegalFunctionCall);
  const auto lowBits = static_cast<std::uint8_t>(width & 0xFF);
  device(id).width = lowBits;
  if (id == printerTarget_.device) printerTarget_.width = lowBits;
}

}  // namespace tarvelin
