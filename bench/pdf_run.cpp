#include <chrono>
#include <cstdio>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench_platform.h"
#include "epson/interpreter.h"
#include "platform/host/printer/pdf_printer.h"
#include "platform/virtual/virtual_machine.h"
#include "program/program.h"
#include "runs.h"
#include "scripted_keyboard.h"

namespace tarvelin::bench {

namespace {

constexpr std::size_t kLinesPerPage = 66;
// More than 100 pages' worth of file lines even when every one prints on a single line.
constexpr std::size_t kCorpusBytesForPages = 2 * 1000 * 1000;

// The printer bytes of a listing of the corpus's first lines, as the program sends them.
std::string listedBytes(const std::filesystem::path& corpus) {
  std::ifstream in(corpus, std::ios::binary);
  std::string head(kCorpusBytesForPages, '\0');
  in.read(head.data(), static_cast<std::streamsize>(head.size()));
  head.resize(static_cast<std::size_t>(in.gcount()));
  head.resize(head.rfind("\r\n") + 2);
  head += '\x1a';

  platform::VirtualMachine vm;
  vm.setPortPresent(0, true);
  vm.addFile("LISTING.TXT", head);
  ScriptedKeyboard user("listing.txt");
  BenchPlatform machine(vm.video(), user, vm.sound(), vm.disk(), vm.printer());
  machine.forwardHandlersTo(vm);
  Program program(machine);
  user.watch(program);
  program.run();
  if (user.errorCode() != 0) throw std::runtime_error("the listing for the pages failed");
  return vm.printed();
}

}  // namespace

RunFigures runPdfRender(const std::filesystem::path& corpus, const std::filesystem::path& workDir,
                        std::size_t pages) {
  const std::string printed = listedBytes(corpus);
  // The job: the listing's first printed lines, then the form feed that ends it.
  std::size_t end = 0;
  for (std::size_t line = 0; line < pages * kLinesPerPage; ++line) {
    end = printed.find("\r\n", end);
    if (end == std::string::npos)
      throw std::runtime_error("the listing is too short for the pages");
    end += 2;
  }
  std::vector<std::uint8_t> job(printed.begin(),
                                printed.begin() + static_cast<std::ptrdiff_t>(end));
  job.push_back(0x0C);

  const std::filesystem::path file = workDir / "listing.pdf";
  const auto started = std::chrono::steady_clock::now();
  host::renderPdf(job, pdf::PrinterOptions{}, file);
  RunFigures figures;
  figures.seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  std::size_t pagesPrinted = 0;
  epson::Interpreter counter([&pagesPrinted](const epson::Page&) { ++pagesPrinted; });
  counter.feed(job);
  counter.finish();
  figures.lines = pagesPrinted;  // pages, for this run
  // The document carries the time it was made, so only its size is kept.
  figures.outputBytes = std::filesystem::file_size(file);
  return figures;
}

}  // namespace tarvelin::bench
