#pragma once

// Opening an entry of a drive's directory so that nothing outside the directory is ever
// reached: symbolic links are followed only while every step of them stays inside it, and
// the check is part of the open itself, so an entry swapped for something else meanwhile
// cannot slip through. The kernel does that in one call (openat2 with RESOLVE_BENEATH);
// where it does not know the call, a walk that opens one step at a time without following
// links does the same.

#include <string>

#include "host/unique_fd.h"

namespace tarvelin::host {

enum class LinkResolution : bool { Kernel, Walk };

// Opens `name`, an entry of the open directory `directory`, with the open(2) `flags`
// (O_CLOEXEC is added). A link that leaves the directory at any step, even to come back,
// or that is absolute, fails with EXDEV; a dangling one with ENOENT. `resolution` becomes
// Walk when the kernel turns out not to have openat2. Invalid with errno set on failure.
UniqueFd openBeneath(int directory, const std::string& name, int flags, LinkResolution& resolution);

}  // namespace tarvelin::host
