// The config file's reader and its options on arbitrary file contents. The input is the file,
// held in memory and read through its path as the program reads the real one. A file that is
// too large or holds a NUL is refused in one line; any other is read byte for byte. Its
// options then either give a run or one line naming the file and the line, with nothing
// raw in it; they never ask for help or name a FILE, and the command line still wins.

#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_check.h"
#include "host/config_file.h"
#include "host/options.h"
#include "host/unique_fd.h"
#include "platform/utf8.h"

namespace tarvelin::fuzz {
namespace {

// One line that a terminal shows as it is: UTF-8 with no control byte.
bool isOneShownLine(std::string_view text) {
  while (!text.empty()) {
    const platform::Utf8Char next = platform::decodeUtf8(text);
    if (next.status != platform::Utf8Status::Complete) return false;
    if (next.codePoint < 0x20 || (next.codePoint >= 0x7F && next.codePoint <= 0x9F)) return false;
    text.remove_prefix(next.length);
  }
  return true;
}

// The longest error a line can give: the name, the line number and a message that quotes at
// most one value, itself cut to 80 characters of at most four bytes as escaped.
constexpr std::size_t kLongestError = 512;

}  // namespace
}  // namespace tarvelin::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace tarvelin;
  using namespace tarvelin::fuzz;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);

  const host::UniqueFd memory(::memfd_create("config", MFD_CLOEXEC));
  FUZZ_CHECK(memory.valid());
  for (std::size_t done = 0; done < size;) {
    const ssize_t n = ::write(memory.get(), data + done, size - done);
    FUZZ_CHECK(n > 0);
    done += static_cast<std::size_t>(n);
  }
  const std::string path = "/proc/self/fd/" + std::to_string(memory.get());

  const host::ConfigReading read = host::readConfigFile(path);
  FUZZ_CHECK(read.file.has_value() != !read.problem.empty());
  if (size > host::kConfigFileLimit) {
    FUZZ_CHECK(read.problem == "config file " + path + " is larger than 64 KiB");
    return 0;
  }
  if (bytes.find('\0') != std::string_view::npos) {
    FUZZ_CHECK(read.problem == "config file " + path + " holds a NUL byte");
    return 0;
  }
  FUZZ_CHECK(read.file.has_value());
  FUZZ_CHECK(read.file->name == path);
  FUZZ_CHECK(read.file->text == bytes);

  const host::ParsedOptions alone = host::parseOptions({}, read.file);
  FUZZ_CHECK(alone.outcome == host::OptionsOutcome::Run ||
             alone.outcome == host::OptionsOutcome::Invalid);
  if (alone.outcome == host::OptionsOutcome::Invalid) {
    FUZZ_CHECK(alone.error.starts_with(path + ":"));
    FUZZ_CHECK(alone.error.size() <= path.size() + kLongestError);
    FUZZ_CHECK(isOneShownLine(alone.error));
    return 0;
  }
  FUZZ_CHECK(alone.options.files.empty());
  FUZZ_CHECK(!alone.options.noConfig);

  // The command line wins over whatever the file chose; page options in the file are
  // defaults, which a target without pages leaves aside.
  const std::vector<std::string_view> commandLine{"--printer", "none", "--line-ends", "dos"};
  const host::ParsedOptions over = host::parseOptions(commandLine, read.file);
  FUZZ_CHECK(over.outcome == host::OptionsOutcome::Run);
  FUZZ_CHECK(over.options.printer.target == "none");
  FUZZ_CHECK(over.options.lineEnds == host::LineEnds::Dos);
  FUZZ_CHECK(over.options.drives == alone.options.drives);
  return 0;
}
