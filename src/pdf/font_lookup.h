#pragma once

// Finds the monospaced font the pages are set in through fontconfig. Only "DejaVu Sans Mono"
// will do: its box-drawing characters fill the whole character cell, so ruled listings join
// up, and it has a glyph for every character of the PC code page. A substitute would quietly
// break both, so its absence is an error that says what to install.

#include <filesystem>
#include <stdexcept>
#include <string>

#include "pdf/fontconfig_library.h"

namespace tarvelin::pdf {

inline constexpr const char* kFontFamily = "DejaVu Sans Mono";

struct FontFile {
  std::string path;
  int index = 0;  // the face within the file
  // The family has no bold face of its own, so the regular one is emboldened.
  bool synthesizeBold = false;
  // The family has no slanted face of its own, so the upright one is slanted.
  bool synthesizeItalic = false;
};

struct MonospaceFonts {
  FontFile regular;
  FontFile bold;
  FontFile italic;
  FontFile boldItalic;
};

class FontMissing : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Looks the family up in the user's fontconfig set-up, or in the configuration file given
// instead. Throws FontMissing when the family is not installed there.
MonospaceFonts findMonospaceFonts(const FontconfigLibrary& fontconfig,
                                  const std::filesystem::path& configFile = {});

}  // namespace tarvelin::pdf
