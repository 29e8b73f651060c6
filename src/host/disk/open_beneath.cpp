#include "host/disk/open_beneath.h"

#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <deque>
#include <string_view>
#include <vector>

namespace tarvelin::host {

namespace {

// As many links as the kernel follows in one path.
constexpr int kMostLinks = 40;

UniqueFd openByKernel(int directory, const std::string& name, int flags) {
  open_how how{};
  how.flags = static_cast<std::uint64_t>(flags | O_CLOEXEC);
  how.resolve = RESOLVE_BENEATH | RESOLVE_NO_MAGICLINKS;
  for (;;) {
    const long fd = ::syscall(SYS_openat2, directory, name.c_str(), &how, sizeof how);
    if (fd >= 0) return UniqueFd(static_cast<int>(fd));
    if (errno != EINTR && errno != EAGAIN) return UniqueFd();
  }
}

void appendSteps(std::string_view path, std::deque<std::string>& steps) {
  std::deque<std::string> more;
  while (!path.empty()) {
    const std::size_t slash = path.find('/');
    const std::string_view step = path.substr(0, slash);
    if (!step.empty() && step != ".") more.emplace_back(step);
    if (slash == std::string_view::npos) break;
    path.remove_prefix(slash + 1);
  }
  steps.insert(steps.begin(), more.begin(), more.end());
}

UniqueFd failWith(int error) {
  errno = error;
  return UniqueFd();
}

// One step at a time, none of them following a link: a link is read and its steps take its
// place, and ".." goes back up the steps taken, never above the directory itself.
UniqueFd openByWalk(int directory, const std::string& name, int flags) {
  std::vector<UniqueFd> taken;  // the directories below `directory` on the way
  std::deque<std::string> steps;
  appendSteps(name, steps);
  int links = 0;
  while (!steps.empty()) {
    const std::string step = std::move(steps.front());
    steps.pop_front();
    const int here = taken.empty() ? directory : taken.back().get();
    if (step == "..") {
      if (taken.empty()) return failWith(EXDEV);
      taken.pop_back();
      continue;
    }
    const bool last = steps.empty();
    UniqueFd fd(::openat(here, step.c_str(), (last ? flags : O_PATH) | O_NOFOLLOW | O_CLOEXEC));
    struct stat status {};
    bool isLink = !fd.valid() && errno == ELOOP;
    if (!fd.valid() && !isLink) return UniqueFd();
    if (fd.valid()) {
      if (::fstat(fd.get(), &status) != 0) return UniqueFd();
      isLink = S_ISLNK(status.st_mode);
    }
    if (isLink) {
      if (++links > kMostLinks) return failWith(ELOOP);
      char target[4096];
      const ssize_t length = ::readlinkat(here, step.c_str(), target, sizeof target);
      if (length <= 0 || static_cast<std::size_t>(length) == sizeof target) {
        return failWith(ENOENT);
      }
      const std::string_view path(target, static_cast<std::size_t>(length));
      if (path.front() == '/') return failWith(EXDEV);
      appendSteps(path, steps);
      if (steps.empty()) return failWith(ENOENT);
      continue;
    }
    if (last) return fd;
    if (!S_ISDIR(status.st_mode)) return failWith(ENOTDIR);
    taken.push_back(std::move(fd));
  }
  // The name, or a link, came to the directory itself.
  return failWith(EISDIR);
}

}  // namespace

UniqueFd openBeneath(int directory, const std::string& name, int flags,
                     LinkResolution& resolution) {
  if (resolution == LinkResolution::Kernel) {
    UniqueFd fd = openByKernel(directory, name, flags);
    if (fd.valid() || errno != ENOSYS) return fd;
    resolution = LinkResolution::Walk;
  }
  return openByWalk(directory, name, flags);
}

}  // namespace tarvelin::host
