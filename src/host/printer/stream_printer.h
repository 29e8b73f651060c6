#pragma once

// Printer targets that are host files: a regular file, a character device and a FIFO.

#include <sys/types.h>
#include <termios.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "host/printer/buffered_printer.h"
#include "host/unique_fd.h"

namespace tarvelin::host {

// What a stream target was when the program started, so that every later open can tell
// whether the path still names it.
struct StreamTarget {
  // StandardOutput is descriptor 1 as the program was started with it: it has no path to
  // open again, so it is never closed before the end.
  enum class Kind { File, Device, Fifo, StandardOutput };
  Kind kind = Kind::File;
  // With no symbolic link left in it, so that a later open never follows one.
  std::string path;
  // The FIFO's file and the device's number: another FIFO or device under the name is refused.
  dev_t fileSystem = 0;
  ino_t inode = 0;
  dev_t deviceNumber = 0;
  // The default capture file: only a regular file of the user's own, with no other name, is
  // written.
  bool ownFileOnly = false;
};

class StreamPrinter final : public BufferedPrinter {
 public:
  using Kind = StreamTarget::Kind;

  // `fd` may be invalid for a FIFO that had no reader yet; it is opened when a job begins.
  StreamPrinter(StreamTarget target, UniqueFd fd, std::chrono::milliseconds timeOut);
  ~StreamPrinter() override;

 protected:
  std::uint8_t beginJob() override;
  std::uint8_t deliver(std::span<const std::uint8_t> bytes) override;
  platform::PrintedRun deliverRun(Bytes text, platform::RunEnd end) override;
  std::uint8_t endJob() override;

 private:
  std::uint8_t openForJob();
  // Whether the path still names what the open descriptor writes to.
  bool stillNamed() const;
  void takeRawMode();
  void closeTarget();
  std::uint8_t failed(std::uint8_t ownStatus);

  StreamTarget target_;
  UniqueFd fd_;
  std::chrono::milliseconds timeOut_;
  // A terminal device's own mode, given back when the program lets it go.
  std::optional<termios> terminalMode_;
};

// Who chose the path: the user, or nobody. The default capture file nobody named is never
// reached through a symbolic link and must be the user's own regular file.
enum class PathOrigin : std::uint8_t { Named, Default };

// Opens `path` the way its kind asks: a missing or regular file for appending, a character
// device raw, a FIFO without blocking. Anything else (a directory, a block device, a socket)
// is refused, and so is what cannot be opened: the printer then has no port and says why.
// The path is resolved here, once; a default path is the capture file nobody named, which is
// never reached through a symbolic link or a hard link and must be the user's own regular
// file.
std::unique_ptr<HostPrinter> openPathPrinter(const std::string& path,
                                             std::chrono::milliseconds timeOut,
                                             PathOrigin origin = PathOrigin::Named);

// Standard output as the printer: whatever it is (a pipe, a file, a socket), written as a
// FIFO is, with no bytes held back. A terminal is refused, since the screen is there.
std::unique_ptr<HostPrinter> openStandardOutputPrinter(std::chrono::milliseconds timeOut);

// The printer status byte for the value of a parallel port's status register, as the Linux
// printer drivers return it for LPGETSTATUS (USB printers answer with the same bits). The
// register carries the fault and acknowledge lines active-low; the status byte reports them
// active-high, as the PC printer service does.
std::uint8_t statusFromPortRegister(int portRegister);

}  // namespace tarvelin::host
