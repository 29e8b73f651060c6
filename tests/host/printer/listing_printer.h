#pragma once

// The printer side of a listing, sent the way the Driver sends it (compressed mode, every
// line with its line end, a line over 132 split after 130, the form feed) through the
// program's own printer output to any printer, with the idle point where the Driver waits.
// A host printer is told of the listed file's open where the Driver opens it: after the 0Fh,
// before the first line.

#include <cstdint>
#include <string>
#include <vector>

#include "devices/device_machine.h"
#include "devices/device_table.h"
#include "devices/printer.h"
#include "host/printer/host_printer.h"
#include "platform/platform.h"
#include "runtime/print_target.h"
#include "runtime/text_storage.h"
#include "virtual/virtual_machine.h"

namespace tarvelin::hosttest {

class ListingPrinter {
 public:
  explicit ListingPrinter(platform::Printer& printer) : printer_(printer) {
    devices_.initDevices();
  }
  explicit ListingPrinter(host::HostPrinter& printer)
      : ListingPrinter(static_cast<platform::Printer&>(printer)) {
    hostPrinter_ = &printer;
  }

  // The error code the listing raised, 0 when it went through; the bytes before a failure
  // stay sent, as in the program. `file` is the host name of the file listed.
  ErrorCode print(const std::vector<std::string>& lines, const std::string& file = "PROG.BAS") {
    return devtest::raisedBy([&] {
      devices_.setDeviceWidth("lpt1:", 132);
      send(output_.makeCharText(0x0F).toString(), ItemEnd::Stay);
      if (hostPrinter_ != nullptr) hostPrinter_->setListedFile(file);
      for (const std::string& line : lines) {
        if (line.size() > 132) {
          send(line.substr(0, 130), ItemEnd::LineEnd);
          send(line.substr(130), ItemEnd::LineEnd);
        } else {
          send(line, ItemEnd::LineEnd);
        }
      }
      send(output_.makeCharText(0x0C).toString(), ItemEnd::Stay);
    });
  }

 private:
  void send(const std::string& text, ItemEnd end) {
    output_.beginPrinterPrint();
    printing_.printText(bytesOf(text), end);
  }

  platform::Printer& printer_;
  host::HostPrinter* hostPrinter_ = nullptr;
  devtest::StandInScreen screen_;
  TextStorage storage_;
  Printing printing_;
  DeviceTable devices_{printer_, screen_};
  PrinterOutput output_{printer_, devices_, printing_, storage_};
};

// Lines of a listing: numbered, of every length up to past the split, with control bytes
// and bytes above 7Fh that a text filter would not let through.
inline std::vector<std::string> sampleListing(std::size_t count) {
  std::vector<std::string> lines;
  for (std::size_t i = 0; i < count; ++i) {
    std::string line = std::to_string(10 * (i + 1)) + " PRINT ";
    line += std::string(i % 150, char('A' + i % 26));
    if (i % 7 == 0) line += "\x09\x1B\x0E\xB3\xFF";
    lines.push_back(line);
  }
  return lines;
}

// One run of the program printing `lines` on `printer`, up to its next idle point.
inline ErrorCode printOnceAndIdle(host::HostPrinter& printer, const std::vector<std::string>& lines,
                                  const std::string& file = "PROG.BAS") {
  ListingPrinter listing(printer);
  const ErrorCode error = listing.print(lines, file);
  printer.onIdle();
  return error;
}

// What the program sends for `lines`, as the recording printer of the test machine takes it.
inline std::string expectedBytes(const std::vector<std::string>& lines) {
  platform::VirtualMachine vm;
  vm.setPortPresent(0, true);
  ListingPrinter listing(vm.printer());
  listing.print(lines);
  return vm.printed();
}

}  // namespace tarvelin::hosttest
