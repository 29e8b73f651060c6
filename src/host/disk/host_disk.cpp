#include "host/disk/host_disk.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>

namespace tarvelin::host {

namespace {

// The error numbers the critical-error handler is given, as the disk service numbers them.
constexpr std::uint8_t kDriveNotReady = 2;
constexpr std::uint8_t kReadFault = 11;

constexpr std::uint8_t kDriveA = 1;
constexpr std::uint8_t kDriveB = 2;
constexpr std::uint8_t kLastDrive = 26;

struct DirCloser {
  void operator()(DIR* dir) const { ::closedir(dir); }
};

}  // namespace

HostDisk::HostDisk(DriveMap drives, LineEnds lineEnds, Encoding encoding, FileAccess access)
    : drives_(std::move(drives)),
      lineEnds_(lineEnds),
      encoding_(encoding),
      linkResolution_(access.links),
      readAt_(std::move(access.readAt)) {}

void HostDisk::criticalError(std::uint8_t dosError) {
  if (handlers_ != nullptr) handlers_->onCriticalError(dosError);
  throw std::logic_error("host disk: a hardware failure with no handler installed");
}

UniqueFd HostDisk::openDriveDirectory(std::uint8_t drive) {
  const auto& directory = drives_.directories[drive - 1];
  if (!directory) {
    // A and B are the floppy drives every PC has, so without a disk they are not ready;
    // any other letter without a directory is no drive at all and the file is not found.
    if (drive == kDriveA || drive == kDriveB) criticalError(kDriveNotReady);
    return UniqueFd();
  }
  UniqueFd fd(::open(directory->c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!fd.valid()) criticalError(kDriveNotReady);
  return fd;
}

bool HostDisk::usableEntry(int directory, const std::string& entry) {
  const UniqueFd path = openBeneath(directory, entry, O_PATH, linkResolution_);
  struct stat status {};
  return path.valid() && ::fstat(path.get(), &status) == 0 && S_ISREG(status.st_mode);
}

std::optional<platform::FileHandle> HostDisk::openStandardInput() {
  standardInputNext_ = false;
  // There is only one reading of a pipe.
  if (!standardInput_.valid()) return std::nullopt;
  const platform::FileHandle handle = nextHandle_++;
  OpenFile& open = files_[handle];
  open.fd = std::move(standardInput_);
  open.inOrder = true;
  if (openObserver_) openObserver_(std::string(kStandardInputName));
  return handle;
}

std::optional<platform::FileHandle> HostDisk::openFile(const platform::FileControlName& name,
                                                       Bytes typed) {
  if (standardInputNext_) return openStandardInput();
  const std::uint8_t drive = name.drive == 0 ? drives_.currentDrive : name.drive;
  if (drive < 1 || drive > kLastDrive) return std::nullopt;
  const UniqueFd directory = openDriveDirectory(drive);
  if (!directory.valid()) return std::nullopt;

  const DirectoryNames& names = directoryNames(directory.get());
  const std::span<const std::string> entries = names.entries();
  const std::optional<std::size_t> chosen =
      chooseEntry(TypedName{name.name, typed}, names,
                  [&](std::size_t i) { return usableEntry(directory.get(), entries[i]); });
  if (!chosen) return std::nullopt;

  // The entry may have been swapped since it was looked at; the open resolves it again under
  // the same rules, and the second look at the type refuses whatever is no file now.
  UniqueFd file = openBeneath(directory.get(), entries[*chosen], O_RDONLY | O_NONBLOCK | O_NOCTTY,
                              linkResolution_);
  if (!file.valid()) {
    if (errno == EIO) criticalError(kReadFault);
    return std::nullopt;
  }
  struct stat status {};
  if (::fstat(file.get(), &status) != 0 || !S_ISREG(status.st_mode)) return std::nullopt;

  const platform::FileHandle handle = nextHandle_++;
  OpenFile& open = files_[handle];
  open.fd = std::move(file);
  open.length = static_cast<std::uint64_t>(status.st_size);
  if (openObserver_) openObserver_(entries[*chosen]);
  return handle;
}

std::vector<std::string> HostDisk::readEntries(int directory) {
  ++directoryReads_;
  // The listing gets a descriptor of its own, since closedir closes the one it is given.
  UniqueFd listingFd(::dup(directory));
  if (!listingFd.valid()) criticalError(kDriveNotReady);
  std::unique_ptr<DIR, DirCloser> listing(::fdopendir(listingFd.get()));
  if (!listing) criticalError(kDriveNotReady);
  listingFd.release();

  std::vector<std::string> entries;
  for (;;) {
    errno = 0;
    const dirent* entry = ::readdir(listing.get());
    if (entry == nullptr) {
      if (errno != 0) criticalError(kDriveNotReady);
      break;
    }
    const std::string_view entryName(entry->d_name);
    if (entryName != "." && entryName != "..") entries.emplace_back(entryName);
  }
  return entries;
}

const DirectoryNames& HostDisk::directoryNames(int directory) {
  struct stat status {};
  if (::fstat(directory, &status) != 0) criticalError(kDriveNotReady);
  const auto same = [](const timespec& a, const timespec& b) {
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
  };
  if (keepReadings_ && reading_ && reading_->device == status.st_dev &&
      reading_->inode == status.st_ino && same(reading_->modified, status.st_mtim) &&
      same(reading_->changed, status.st_ctim)) {
    return reading_->names;
  }
  // The times are taken before the entries, so that a change made while they are read shows
  // as a change at the next look.
  reading_.reset();
  DirectoryNames names(readEntries(directory));
  reading_ = DirectoryReading{status.st_dev, status.st_ino, status.st_mtim, status.st_ctim,
                              std::move(names)};
  return reading_->names;
}

HostDisk::AheadRead HostDisk::readAhead(OpenFile& file, std::uint64_t offset,
                                        std::vector<std::uint8_t>& into) {
  const bool bounded = file.length != 0;
  const std::uint64_t left = !bounded               ? kReadAheadBytes
                             : offset < file.length ? file.length - offset
                                                    : 0;
  const auto wanted = static_cast<std::size_t>(std::min<std::uint64_t>(left, kReadAheadBytes));
  if (into.size() < wanted) into.resize(wanted);
  std::uint8_t* const bytes = into.data();
  AheadRead read;
  while (read.count < wanted) {
    const ssize_t n = readPart(file, bytes + read.count, wanted - read.count, offset + read.count);
    if (n < 0) {
      if (errno == EINTR) continue;
      criticalError(kReadFault);
    }
    if (n == 0) {
      read.reachesEnd = true;
      break;
    }
    read.count += static_cast<std::size_t>(n);
  }
  if (bounded && read.count == left) read.reachesEnd = true;
  return read;
}

ssize_t HostDisk::readPart(OpenFile& file, std::uint8_t* into, std::size_t count,
                           std::uint64_t offset) {
  if (!file.inOrder) return readAt_(file.fd.get(), into, count, static_cast<off_t>(offset));
  // The listing reads forward only; any other offset of a pipe is lost to it.
  if (offset != file.streamNext) {
    errno = ESPIPE;
    return -1;
  }
  // A pipe may keep the listing waiting for as long as its writer likes, and the program
  // must still hear that it is to end, or see its window resized, meanwhile.
  constexpr int kWaitCheckMilliseconds = 100;
  pollfd readable{file.fd.get(), POLLIN, 0};
  while (::poll(&readable, 1, kWaitCheckMilliseconds) <= 0) {
    if (waitCheck_ && !waitCheck_()) {
      errno = EIO;
      return -1;
    }
  }
  const ssize_t n = ::read(file.fd.get(), into, count);
  // A descriptor another program set not to wait had its bytes taken by someone else.
  if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) errno = EINTR;
  if (n > 0) file.streamNext += static_cast<std::uint64_t>(n);
  return n;
}

void HostDisk::fillWindow(OpenFile& file, std::uint64_t offset) {
  // Empty first, so that a read error leaves no stale bytes that could pass for the file.
  file.windowBytes = 0;
  file.windowStart = offset;
  file.windowReachesEnd = false;
  const AheadRead read = readAhead(file, offset, file.window);
  file.windowReachesEnd = read.reachesEnd;
  file.windowBytes = read.count;
}

void HostDisk::decideTranslation(OpenFile& file) {
  if (lineEnds_ == LineEnds::Auto || encoding_ == Encoding::Auto) {
    // The sample is the first window, which a listing reads first anyway.
    static_assert(kReadAheadBytes >= kLineEndsSample);
    fillWindow(file, 0);
    const Bytes sample(file.window.data(), std::min(file.windowBytes, kLineEndsSample));
    const bool wholeFile = file.windowReachesEnd && file.windowBytes == sample.size();
    file.unixText = lineEnds_ == LineEnds::Auto ? isUnixText(sample) : lineEnds_ == LineEnds::Unix;
    file.utf8 =
        encoding_ == Encoding::Auto ? isUtf8Text(sample, wholeFile) : encoding_ == Encoding::Utf8;
  } else {
    file.unixText = lineEnds_ == LineEnds::Unix;
    file.utf8 = encoding_ == Encoding::Utf8;
  }
  file.translationKnown = true;
  if (!file.translated()) return;
  // Whatever was read already is the start of the file, and becomes the first translated
  // window.
  file.raw.assign(file.window.begin(),
                  file.window.begin() + static_cast<std::ptrdiff_t>(file.windowBytes));
  file.rawNext = file.windowBytes;
  file.window.clear();
  appendTranslated(file, file.raw, file.windowReachesEnd);
  file.windowStart = 0;
  file.windowBytes = file.window.size();
}

void HostDisk::appendTranslated(OpenFile& file, Bytes raw, bool last) {
  if (!file.utf8) {
    appendWithCrBeforeLf(raw, file.window);
  } else if (!file.unixText) {
    file.decoder.decode(raw, last, file.window);
  } else {
    // LF is below 80h and passes the decoding as it is, so the order of the two is free.
    file.decoded.clear();
    file.decoder.decode(raw, last, file.decoded);
    appendWithCrBeforeLf(file.decoded, file.window);
  }
}

void HostDisk::fillTranslatedWindow(OpenFile& file, std::uint64_t offset) {
  if (offset < file.windowStart) {
    file.window.clear();
    file.windowStart = 0;
    file.windowBytes = 0;
    file.windowReachesEnd = false;
    file.rawNext = 0;
    file.decoder = CodePageDecoder();
  }
  while (!file.windowReachesEnd &&
         offset + platform::kRecordBytes > file.windowStart + file.windowBytes) {
    // The bytes from the record on stay, since the record may begin in this window and end
    // in the next.
    const std::uint64_t end = file.windowStart + file.windowBytes;
    const std::uint64_t keep = std::clamp(offset, file.windowStart, end);
    file.window.erase(file.window.begin(),
                      file.window.begin() + static_cast<std::ptrdiff_t>(keep - file.windowStart));
    file.windowStart = keep;
    file.windowBytes = file.window.size();
    const AheadRead read = readAhead(file, file.rawNext, file.raw);
    file.rawNext += read.count;
    file.windowReachesEnd = read.reachesEnd;
    appendTranslated(file, Bytes(file.raw.data(), read.count), read.reachesEnd);
    file.windowBytes = file.window.size();
  }
}

HostDisk::OpenFile* HostDisk::findOpenFile(platform::FileHandle file) {
  // A listing reads one file record after record, so the file of the last read is nearly
  // always the one asked for again.
  if (lastOpen_ != nullptr && file == lastHandle_) return lastOpen_;
  const auto found = files_.find(file);
  if (found == files_.end()) return nullptr;
  lastHandle_ = file;
  lastOpen_ = &found->second;
  return lastOpen_;
}

platform::RecordRead HostDisk::readRecord(platform::FileHandle file, std::uint32_t record,
                                          std::span<std::uint8_t, platform::kRecordBytes> buffer) {
  OpenFile* const open = findOpenFile(file);
  if (open == nullptr) return platform::RecordRead::NoData;

  const std::uint64_t offset = std::uint64_t{record} * platform::kRecordBytes;
  // The records that follow one another lie whole in the window that the first of them
  // filled; only the first record of a window and the last of the file need more.
  if (offset >= open->windowStart &&
      offset - open->windowStart + platform::kRecordBytes <= open->windowBytes) {
    std::memcpy(buffer.data(), open->window.data() + (offset - open->windowStart),
                platform::kRecordBytes);
    return platform::RecordRead::Whole;
  }

  return readRecordBeyondWindow(*open, offset, buffer);
}

platform::RecordRead HostDisk::readRecordBeyondWindow(
    OpenFile& open, std::uint64_t offset, std::span<std::uint8_t, platform::kRecordBytes> buffer) {
  const auto available = [&]() -> std::uint64_t {
    const std::uint64_t end = open.windowStart + open.windowBytes;
    return offset >= open.windowStart && offset < end ? end - offset : 0;
  };
  if (!open.translationKnown) decideTranslation(open);
  const bool whole = offset >= open.windowStart &&
                     offset - open.windowStart + platform::kRecordBytes <= open.windowBytes;
  if (open.translated()) {
    fillTranslatedWindow(open, offset);
  } else if (!whole && (offset < open.windowStart || !open.windowReachesEnd)) {
    // A window that reaches the end of the file already holds all there is from its start on.
    fillWindow(open, offset);
  }

  const std::size_t count =
      static_cast<std::size_t>(std::min<std::uint64_t>(available(), platform::kRecordBytes));
  if (count == 0) return platform::RecordRead::NoData;
  std::memcpy(buffer.data(), open.window.data() + (offset - open.windowStart), count);
  std::fill(buffer.begin() + static_cast<std::ptrdiff_t>(count), buffer.end(), 0);
  return count == platform::kRecordBytes ? platform::RecordRead::Whole
                                         : platform::RecordRead::Partial;
}

void HostDisk::closeFile(platform::FileHandle file) {
  if (lastOpen_ != nullptr && file == lastHandle_) lastOpen_ = nullptr;
  files_.erase(file);
}

}  // namespace tarvelin::host
