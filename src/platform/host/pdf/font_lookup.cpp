/*
 * Finds the regular and bold files of the one font family the PDF pages use, by asking fontconfig.
 * A configuration is loaded first, then matched once per weight, and both lookups share it.
 * Failure at any step leaves as FontMissing, so a caller that gets a result has both fonts.
 */
#include "platform/host/pdf/font_lookup.h"

#include <fontconfig/fontconfig.h>

#include <cstring>
#include <memory>

namespace tarvelin::host::pdf {
namespace {

struct ConfigDeleter {
  void operator()(FcConfig* config) const { FcConfigDestroy(config); }
};
struct PatternDeleter {
  void operator()(FcPattern* pattern) const { FcPatternDestroy(pattern); }
};
using ConfigPtr = std::unique_ptr<FcConfig, ConfigDeleter>;
using PatternPtr = std::unique_ptr<FcPattern, PatternDeleter>;

ConfigPtr loadConfig(const std::filesystem::path& configFile) {
  // An empty path means the system's configuration; a named file is loaded into a fresh one
  // instead. Null means fontconfig gave no configuration, which findMonospaceFonts turns into
  // FontMissing.
  if (configFile.empty()) return ConfigPtr(FcInitLoadConfigAndFonts());
  ConfigPtr config(FcConfigCreate());
  if (!config) return config;
  const auto* file = reinterpret_cast<const FcChar8*>(configFile.c_str());
  if (!FcConfigParseAndLoad(config.get(), file, FcTrue) || !FcConfigBuildFonts(config.get())) {
    throw FontMissing("cannot read the font configuration " + configFile.string());
  }
  return config;
}

bool hasFamily(const FcPattern* font) {
  FcChar8* family = nullptr;
  // A font may list several family names, so each is compared until the index runs out.
  for (int i = 0; FcPatternGetString(font, FC_FAMILY, i, &family) == FcResultMatch; ++i) {
    if (std::strcmp(reinterpret_cast<const char*>(family), kFontFamily) == 0) return true;
  }
  return false;
}

FontFile match(FcConfig* config, int weight) {
  PatternPtr pattern(FcPatternCreate());
  FcPatternAddString(pattern.get(), FC_FAMILY, reinterpret_cast<const FcChar8*>(kFontFamily));
  FcPatternAddInteger(pattern.get(), FC_WEIGHT, weight);
  FcConfigSubstitute(config, pattern.get(), FcMatchPattern);
  FcDefaultSubstitute(pattern.get());
  FcResult result = FcResultNoMatch;
  PatternPtr font(FcFontMatch(config, pattern.get(), &result));
  FcChar8* file = nullptr;
  // FcFontMatch answers with the nearest font it has, even of another family, so the family is
  // checked before the match is believed.
  if (!font || !hasFamily(font.get()) ||
      FcPatternGetString(font.get(), FC_FILE, 0, &file) != FcResultMatch) {
    throw FontMissing(std::string("the font \"") + kFontFamily +
                      "\" is not installed (Debian package fonts-dejavu-core)");
  }
  FontFile found;
  // `file` points into `font`, so the path is copied before the pattern is destroyed.
  found.path = reinterpret_cast<const char*>(file);
  FcPatternGetInteger(font.get(), FC_INDEX, 0, &found.index);
  int foundWeight = FC_WEIGHT_REGULAR;
  FcPatternGetInteger(font.get(), FC_WEIGHT, 0, &foundWeight);
  FcBool embolden = FcFalse;
  FcPatternGetBool(font.get(), FC_EMBOLDEN, 0, &embolden);
  // A bold request that found only weight 80 (regular) is below demibold's 180, so the bold must
  // be drawn artificially; a regular request never asks for that.
  found.synthesizeBold = weight >= FC_WEIGHT_BOLD && (foundWeight < FC_WEIGHT_DEMIBOLD || embolden);
  return found;
}

}  // namespace

MonospaceFonts findMonospaceFonts(const std::filesystem::path& configFile) {
  ConfigPtr config = loadConfig(configFile);
  if (!config) throw FontMissing("fontconfig could not be initialised");
  return MonospaceFonts{match(config.get(), FC_WEIGHT_REGULAR),
                        match(config.get(), FC_WEIGHT_BOLD)};
}

}  // namespace tarvelin::host::pdf
