#include "devices/channels.h"

#include <new>

#include "devices/device_table.h"
#include "platform/file_names.h"
#include "runtime/error_codes.h"

namespace tarvelin {

namespace {
constexpr std::size_t kMaxComRestLength = 64;
}  // namespace

Devices::Devices(platform::Disk& disk, platform::Printer& printer, const PrintTarget& screen)
    : disk_(disk), printer_(printer), screen_(screen), table_(kDeviceTableAtLoad) {}

Devices::~Devices() {
  // Freed one by one rather than by the chain of destructors; the files themselves are closed
  // by closeAllChannels, since a close can raise and a destructor must not.
  while (head_) head_ = std::move(head_->next);
}

void Devices::initDevices() {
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

void Devices::requireAvailable(DeviceId id) const {
  if (id != DeviceId::DiskFile && !device(id).available) {
    raiseError(error::kDeviceUnavailable);
  }
}

void Devices::setDeviceWidth(Bytes deviceName, std::int16_t width) {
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

std::unique_ptr<Channel> Devices::allocateChannel() {
  if (channelMemoryLeft_) {
    if (*channelMemoryLeft_ == 0) raiseError(error::kOutOfMemory);
    --*channelMemoryLeft_;
  }
  try {
    return std::make_unique<Channel>();
  } catch (const std::bad_alloc&) {
    raiseError(error::kOutOfMemory);
  }
}

void Devices::openChannel(Bytes fileName, ChannelNumber number, ChannelMode mode) {
  const std::optional<DevicePrefix> prefix = parseDevicePrefix(fileName);
  if (!prefix) raiseError(error::kBadFileNumber);
  const DeviceId target =
      prefix->kind == DevicePrefix::Kind::Device ? prefix->device : DeviceId::DiskFile;

  // The serial ports take options after the colon rather than a file name.
  platform::FileControlName diskName;
  if (target == DeviceId::COM1 || target == DeviceId::COM2) {
    if (prefix->rest.size() > kMaxComRestLength) raiseError(error::kBadFileName);
  } else {
    const std::optional<platform::FileControlName> filled =
        platform::fillFileControlName(prefix->rest, prefix->drive);
    if (!filled) raiseError(error::kBadFileNumber);
    diskName = *filled;
  }

  if (number < 1 || number > kMaxChannelNumber) raiseError(error::kBadFileNumber);
  if (findChannel(number) != nullptr) raiseError(error::kFileAlreadyOpen);
  requireAvailable(target);
  if (target != DeviceId::DiskFile && !device(target).acceptsInput) {
    raiseError(error::kBadFileMode);
  }

  std::unique_ptr<Channel> channel = allocateChannel();
  channel->number = number;
  channel->mode = mode;
  channel->device = target;
  channel->width = target == DeviceId::DiskFile ? kUnlimitedWidth : device(target).width;

  if (target == DeviceId::DiskFile) {
    channel->fileName = diskName;
    // The Channel joins the list only once the file is open, so a failed open, whether the
    // platform reports it or a critical error abandons it, leaves the number free.
    const std::optional<platform::FileHandle> file = disk_.openFile(diskName, prefix->rest);
    if (!file) raiseError(error::kFileNotFound);
    channel->file = *file;
  }

  channel->next = std::move(head_);
  head_ = std::move(channel);

  // A failure while the first record is read leaves the Channel open, like any later read.
  if (head_->device == DeviceId::DiskFile) {
    head_->nextRecord = 0;
    readRecord(*head_);
  }
}

void Devices::closeAllChannels() {
  while (head_) {
    // Out of the list before its file is closed: a close that raises must not leave the
    // Channel behind to be closed again, and fail again, by every later restart and end.
    const std::unique_ptr<Channel> channel = std::move(head_);
    head_ = std::move(channel->next);
    if (channel->device == DeviceId::DiskFile) disk_.closeFile(channel->file);
  }
}

Channel* Devices::findChannel(ChannelNumber number) {
  for (Channel* channel = head_.get(); channel != nullptr; channel = channel->next.get()) {
    if (channel->number == number) return channel;
  }
  return nullptr;
}

Channel& Devices::requireChannel(ChannelNumber number) {
  Channel* channel = findChannel(number);
  if (channel == nullptr) raiseError(error::kBadFileNumber);
  return *channel;
}

std::size_t Devices::openChannels() const {
  std::size_t count = 0;
  for (const Channel* channel = head_.get(); channel != nullptr; channel = channel->next.get()) {
    ++count;
  }
  return count;
}

}  // namespace tarvelin
