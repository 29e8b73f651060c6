#include <fstream>
#include <stdexcept>
#include <string>

#include "host/disk/host_disk.h"
#include "host/printer/open_printer.h"
#include "runs.h"

namespace tarvelin::bench {

namespace {

namespace fs = std::filesystem;

// The pages of a finished document: its page tree's count, which is written after the pages.
std::uint64_t pagesOf(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  constexpr std::string_view kCount = "/Count ";
  std::uint64_t pages = 0;
  std::string carry;
  std::string chunk(1 << 20, '\0');
  while (in.read(chunk.data(), static_cast<std::streamsize>(chunk.size())) || in.gcount() > 0) {
    std::string text = carry + chunk.substr(0, static_cast<std::size_t>(in.gcount()));
    for (std::size_t at = text.find(kCount); at != std::string::npos;
         at = text.find(kCount, at + 1)) {
      const std::size_t digits = at + kCount.size();
      if (text.find_first_not_of("0123456789", digits) == std::string::npos) break;
      pages = std::stoull(text.substr(digits));
    }
    carry = text.substr(text.size() > 32 ? text.size() - 32 : 0);
  }
  return pages;
}

}  // namespace

RunFigures runPdfRender(const fs::path& corpus, const fs::path& workDir) {
  const fs::path out = workDir / "pdf-out";
  fs::remove_all(out);
  fs::create_directories(out);
  host::DriveMap drives = host::DriveMap::standard();
  drives.directories[2] = corpus.parent_path();
  host::HostDisk disk(drives);
  const std::unique_ptr<host::HostPrinter> printer =
      host::openHostPrinter({.target = "pdf:" + out.string()});
  if (!printer->portPresent(0)) {
    throw std::runtime_error("no PDF printer: " + printer->unavailableReason());
  }

  // The whole program lists the corpus to the PDF printer, which renders each page as it
  // comes; the listing ends when the document is complete.
  RunFigures figures = listOnTheMemoryScreen(corpus, disk, *printer);
  std::uint64_t documents = 0;
  for (const fs::directory_entry& entry : fs::directory_iterator(out)) {
    ++documents;
    figures.outputBytes += entry.file_size();
    // The pages stand in for the lines of this run; the document carries the time it was
    // made, so its page count is what two runs must agree on.
    figures.outputHash = pagesOf(entry.path());
  }
  if (documents != 1) throw std::runtime_error("the PDF run did not make one document");
  figures.lines = figures.outputHash;
  fs::remove_all(out);
  return figures;
}

}  // namespace tarvelin::bench
