/*
 * Asks fontconfig for the page font in four combinations of weight and slant, and turns each
 * answer into a file path, a face index and the styles that have to be synthesized. One
 * configuration is loaded first, serves all four matches and is released when the search returns
 * or throws. Fontconfig answers with its nearest font even when the wanted one is absent, so the
 * family name of each answer is compared before its file is used.
 */
#include "pdf/font_lookup.h"

#include <cstring>
#include <memory>

namespace tarvelin::pdf {
namespace {

// Fontconfig is reached through a table of function pointers, so the deleter carries the destroy
// function with it. unique_ptr does not call it for a null pointer.
struct ConfigDeleter {
  decltype(&::FcConfigDestroy) destroy;
  void operator()(FcConfig* config) const { destroy(config); }
};
struct PatternDeleter {
  decltype(&::FcPatternDestroy) destroy;
  void operator()(FcPattern* pattern) const { destroy(pattern); }
};
using ConfigPtr = std::unique_ptr<FcConfig, ConfigDeleter>;
using PatternPtr = std::unique_ptr<FcPattern, PatternDeleter>;

ConfigPtr loadConfig(const FontconfigLibrary& fc, const std::filesystem::path& configFile) {
  const ConfigDeleter deleter{fc.FcConfigDestroy};
  if (configFile.empty()) return ConfigPtr(fc.FcInitLoadConfigAndFonts(), deleter);
  ConfigPtr config(fc.FcConfigCreate(), deleter);
  // A null configuration goes back to the caller, which reports it.
  if (!config) return config;
  const auto* file = reinterpret_cast<const FcChar8*>(configFile.c_str());
  // Parsing only collects the settings and font directories; FcConfigBuildFonts then scans them,
  // so it has to come second. FcTrue makes a missing file count as a failure.
  if (!fc.FcConfigParseAndLoad(config.get(), file, FcTrue) ||
      !fc.FcConfigBuildFonts(config.get())) {
    throw FontMissing("cannot read the font configuration " + configFile.string());
  }
  return config;
}

// A font can carry several family names, so they are tried by index until fontconfig has no more.
// The comparison is exact, including case.
bool hasFamily(const FontconfigLibrary& fc, const FcPattern* font) {
  FcChar8* family = nullptr;
  for (int i = 0; fc.FcPatternGetString(font, FC_FAMILY, i, &family) == FcResultMatch; ++i) {
    if (std::strcmp(reinterpret_cast<const char*>(family), kFontFamily) == 0) return true;
  }
  return false;
}

FontFile match(const FontconfigLibrary& fc, FcConfig* config, int weight, int slant) {
  const PatternDeleter deleter{fc.FcPatternDestroy};
  PatternPtr pattern(fc.FcPatternCreate(), deleter);
  fc.FcPatternAddString(pattern.get(), FC_FAMILY, reinterpret_cast<const FcChar8*>(kFontFamily));
  fc.FcPatternAddInteger(pattern.get(), FC_WEIGHT, weight);
  fc.FcPatternAddInteger(pattern.get(), FC_SLANT, slant);
  // FcFontMatch expects both substitutions to have been made: first the configuration's rules,
  // then defaults for whatever the pattern still leaves open.
  fc.FcConfigSubstitute(config, pattern.get(), FcMatchPattern);
  fc.FcDefaultSubstitute(pattern.get());
  FcResult result = FcResultNoMatch;
  PatternPtr font(fc.FcFontMatch(config, pattern.get(), &result), deleter);
  FcChar8* file = nullptr;
  if (!font || !hasFamily(fc, font.get()) ||
      fc.FcPatternGetString(font.get(), FC_FILE, 0, &file) != FcResultMatch) {
    throw FontMissing(std::string("the font \"") + kFontFamily +
                      "\" is not installed (Debian package fonts-dejavu-core)");
  }
  FontFile found;
  // `file` points into memory that `font` owns, so the path is copied before the pattern goes.
  found.path = reinterpret_cast<const char*>(file);
  fc.FcPatternGetInteger(font.get(), FC_INDEX, 0, &found.index);
  int foundWeight = FC_WEIGHT_REGULAR;
  fc.FcPatternGetInteger(font.get(), FC_WEIGHT, 0, &foundWeight);
  FcBool embolden = FcFalse;
  fc.FcPatternGetBool(font.get(), FC_EMBOLDEN, 0, &embolden);
  // Asked for bold (200) and given regular (80), which is below demibold (180), the face is
  // emboldened. A configuration rule can also set the embolden flag on a font and call its weight
  // bold, so the flag counts by itself.
  found.synthesizeBold = weight >= FC_WEIGHT_BOLD && (foundWeight < FC_WEIGHT_DEMIBOLD || embolden);
  int foundSlant = FC_SLANT_ROMAN;
  fc.FcPatternGetInteger(font.get(), FC_SLANT, 0, &foundSlant);
  found.synthesizeItalic = slant != FC_SLANT_ROMAN && foundSlant == FC_SLANT_ROMAN;
  return found;
}

}  // namespace

MonospaceFonts findMonospaceFonts(const FontconfigLibrary& fontconfig,
                                  const std::filesystem::path& configFile) {
  ConfigPtr config = loadConfig(fontconfig, configFile);
  if (!config) throw FontMissing("fontconfig could not be initialised");
  return MonospaceFonts{match(fontconfig, config.get(), FC_WEIGHT_REGULAR, FC_SLANT_ROMAN),
                        match(fontconfig, config.get(), FC_WEIGHT_BOLD, FC_SLANT_ROMAN),
                        match(fontconfig, config.get(), FC_WEIGHT_REGULAR, FC_SLANT_OBLIQUE),
                        match(fontconfig, config.get(), FC_WEIGHT_BOLD, FC_SLANT_OBLIQUE)};
}

}  // namespace tarvelin::pdf
