#pragma once

// The functions of fontconfig the PDF renderer calls to find and load its font, taken from
// the library when a target that renders PDFs is opened. Each member has the name and the
// exact type of the library's function, so a call through the table reads as the call it
// stands for.

#include <fontconfig/fontconfig.h>

#include <memory>
#include <string>

namespace tarvelin::host::pdf {

// The list names each function once; the member and the name looked up are both made from
// it, so they cannot differ.
#define TARVELIN_FONTCONFIG_FUNCTIONS(F) \
  F(FcConfigBuildFonts)                  \
  F(FcConfigCreate)                      \
  F(FcConfigDestroy)                     \
  F(FcConfigParseAndLoad)                \
  F(FcConfigSubstitute)                  \
  F(FcDefaultSubstitute)                 \
  F(FcFontMatch)                         \
  F(FcInitLoadConfigAndFonts)            \
  F(FcPatternAddInteger)                 \
  F(FcPatternAddString)                  \
  F(FcPatternCreate)                     \
  F(FcPatternDestroy)                    \
  F(FcPatternGetBool)                    \
  F(FcPatternGetInteger)                 \
  F(FcPatternGetString)

struct FontconfigLibrary {
#define TARVELIN_FONTCONFIG_MEMBER(name) decltype(&::name) name = nullptr;
  TARVELIN_FONTCONFIG_FUNCTIONS(TARVELIN_FONTCONFIG_MEMBER)
#undef TARVELIN_FONTCONFIG_MEMBER
};

// The library under `soname` with every function of the table; null when the library or
// one of them cannot be found, and `error` then says which, in one line.
std::shared_ptr<const FontconfigLibrary> loadFontconfigLibrary(const std::string& soname,
                                                               std::string& error);

}  // namespace tarvelin::host::pdf
