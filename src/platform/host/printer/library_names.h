#pragma once

// The shared libraries that only some printer targets need, by the soname they are loaded
// under when such a target is opened. The program does not link them: together they pull
// about fifty more libraries into every run, most of them for printing it never does.

#include <string>

namespace tarvelin::host {

struct LibraryNames {
  std::string cups = "libcups.so.2";
  std::string cairo = "libcairo.so.2";
  std::string fontconfig = "libfontconfig.so.1";
};

}  // namespace tarvelin::host
