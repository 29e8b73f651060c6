#pragma once

// The rule that splits a typed name into a drive or a device before the colon and the rest.

#include <cstdint>
#include <optional>

#include "devices/device_table.h"
#include "platform/bytes.h"

namespace tarvelin {

// What parseDevicePrefix finds before the colon.
struct DevicePrefix {
  enum class Kind : std::uint8_t { None, Drive, Device } kind = Kind::None;
  std::uint8_t drive = 0;                // Kind::Drive: 1..26
  DeviceId device = DeviceId::DiskFile;  // Kind::Device
  Bytes rest;                            // everything after the colon (or the whole name)
};

// nullopt: the name is bad.
std::optional<DevicePrefix> parseDevicePrefix(Bytes name);

}  // namespace tarvelin
