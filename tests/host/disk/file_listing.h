#pragma once

// One file listed by the whole program from the host disk, as a user would list it: the
// printer bytes and the progress line shown for each of its lines.

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "host/disk/line_ends.h"
#include "host/disk/text_encoding.h"
#include "host/host_program.h"
#include "host/printer/recording_printer.h"
#include "host/temp_dir.h"

namespace tarvelin::hosttest {

struct Listing {
  std::string printed;
  std::vector<std::string> progress;
};

// `content` as PROG.BAS on drive C:, listed and then the program ended.
inline Listing listedFile(std::string_view content, host::LineEnds lineEnds,
                          host::Encoding encoding) {
  TempDir dir;
  writeFile(dir / "prog.bas", content);
  host::DriveMap drives = host::DriveMap::standard();
  drives.directories[2] = dir.path();
  RecordingPrinter printer;
  HostProgram program(drives, printer, lineEnds, encoding);
  program.answer("PROG.BAS");
  program.answer("");
  EXPECT_EQ(program.run(), ExitKind::Normal);
  EXPECT_TRUE(program.errorsShown().empty());
  return {printer.printed(), program.progressShown()};
}

}  // namespace tarvelin::hosttest
