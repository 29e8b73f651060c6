#pragma once

// Printer targets that are host files: a regular file, a character device and a FIFO.

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/host/printer/buffered_printer.h"
#include "platform/host/unique_fd.h"

namespace tarvelin::host {

class StreamPrinter final : public BufferedPrinter {
 public:
  enum class Kind { File, Device, Fifo };

  // `fd` may be invalid for a FIFO that had no reader yet; it is opened when a job begins.
  StreamPrinter(Kind kind, std::string path, UniqueFd fd, std::chrono::milliseconds timeOut);

 protected:
  std::uint8_t beginJob() override;
  std::uint8_t deliver(std::span<const std::uint8_t> bytes) override;
  std::uint8_t endJob() override;

 private:
  std::uint8_t openForJob();
  std::uint8_t failed(std::uint8_t ownStatus);

  Kind kind_;
  std::string path_;
  UniqueFd fd_;
  std::chrono::milliseconds timeOut_;
};

// Opens `path` the way its kind asks: a missing or regular file for appending, a character
// device raw, a FIFO without blocking. Anything else (a directory, a block device, a socket)
// is refused, and so is what cannot be opened: the printer then has no port and says why.
std::unique_ptr<HostPrinter> openPathPrinter(const std::string& path,
                                             std::chrono::milliseconds timeOut);

// The printer status byte for the value of a parallel port's status register, as the Linux
// printer drivers return it for LPGETSTATUS (USB printers answer with the same bits). The
// register carries the fault and acknowledge lines active-low; the status byte reports them
// active-high, as the PC printer service does.
std::uint8_t statusFromPortRegister(int portRegister);

}  // namespace tarvelin::host
