#pragma once

// What both listing runs list from and print to: the corpus's directory as drive C:, and a
// fresh capture file in the work directory as the printer.

#include <filesystem>
#include <memory>

#include "host/disk/host_disk.h"
#include "host/printer/open_printer.h"
#include "runs.h"

namespace tarvelin::bench {

struct HostListingTarget {
  HostListingTarget(const std::filesystem::path& corpus, const std::filesystem::path& workDir)
      : disk(drivesFor(corpus)),
        capture(freshCapture(workDir)),
        printer(host::openHostPrinter({.target = capture.string()})) {}

  // The capture's size and hash into `figures`; the capture is removed then.
  void measureCapture(RunFigures& figures) const {
    figures.outputHash = hashFile(capture, &figures.outputBytes);
    discardOutput(capture);
  }

  host::HostDisk disk;
  std::filesystem::path capture;
  std::unique_ptr<host::HostPrinter> printer;

 private:
  static host::DriveMap drivesFor(const std::filesystem::path& corpus) {
    host::DriveMap drives = host::DriveMap::standard();
    drives.directories[2] = corpus.parent_path();
    return drives;
  }
  static std::filesystem::path freshCapture(const std::filesystem::path& workDir) {
    std::filesystem::path capture = workDir / "printer.out";
    std::filesystem::remove(capture);
    return capture;
  }
};

}  // namespace tarvelin::bench
