#pragma once

// The disk service on the host: drive letters stand for directories, a typed name is matched
// against the entries of its drive's directory, and records are served from large reads of
// the host file, with the LFs of a Unix text file given as CR LF and the characters of a
// UTF-8 file as code-page bytes.

#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "host/disk/drive_map.h"
#include "host/disk/line_ends.h"
#include "host/disk/name_match.h"
#include "host/disk/open_beneath.h"
#include "host/disk/text_encoding.h"
#include "host/unique_fd.h"
#include "platform/platform.h"

namespace tarvelin::host {

// What standard input is called where a file's name would be: on stderr and in job titles.
inline constexpr std::string_view kStandardInputName = "standard input";

using ReadAt = std::function<ssize_t(int fd, void* buffer, std::size_t count, off_t offset)>;

// How the disk reaches the host's files: the one call every byte is read with (another read
// than pread(2) can bring the host's read errors about where it chooses), and how links are
// resolved (the walk stands in for openat2 on kernels without it, and is found out at the
// first open there).
struct FileAccess {
  ReadAt readAt = ::pread;
  LinkResolution links = LinkResolution::Kernel;
};

class HostDisk final : public platform::Disk {
 public:
  // How many bytes one host read fetches behind the 128-byte records.
  static constexpr std::size_t kReadAheadBytes = 64 * 1024;

  explicit HostDisk(DriveMap drives, LineEnds lineEnds = LineEnds::Auto,
                    Encoding encoding = Encoding::Auto, FileAccess access = {});

  // Where hardware failures go: a drive that is not ready, an unreadable directory, a read
  // error. Must be set before the first call that can meet one.
  void setHandlers(platform::InterruptHandlers* handlers) { handlers_ = handlers; }
  // Told the host name of every file opened, for a printer that names its jobs after it.
  void setOpenObserver(std::function<void(const std::string&)> observer) {
    openObserver_ = std::move(observer);
  }

  // Only regular files inside the drive's directory are opened: a symbolic link is followed
  // only when every step of it stays inside, and directories, devices, FIFOs and sockets are
  // refused, whether named directly or by a link. A file the host will not let us open counts
  // as not found.
  std::optional<platform::FileHandle> openFile(const platform::FileControlName& name,
                                               Bytes typed) override;
  platform::RecordRead readRecord(platform::FileHandle file, std::uint32_t record,
                                  std::span<std::uint8_t, platform::kRecordBytes> buffer) override;
  void closeFile(platform::FileHandle file) override;

  std::size_t openFiles() const { return files_.size(); }

  // Asked while standard input keeps the listing waiting for its next bytes: false gives up
  // the wait as a read fault, for a program that is to end.
  void setWaitCheck(std::function<bool()> check) { waitCheck_ = std::move(check); }
  // The descriptor standard input's text is read from, for the one listing of it; it may be
  // the pipe the program was started with or a copy of it, once a terminal took its place.
  void setStandardInput(UniqueFd text) { standardInput_ = std::move(text); }
  // Whether the next open gives standard input, whatever name reaches it: told for the FILE
  // `-` as it is given at the prompt, and for no typed name.
  void openStandardInputNext(bool next) { standardInputNext_ = next; }

  // From here on, names are matched against the last reading of their drive's directory as
  // long as the directory is the same one and has not visibly changed (its modification and
  // change times are those of the reading), so that many FILEs of one directory cost one
  // reading of it rather than one each. A typed answer is matched against the directory as
  // it is now, so the program keeps none before this is asked.
  void keepDirectoryReadings() { keepReadings_ = true; }
  // How many times a directory's entries were read.
  std::size_t directoryReads() const { return directoryReads_; }

  // A headless run points the current drive at the directory of each path it lists.
  DriveMap& drives() { return drives_; }

 private:
  struct OpenFile {
    UniqueFd fd;
    // The length at open time bounds the reading, as the size in a file control block does:
    // bytes appended later (the printer's own file, listed while it is printed to) are never
    // read, so a listing always ends. The kernel's own files report a length of 0 and still
    // have content, so for 0 the reading goes on until a read finds nothing.
    std::uint64_t length = 0;
    // The bytes of the file from windowStart on are the first windowBytes; the storage is
    // kept from one window to the next.
    std::vector<std::uint8_t> window;
    std::size_t windowBytes = 0;
    std::uint64_t windowStart = 0;
    bool windowReachesEnd = false;  // the last read of the window met the end of the file
    // Decided at the first read. For Unix text and for UTF-8 the window holds the bytes as
    // translated, its start counts translated bytes, and rawNext is where the next read of
    // the file begins.
    bool translationKnown = false;
    bool unixText = false;
    bool utf8 = false;
    std::uint64_t rawNext = 0;
    std::vector<std::uint8_t> raw;
    CodePageDecoder decoder;
    std::vector<std::uint8_t> decoded;  // UTF-8 Unix text between its two translations

    bool translated() const { return unixText || utf8; }
    // A pipe has no size and cannot be read at an offset: its bytes are read in order, and
    // streamNext is the offset of the next one.
    bool inOrder = false;
    std::uint64_t streamNext = 0;
  };

  // The entries of one directory as one reading found them, and what the directory was then.
  struct DirectoryReading {
    dev_t device = 0;
    ino_t inode = 0;
    timespec modified{};
    timespec changed{};
    DirectoryNames names;
  };

  struct AheadRead {
    std::size_t count = 0;
    bool reachesEnd = false;
  };

  // nullptr for a handle that is not open.
  OpenFile* findOpenFile(platform::FileHandle file);
  [[noreturn]] void criticalError(std::uint8_t dosError);
  UniqueFd openDriveDirectory(std::uint8_t drive);
  // The entries of the open directory: the kept reading while it still stands for it, else a
  // new reading.
  const DirectoryNames& directoryNames(int directory);
  std::vector<std::string> readEntries(int directory);
  // Up to kReadAheadBytes of the file from `offset` into the start of `into`.
  AheadRead readAhead(OpenFile& file, std::uint64_t offset, std::vector<std::uint8_t>& into);
  void fillWindow(OpenFile& file, std::uint64_t offset);
  // The line ends and the encoding, from the first window when either is left to the file.
  void decideTranslation(OpenFile& file);
  // Appends the translation of `raw`, the bytes that follow those translated so far, to the
  // window; `last`: the file ends with them.
  static void appendTranslated(OpenFile& file, Bytes raw, bool last);
  // Translation runs forward only: an earlier record starts it again from the file's start.
  void fillTranslatedWindow(OpenFile& file, std::uint64_t offset);
  bool usableEntry(int directory, const std::string& entry);
  std::optional<platform::FileHandle> openStandardInput();
  // One read of `count` bytes at `offset`, in order for a pipe.
  ssize_t readPart(OpenFile& file, std::uint8_t* into, std::size_t count, std::uint64_t offset);
  // A record that does not lie whole in the window: it takes a new window, or it is the
  // last, partial record, or there is none.
  platform::RecordRead readRecordBeyondWindow(
      OpenFile& open, std::uint64_t offset, std::span<std::uint8_t, platform::kRecordBytes> buffer);

  DriveMap drives_;
  LineEnds lineEnds_;
  Encoding encoding_;
  LinkResolution linkResolution_;
  platform::InterruptHandlers* handlers_ = nullptr;
  std::function<void(const std::string&)> openObserver_;
  bool keepReadings_ = false;
  std::optional<DirectoryReading> reading_;
  std::size_t directoryReads_ = 0;
  std::map<platform::FileHandle, OpenFile> files_;
  // The file of the last record read, while it is open; a node of the map stays where it is
  // until its file is closed.
  OpenFile* lastOpen_ = nullptr;
  platform::FileHandle lastHandle_ = 0;
  platform::FileHandle nextHandle_ = 1;
  ReadAt readAt_;
  UniqueFd standardInput_;
  bool standardInputNext_ = false;
  std::function<bool()> waitCheck_;
};

}  // namespace tarvelin::host
