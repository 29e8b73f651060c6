/*
 * Runs the whole program inside this process, with an in-memory screen and a scripted user in
 * front of the host disk and printer that the caller supplies.
 */
#include <stdexcept>
#include <string>

#include "bench_platform.h"
#include "host_listing_target.h"
#include "virtual/virtual_machine.h"
#include "program/program.h"
#include "runs.h"
#include "scripted_keyboard.h"

namespace tarvelin::bench {

RunFigures listOnTheMemoryScreen(const std::filesystem::path& corpus, host::HostDisk& disk,
                                 host::HostPrinter& printer) {
  platform::VirtualMachine vm;
  // Only the file name is given, since both callers map the corpus's directory as drive C:.
  ScriptedKeyboard user(corpus.filename().string());
  user.beforeWait([&] { printer.onIdle(); });
  BenchPlatform machine(vm.video(), user, vm.sound(), disk, printer);
  machine.forwardHandlersTo(vm);
  // The disk is not part of `vm`, so it needs a hook of its own to get the handlers.
  machine.forwardHandlersTo(
      [&](platform::InterruptHandlers* handlers) { disk.setHandlers(handlers); });
  Program program(machine);
  user.watch(program);
  if (program.run() != ExitKind::Normal) throw std::runtime_error("abnormal end");
  // Gives the printer an idle call after the last wait too, before the caller measures its output.
  printer.onIdle();

  RunFigures figures;
  user.measureListing(figures);
  return figures;
}

RunFigures runHeadlessListing(const std::filesystem::path& corpus,
                              const std::filesystem::path& workDir) {
  HostListingTarget target(corpus, workDir);
  RunFigures figures = listOnTheMemoryScreen(corpus, target.disk, *target.printer);
  target.measureCapture(figures);
  return figures;
}

}  // namespace tarvelin::bench
