#include "host/printer/shared_library.h"

#include <dlfcn.h>

namespace tarvelin::host {

namespace {

std::string lastError(const std::string& what) {
  const char* error = ::dlerror();
  return error != nullptr ? std::string(error) : what + ": not found";
}

}  // namespace

SharedLibrary::SharedLibrary(const std::string& soname)
    : soname_(soname), handle_(::dlopen(soname.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE)) {
  if (handle_ == nullptr) failure_ = lastError(soname);
}

void* SharedLibrary::find(const char* name) {
  if (!failure_.empty()) return nullptr;
  // A function's address is never null, so null alone means that the name is missing; the
  // error left by an earlier call is cleared so that it does not stand in for this one's.
  ::dlerror();
  void* address = ::dlsym(handle_, name);
  if (address == nullptr) failure_ = lastError(name);
  return address;
}

std::string SharedLibrary::unusableFor(std::string_view purpose, std::string_view package) const {
  return std::string(purpose) + " needs " + soname_ + ", which cannot be loaded: " + failure_ +
         " (Debian package " + std::string(package) + ")";
}

}  // namespace tarvelin::host
