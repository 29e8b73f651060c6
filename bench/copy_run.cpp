#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <stdexcept>
#include <vector>

#include "runs.h"

namespace tarvelin::bench {

namespace {
// What the usual copy tools use per call.
constexpr std::size_t kCopyChunk = 128 * 1024;
}  // namespace

std::uint64_t hashBytes(const std::uint8_t* data, std::size_t size, std::uint64_t hash) {
  for (std::size_t i = 0; i < size; ++i) {
    hash ^= data[i];
    hash *= 0x100000001b3ULL;
  }
  return hash;
}

std::uint64_t hashFile(const std::filesystem::path& path, std::uint64_t* size) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) throw std::runtime_error("cannot read " + path.string());
  std::vector<std::uint8_t> chunk(kCopyChunk);
  std::uint64_t hash = hashBytes(nullptr, 0);
  std::uint64_t total = 0;
  for (;;) {
    const ssize_t got = ::read(fd, chunk.data(), chunk.size());
    if (got <= 0) break;
    hash = hashBytes(chunk.data(), static_cast<std::size_t>(got), hash);
    total += static_cast<std::uint64_t>(got);
  }
  ::close(fd);
  if (size != nullptr) *size = total;
  return hash;
}

void discardOutput(const std::filesystem::path& output) {
  // A removed file's unwritten pages are dropped, not written out: a run's 100 MB would
  // otherwise still be going to the disk while the next run is timed.
  std::filesystem::remove(output);
}

RunFigures runCopy(const std::filesystem::path& corpus, const std::filesystem::path& workDir) {
  const std::filesystem::path target = workDir / "copy.out";
  // The listing prints to a capture file made afresh, so the copy writes a fresh file too:
  // truncating the last run's copy would add its cost to the copy alone.
  std::filesystem::remove(target);
  const auto started = std::chrono::steady_clock::now();
  const int in = ::open(corpus.c_str(), O_RDONLY | O_CLOEXEC);
  const int out = ::open(target.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (in < 0 || out < 0) throw std::runtime_error("cannot copy " + corpus.string());
  std::vector<std::uint8_t> chunk(kCopyChunk);
  RunFigures figures;
  for (;;) {
    const ssize_t got = ::read(in, chunk.data(), chunk.size());
    if (got < 0) throw std::runtime_error("cannot read " + corpus.string());
    if (got == 0) break;
    if (::write(out, chunk.data(), static_cast<std::size_t>(got)) != got) {
      throw std::runtime_error("cannot write " + target.string());
    }
    figures.outputBytes += static_cast<std::uint64_t>(got);
  }
  ::close(in);
  ::close(out);
  figures.seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  discardOutput(target);
  return figures;
}

}  // namespace tarvelin::bench
