#pragma once

// The functions of fontconfig the PDF renderer calls to find and load its font, which the
// host takes from the library when a target that renders PDFs is opened. Each member has the
// name and the exact type of the library's function, so a call through the table reads as
// the call it stands for.

#include <fontconfig/fontconfig.h>

namespace tarvelin::pdf {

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

}  // namespace tarvelin::pdf
