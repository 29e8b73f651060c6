// The file-name path on arbitrary names: parseDevicePrefix, fillFileControlName, the checks of
// openChannel in their order, and setDeviceWidth, each against the rules written out plainly
// here.
//
// Input: an option byte (bits 0-2: LPT1..LPT3 have a port; bit 3: open the name a second
// time; bit 4: a 16-bit channel number instead of one byte), the channel number, then the
// name (at most 255 bytes, as a text holds).

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "devices/channel_reader.h"
#include "devices/device_machine.h"
#include "devices/device_names.h"
#include "fuzz_check.h"
#include "fuzz_input.h"
#include "platform/file_names.h"

namespace tarvelin::fuzz {
namespace {

using FileName = std::array<std::uint8_t, 11>;

// The device names by DeviceId, spelt out again so that a change of the table's order or
// spelling shows.
constexpr std::array<std::string_view, kDeviceCount> kNames = {"KYBD", "SCRN", "CAS1", "COM1",
                                                               "COM2", "LPT1", "LPT2", "LPT3"};

constexpr std::uint8_t kCurrentDrive = 3;

// The files on the machine: where they are and their blank-filled names in capitals.
struct KnownFile {
  std::string_view typed;
  std::uint8_t drive;
  std::string_view filled;
};
constexpr std::array<KnownFile, 4> kFiles{{
    {"PROG.BAS", kCurrentDrive, "PROG    BAS"},
    {"A", 1, "A          "},
    {"LIST.TXT", 2, "LIST    TXT"},
    {"READ ME", kCurrentDrive, "READ ME    "},
}};

std::uint8_t capital(std::uint8_t c) {
  return c >= 'a' && c <= 'z' ? static_cast<std::uint8_t>(c - 'a' + 'A') : c;
}

bool anyBelowBlank(Bytes bytes) {
  return std::any_of(bytes.begin(), bytes.end(), [](std::uint8_t c) { return c < 0x20; });
}

struct ExpectedPrefix {
  DevicePrefix::Kind kind = DevicePrefix::Kind::None;
  std::uint8_t drive = 0;
  DeviceId device = DeviceId::DiskFile;
  std::size_t restOffset = 0;
};

std::optional<ExpectedPrefix> expectPrefix(Bytes name) {
  const auto colon = std::find(name.begin(), name.end(), std::uint8_t{':'});
  if (colon == name.end()) return ExpectedPrefix{};
  const auto before = static_cast<std::size_t>(colon - name.begin());
  if (before == 0) return std::nullopt;
  if (before == 1) {
    const std::uint8_t letter = capital(name[0]);
    if (letter < 'A' || letter > 'Z') return std::nullopt;
    return ExpectedPrefix{DevicePrefix::Kind::Drive, static_cast<std::uint8_t>(letter - 'A' + 1),
                          DeviceId::DiskFile, 2};
  }
  for (std::size_t row = 0; row < kNames.size(); ++row) {
    const std::string_view device = kNames[row];
    if (device.size() != before) continue;
    bool same = true;
    for (std::size_t i = 0; i < before; ++i) {
      same = same && capital(name[i]) == static_cast<std::uint8_t>(device[i]);
    }
    if (same) {
      return ExpectedPrefix{DevicePrefix::Kind::Device, 0, static_cast<DeviceId>(row), before + 1};
    }
  }
  return std::nullopt;
}

// The 8 + 3 name read the other way round from the program: split at the first dot.
std::optional<FileName> expectFill(Bytes rest) {
  FileName out;
  out.fill(' ');
  const auto dotAt = std::find(rest.begin(), rest.end(), std::uint8_t{'.'});
  const auto dot = static_cast<std::size_t>(dotAt - rest.begin());
  if (dotAt == rest.end() || dot >= out.size()) {
    // No dot among the characters that fill the name: eleven at most, the rest ignored.
    const Bytes used = rest.first(std::min(rest.size(), out.size()));
    if (anyBelowBlank(used)) return std::nullopt;
    std::copy(used.begin(), used.end(), out.begin());
    return out;
  }
  // No name before the dot, or a dot that falls inside the extension.
  if (dot == 0 || dot > 8) return std::nullopt;
  const Bytes base = rest.first(dot);
  if (anyBelowBlank(base)) return std::nullopt;
  std::copy(base.begin(), base.end(), out.begin());
  Bytes after = rest.subspan(dot + 1);
  // With the name part full, further dots are skipped.
  while (!after.empty() && after.front() == '.') after = after.subspan(1);
  const Bytes extension = after.first(std::min<std::size_t>(after.size(), 3));
  if (anyBelowBlank(extension)) return std::nullopt;
  if (std::find(extension.begin(), extension.end(), std::uint8_t{'.'}) != extension.end()) {
    return std::nullopt;
  }
  std::copy(extension.begin(), extension.end(), out.begin() + 8);
  return out;
}

bool isPrinterId(DeviceId id) {
  return id == DeviceId::LPT1 || id == DeviceId::LPT2 || id == DeviceId::LPT3;
}

bool availableAtStart(DeviceId id, std::uint8_t ports) {
  switch (id) {
    case DeviceId::KYBD:
    case DeviceId::SCRN:
    case DeviceId::DiskFile:
      return true;
    case DeviceId::CAS1:
    case DeviceId::COM1:
    case DeviceId::COM2:
      return false;
    case DeviceId::LPT1:
      return (ports & 1) != 0;
    case DeviceId::LPT2:
      return (ports & 2) != 0;
    case DeviceId::LPT3:
      return (ports & 4) != 0;
  }
  return false;
}

bool fileExists(std::uint8_t drive, const FileName& name) {
  const std::uint8_t onDrive = drive == 0 ? kCurrentDrive : drive;
  FileName wanted = name;
  std::transform(wanted.begin(), wanted.end(), wanted.begin(), capital);
  return std::any_of(kFiles.begin(), kFiles.end(), [&](const KnownFile& file) {
    return file.drive == onDrive && std::equal(wanted.begin(), wanted.end(), file.filled.begin());
  });
}

// What the first open of `name` on `number` must raise, 0 for none.
ErrorCode expectOpen(Bytes name, ChannelNumber number, std::uint8_t ports) {
  const std::optional<ExpectedPrefix> prefix = expectPrefix(name);
  if (!prefix) return 52;
  const DeviceId target = prefix->device;
  const Bytes rest = name.subspan(prefix->restOffset);
  if (target == DeviceId::COM1 || target == DeviceId::COM2) {
    if (rest.size() > 64) return 64;
  } else if (!expectFill(rest)) {
    return 52;
  }
  if (number < 1 || number > 127) return 52;
  if (!availableAtStart(target, ports)) return 68;
  if (target == DeviceId::SCRN || isPrinterId(target)) return 54;
  if (target == DeviceId::DiskFile && !fileExists(prefix->drive, *expectFill(rest))) return 53;
  return 0;
}

void checkPrefix(Bytes name) {
  const std::optional<DevicePrefix> actual = parseDevicePrefix(name);
  const std::optional<ExpectedPrefix> expected = expectPrefix(name);
  FUZZ_CHECK(actual.has_value() == expected.has_value());
  if (!actual) return;
  FUZZ_CHECK(actual->kind == expected->kind);
  if (actual->kind == DevicePrefix::Kind::Drive) {
    FUZZ_CHECK(actual->drive >= 1 && actual->drive <= 26);
    FUZZ_CHECK(actual->drive == expected->drive);
  }
  if (actual->kind == DevicePrefix::Kind::Device) FUZZ_CHECK(actual->device == expected->device);
  // The rest is the name's own bytes after the colon, not a copy.
  FUZZ_CHECK(actual->rest.data() == name.data() + expected->restOffset);
  FUZZ_CHECK(actual->rest.size() == name.size() - expected->restOffset);

  const std::optional<platform::FileControlName> filled =
      platform::fillFileControlName(actual->rest, actual->drive);
  const std::optional<FileName> expectedName = expectFill(actual->rest);
  FUZZ_CHECK(filled.has_value() == expectedName.has_value());
  if (!filled) return;
  FUZZ_CHECK(filled->drive == actual->drive);
  FUZZ_CHECK(filled->name == *expectedName);
  for (std::uint8_t c : filled->name) FUZZ_CHECK(c >= 0x20 && c != '.');
}

void checkOpen(Bytes name, ChannelNumber number, std::uint8_t options) {
  const std::uint8_t ports = options & 7;
  devtest::DeviceMachine machine;
  machine.vm.setCurrentDrive(kCurrentDrive);
  for (std::uint8_t printer = 0; printer < 3; ++printer) {
    machine.vm.setPortPresent(printer, (ports >> printer & 1) != 0);
  }
  for (const KnownFile& file : kFiles) machine.vm.addFile(file.typed, "10 A\r\n\x1A", file.drive);
  DeviceTable& devices = machine.devices;
  ChannelReader& channels = machine.channels;
  devices.initDevices();

  const ErrorCode expected = expectOpen(name, number, ports);
  const ErrorCode first =
      devtest::raisedBy([&] { channels.openChannel(name, number, ChannelMode::Input); });
  FUZZ_CHECK(first == expected);
  FUZZ_CHECK(channels.openChannels() == (first == 0 ? 1U : 0U));
  if (first == 0) {
    const Channel* channel = channels.findChannel(number);
    FUZZ_CHECK(channel != nullptr);
    const std::optional<ExpectedPrefix> prefix = expectPrefix(name);
    FUZZ_CHECK(channel->device == prefix->device);
    if (channel->device == DeviceId::DiskFile) {
      FUZZ_CHECK(channel->width == kUnlimitedWidth);
      FUZZ_CHECK(channel->fileName.drive == prefix->drive);
      FUZZ_CHECK(channel->fileName.name == *expectFill(name.subspan(prefix->restOffset)));
      FUZZ_CHECK(machine.vm.openFiles() == 1);
      FUZZ_CHECK(channels.isEndOfFile(number) == 0);
    } else {
      FUZZ_CHECK(channel->width == devices.device(channel->device).width);
      FUZZ_CHECK(machine.vm.openFiles() == 0);
    }
  } else {
    // A failed open leaves nothing open behind it, not even the file.
    FUZZ_CHECK(machine.vm.openFiles() == 0);
  }

  if ((options & 8) != 0) {
    const ErrorCode second =
        devtest::raisedBy([&] { channels.openChannel(name, number, ChannelMode::Input); });
    FUZZ_CHECK(second == (first == 0 ? 55 : first));
    FUZZ_CHECK(channels.openChannels() == (first == 0 ? 1U : 0U));
  }

  channels.closeAllChannels();
  FUZZ_CHECK(channels.openChannels() == 0);
  FUZZ_CHECK(machine.vm.openFiles() == 0);

  // The same name as a device whose width is set; the channel number serves as the width.
  const std::optional<ExpectedPrefix> prefix = expectPrefix(name);
  ErrorCode expectedWidth = 0;
  if (!prefix || prefix->kind != DevicePrefix::Kind::Device) {
    expectedWidth = 64;
  } else if (!availableAtStart(prefix->device, ports)) {
    expectedWidth = 68;
  } else if (!isPrinterId(prefix->device)) {
    expectedWidth = 5;
  }
  const auto lowBits = static_cast<std::uint8_t>(number & 0xFF);
  FUZZ_CHECK(devtest::raisedBy([&] { devices.setDeviceWidth(name, number); }) == expectedWidth);
  if (expectedWidth == 0) {
    FUZZ_CHECK(devices.device(prefix->device).width == lowBits);
    const std::uint8_t targetWidth = devices.printerTarget().width;
    FUZZ_CHECK(targetWidth == (prefix->device == DeviceId::LPT1 ? lowBits : kDefaultPrinterWidth));
  } else {
    FUZZ_CHECK(devices.printerTarget().width == kDefaultPrinterWidth);
  }
}

}  // namespace
}  // namespace tarvelin::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace tarvelin;
  fuzz::FuzzInput input(data, size);
  const std::uint8_t options = input.takeByte();
  const ChannelNumber number = (options & 16) != 0 ? input.takeInt16() : input.takeByte();
  const Bytes name = input.takeBytes(kMaxTextLength);
  fuzz::checkPrefix(name);
  fuzz::checkOpen(name, number, options);
  return 0;
}
