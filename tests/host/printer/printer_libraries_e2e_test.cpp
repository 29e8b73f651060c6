// The real program maps the printer libraries only for a target that needs them: printing to
// a file leaves libcups, cairo and fontconfig out of the process, a PDF directory brings in
// cairo and fontconfig, a CUPS queue libcups, each without the others'.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "cups_server.h"
#include "driver/driver.h"
#include "host/temp_dir.h"
#include "host/tmux_pane.h"

namespace tarvelin::host {
namespace {

using testing::TmuxPane;

constexpr const char* kCups = "libcups.so";
constexpr const char* kCairo = "libcairo.so";
constexpr const char* kFontconfig = "libfontconfig.so";
// The program always maps its terminal library, so finding it shows that the process's map
// was read at all.
constexpr const char* kTerminalLibrary = "libncursesw.so";

using Libraries = std::set<std::string>;

// The printer libraries in the process's memory map, with the terminal library.
Libraries mappedLibraries(pid_t pid) {
  std::ifstream maps("/proc/" + std::to_string(pid) + "/maps");
  Libraries found;
  for (std::string line; std::getline(maps, line);) {
    for (const char* library : {kCups, kCairo, kFontconfig, kTerminalLibrary}) {
      if (line.find(std::string("/") + library) != std::string::npos) found.insert(library);
    }
  }
  return found;
}

bool waitForPrompt(TmuxPane& pane) {
  const std::string prompt(kFileNamePrompt.substr(0, kFileNamePrompt.find_last_not_of(' ') + 1));
  return pane.waitForRow(prompt);
}

// The libraries the program holds while it waits at the prompt.
std::optional<Libraries> librariesAtPrompt(TmuxPane& pane) {
  if (!waitForPrompt(pane)) return std::nullopt;
  const pid_t program = pane.childOfShell();
  if (program == 0) return std::nullopt;
  return mappedLibraries(program);
}

void writeListing(const TmuxPane& pane) {
  std::ofstream(pane.directory() + "/prog.bas", std::ios::binary)
      << "10 PRINT \"HELLO\"\r\n20 GOTO 10\r\n\x1a";
}

void listAndWait(TmuxPane& pane, const std::function<bool()>& printed) {
  pane.type("PROG.BAS");
  pane.press({"Enter"});
  ASSERT_TRUE(pane.waitUntil(printed)) << pane.picture();
}

TEST(PrinterLibrariesEndToEnd, ACaptureFileNeedsNoneOfThemBeforeOrAfterAListing) {
  TmuxPane pane(80, 25);
  writeListing(pane);
  EXPECT_EQ(librariesAtPrompt(pane), Libraries{kTerminalLibrary}) << pane.picture();

  listAndWait(pane, [&] { return pane.readFile("LPT1.PRN").ends_with("\x0c"); });
  EXPECT_EQ(librariesAtPrompt(pane), Libraries{kTerminalLibrary}) << pane.picture();
  pane.press({"Enter"});
  EXPECT_TRUE(pane.waitForText("exit status 0")) << pane.picture();
}

TEST(PrinterLibrariesEndToEnd, APdfDirectoryBringsInCairoAndFontconfigButNotCups) {
  hosttest::TempDir out;
  TmuxPane pane(80, 25, {"--printer", "pdf:" + out.path().string()});
  writeListing(pane);
  const Libraries rendering{kCairo, kFontconfig, kTerminalLibrary};
  EXPECT_EQ(librariesAtPrompt(pane), rendering) << pane.picture();

  const auto pdfWritten = [&] {
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(out.path(), error)) {
      if (hosttest::readFile(entry.path()).ends_with("%%EOF\n")) return true;
    }
    return false;
  };
  listAndWait(pane, pdfWritten);
  EXPECT_EQ(librariesAtPrompt(pane), rendering) << pane.picture();
  pane.press({"Enter"});
  EXPECT_TRUE(pane.waitForText("exit status 0")) << pane.picture();
}

TEST(PrinterLibrariesEndToEnd, ACupsQueueBringsInCupsAlone) {
  hosttest::CupsServer server;
  server.start();
  const hosttest::ServerVariable variable(server.address());
  TmuxPane pane(80, 25, {"--printer", "lp:raw"});
  writeListing(pane);
  const Libraries printing{kCups, kTerminalLibrary};
  EXPECT_EQ(librariesAtPrompt(pane), printing) << pane.picture();

  listAndWait(pane, [&] { return server.jobs().size() == 1; });
  EXPECT_EQ(librariesAtPrompt(pane), printing) << pane.picture();
  pane.press({"Enter"});
  EXPECT_TRUE(pane.waitForText("exit status 0")) << pane.picture();
}

}  // namespace
}  // namespace tarvelin::host
