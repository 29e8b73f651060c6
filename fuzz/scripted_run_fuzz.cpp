// A scripted run of the real headless program over arbitrary file content and FILE bytes:
// `tarvelin --printer FILE LISTING.BAS NAME LISTING.BAS` on a drive of its own. Whatever the
// listed file holds and whatever NAME is, the run never ends in an internal failure (exit 4),
// by a break, or with a usage status; only NAME may fail, and the status says whether it did;
// and both listings of LISTING.BAS reach the printer exactly as the program lists that file
// on the test machine, so no byte of the file acts on the run.
//
// Input: NAME up to the first 00h (at most 300 bytes; a '/' in it is turned into '_', so
// that the name stays on the drive instead of naming a path of the machine), then the
// content of LISTING.BAS.

#include <unistd.h>

#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "fuzz_check.h"
#include "host/disk/drive_map.h"
#include "host/disk/host_disk.h"
#include "host/given_names.h"
#include "host/headless_platform.h"
#include "host/printer/open_printer.h"
#include "program/host_run.h"
#include "virtual/virtual_machine.h"

namespace tarvelin::fuzz {
namespace {

namespace fs = std::filesystem;

constexpr std::size_t kLongestName = 300;
constexpr std::string_view kListed = "LISTING.BAS";

// A directory of the process's own for the drive and the printer file, made once.
const fs::path& workDirectory() {
  static const fs::path dir = [] {
    std::string pattern = (fs::temp_directory_path() / "tarvelin-fuzz-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) std::abort();
    return fs::path(pattern);
  }();
  return dir;
}

void writeFile(const fs::path& file, std::string_view bytes) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string readFile(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Answers the test machine's prompt with the listed file, then with the empty answer.
class OneListing final : public platform::GivenAnswers {
 public:
  std::optional<Bytes> takeGivenAnswer() override {
    if (given_ == 2) return std::nullopt;
    return bytesOf(given_++ == 0 ? kListed : std::string_view());
  }

 private:
  int given_ = 0;
};

// What the program sends to the printer for one listing of `content`.
std::string referenceListing(std::string_view content) {
  platform::VirtualMachine vm;
  vm.addFile(kListed, content);
  platform::NoListingEvents events;
  OneListing answers;
  Program program(vm, RuntimeOptions{}, events, &answers);
  FUZZ_CHECK(program.run() == ExitKind::Normal);
  return vm.printed();
}

}  // namespace
}  // namespace tarvelin::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace tarvelin;
  using namespace tarvelin::fuzz;
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::size_t end = std::min({input.find('\0'), input.size(), kLongestName});
  std::string name(input.substr(0, end));
  for (char& c : name) {
    if (c == '/') c = '_';
  }
  // A lone `-` is standard input, which this target does not feed.
  if (name == "-") name = "_";
  const std::string_view content = input.substr(std::min(input.size(), end + 1));

  // The printer file lies beside the drive, so that no NAME can list it while it grows.
  const fs::path drive = workDirectory() / "drive";
  fs::remove_all(drive);
  fs::create_directory(drive);
  writeFile(drive / kListed, content);
  const fs::path printerFile = workDirectory() / "out.prn";
  fs::remove(printerFile);

  host::DriveMap drives = host::DriveMap::standard();
  std::string error;
  FUZZ_CHECK(drives.addDriveOption("C=" + drive.string(), error));
  // Byte for byte, as the test machine of the reference reads the file.
  host::HostDisk disk(drives, host::LineEnds::Dos, host::Encoding::Cp437);
  const std::unique_ptr<host::HostPrinter> printer =
      host::openHostPrinter({.target = printerFile.string()});
  FUZZ_CHECK(printer->unavailableReason().empty());

  std::vector<host::GivenName> names;
  for (const std::string& file : {std::string(kListed), name, std::string(kListed)}) {
    std::optional<host::GivenName> given = host::givenNameFor(file);
    FUZZ_CHECK(given.has_value());
    names.push_back(std::move(*given));
  }
  host::GivenNames given(disk, std::move(names));
  int status = 0;
  std::string failure;
  {
    host::HeadlessPlatform platform(disk, *printer, given, host::HeadlessOptions{});
    status = runOnHost(platform, Answers::Given, failure);
  }
  // libFuzzer's own timer (its -timeout) is SIGALRM, which the program takes, as it should,
  // as a signal that ends it: such a run tells nothing about the input.
  if (status == kSignalStatusBase + SIGALRM) return 0;
  std::ostringstream err;
  status = reportFailures(given, status, err, "tarvelin");

  FUZZ_CHECK(status != kInternalStatus);
  FUZZ_CHECK(status == 0 || status == kListingFailedStatus);
  FUZZ_CHECK((status == 0) == given.failures().empty());
  FUZZ_CHECK(given.failures().size() <= 1);
  for (const host::ListingFailure& failed : given.failures()) {
    FUZZ_CHECK(failed.argument == name);
  }
  // Nothing of a name reaches standard error raw.
  for (char c : err.str()) {
    FUZZ_CHECK(c == '\n' || static_cast<unsigned char>(c) >= 0x20);
  }

  const std::string listing = referenceListing(content);
  const std::string printed = readFile(printerFile);
  FUZZ_CHECK(printed.size() >= 2 * listing.size());
  FUZZ_CHECK(printed.starts_with(listing));
  FUZZ_CHECK(printed.ends_with(listing));
  return 0;
}
