#include <stdexcept>
#include <string>

#include "bench_platform.h"
#include "host_listing_target.h"
#include "host/host_platform.h"
#include "host/terminal/terminal_video.h"
#include "program/program.h"
#include "runs.h"
#include "scripted_keyboard.h"

namespace tarvelin::bench {

RunFigures runTerminalListing(const std::filesystem::path& corpus,
                              const std::filesystem::path& workDir) {
  HostListingTarget target(corpus, workDir);
  host::HostDisk& disk = target.disk;
  const std::unique_ptr<host::HostPrinter>& printer = target.printer;

  RunFigures figures;
  {
    // The terminal is standard input and output, a pseudo-terminal the benchmark reads.
    host::HostPlatform terminal(disk, *printer, host::TerminalOptions{});
    // The user types through the script; the listing's key polls go to the terminal's own
    // keyboard, as they do in the program.
    ScriptedKeyboard user(corpus.filename().string());
    user.listenDuringListing(terminal.keyboard());
    auto& video = dynamic_cast<host::TerminalVideo&>(terminal.video());
    user.beforeWait([&] {
      video.flush();
      printer->onIdle();
    });
    BenchPlatform machine(terminal.video(), user, terminal.sound(), terminal.disk(),
                          terminal.printer());
    machine.forwardHandlersTo(terminal);
    Program program(machine);
    user.watch(program);
    const ExitKind end = program.run();
    terminal.finish();
    if (end != ExitKind::Normal) throw std::runtime_error("abnormal end");
    user.measureListing(figures);
  }
  target.measureCapture(figures);
  return figures;
}

}  // namespace tarvelin::bench
