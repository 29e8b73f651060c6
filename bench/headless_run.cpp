#include <stdexcept>
#include <string>

#include "bench_platform.h"
#include "platform/host/disk/host_disk.h"
#include "platform/host/printer/open_printer.h"
#include "platform/virtual/virtual_machine.h"
#include "runs.h"
#include "runtime/lifecycle.h"
#include "scripted_keyboard.h"

namespace tarvelin::bench {

RunFigures runHeadlessListing(const std::filesystem::path& corpus,
                              const std::filesystem::path& workDir) {
  // The corpus's directory is drive C:, and the printer writes its capture file beside it.
  host::DriveMap drives = host::DriveMap::standard();
  drives.directories[2] = corpus.parent_path();
  host::HostDisk disk(drives);
  const std::filesystem::path capture = workDir / "printer.out";
  std::filesystem::remove(capture);
  const std::unique_ptr<host::HostPrinter> printer =
      host::openHostPrinter(capture.string(), host::PrinterOptions{});

  platform::VirtualMachine vm;
  ScriptedKeyboard user(corpus.filename().string());
  user.beforeWait([&] { printer->onIdle(); });
  BenchPlatform machine(vm.video(), user, vm.sound(), disk, *printer);
  machine.forwardHandlersTo(vm);
  machine.forwardHandlersTo(
      [&](platform::InterruptHandlers* handlers) { disk.setHandlers(handlers); });
  Runtime runtime(machine);
  user.watch(runtime);
  if (runtime.startRuntime() != ExitKind::Normal) throw std::runtime_error("abnormal end");
  printer->onIdle();

  RunFigures figures;
  figures.seconds = user.listingSeconds();
  figures.lines = user.listingPolls();
  figures.errorCode = user.errorCode();
  figures.outputHash = hashFile(capture, &figures.outputBytes);
  return figures;
}

}  // namespace tarvelin::bench
