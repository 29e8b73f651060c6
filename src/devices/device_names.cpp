#include "devices/device_names.h"

#include <algorithm>
#include <string_view>

namespace tarvelin {

namespace {

// Only the letters a to z count as their capitals; every other byte stays as it is.
constexpr std::uint8_t toCapital(std::uint8_t c) {
  return (c >= 'a' && c <= 'z') ? static_cast<std::uint8_t>(c - 'a' + 'A') : c;
}

bool namesDevice(Bytes prefix, std::string_view device) {
  return prefix.size() == device.size() &&
         std::equal(prefix.begin(), prefix.end(), device.begin(), [](std::uint8_t a, char b) {
           return toCapital(a) == static_cast<std::uint8_t>(b);
         });
}

}  // namespace

std::optional<DevicePrefix> parseDevicePrefix(Bytes name) {
  const auto colon = std::find(name.begin(), name.end(), std::uint8_t{':'});
  if (colon == name.end()) return DevicePrefix{.rest = name};

  const std::size_t length = static_cast<std::size_t>(colon - name.begin());
  if (length == 0) return std::nullopt;
  const Bytes prefix = name.first(length);
  const Bytes rest = name.subspan(length + 1);

  if (length == 1) {
    const std::uint8_t letter = toCapital(prefix[0]);
    if (letter < 'A' || letter > 'Z') return std::nullopt;
    return DevicePrefix{.kind = DevicePrefix::Kind::Drive,
                        .drive = static_cast<std::uint8_t>(letter - 'A' + 1),
                        .rest = rest};
  }

  // The first row whose name matches wins, so the table's order is the order of matching.
  for (std::size_t row = 0; row < kDeviceCount; ++row) {
    if (namesDevice(prefix, kDeviceTableAtLoad[row].name)) {
      return DevicePrefix{
          .kind = DevicePrefix::Kind::Device, .device = static_cast<DeviceId>(row), .rest = rest};
    }
  }
  return std::nullopt;
}

}  // namespace tarvelin
