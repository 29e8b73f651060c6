#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "host/pdf_test_files.h"
#include "pdf/font_lookup.h"
#include "pdf/glyph_fonts.h"
#include "platform/host/printer/load_pdf_libraries.h"

namespace tarvelin::pdf {
namespace {

// The faces the user's fontconfig set-up, or the one in `configFile`, gives.
MonospaceFonts fontsFound(const std::filesystem::path& configFile = {}) {
  return findMonospaceFonts(*host::requirePdfLibraries().fontconfig, configFile);
}

TEST(FontLookupTest, FindsBothFacesOfTheFamily) {
  const MonospaceFonts fonts = fontsFound();
  EXPECT_NE(fonts.regular.path.find("DejaVuSansMono"), std::string::npos) << fonts.regular.path;
  EXPECT_NE(fonts.bold.path.find("DejaVuSansMono-Bold"), std::string::npos) << fonts.bold.path;
  EXPECT_FALSE(fonts.bold.synthesizeBold);
}

TEST(FontLookupTest, EveryCharacterOfTheCodePageHasAGlyphInBothFaces) {
  const PdfLibraries libraries = host::requirePdfLibraries();
  GlyphFonts fonts(libraries, fontsFound());
  for (int code = 0; code < 256; ++code) {
    EXPECT_NE(fonts.glyph(false, static_cast<std::uint8_t>(code)), 0u) << code;
    EXPECT_NE(fonts.glyph(true, static_cast<std::uint8_t>(code)), 0u) << code;
  }
  EXPECT_NE(fonts.glyph(false, 'A'), fonts.glyph(false, 'B'));
}

// A fontconfig set-up of the test's own that holds only the font files it is given.
class FontSetUp {
 public:
  explicit FontSetUp(const std::vector<std::filesystem::path>& files) {
    std::filesystem::create_directory(dir_ / "fonts");
    for (const auto& file : files) {
      std::filesystem::create_symlink(file, dir_ / "fonts" / file.filename());
    }
    std::ofstream(config()) << "<?xml version=\"1.0\"?>\n"
                            << "<!DOCTYPE fontconfig SYSTEM \"fonts.dtd\">\n"
                            << "<fontconfig><dir>" << (dir_ / "fonts").string() << "</dir>"
                            << "<cachedir>" << (dir_ / "cache").string() << "</cachedir>"
                            << "</fontconfig>\n";
  }
  std::filesystem::path config() const { return dir_ / "fonts.conf"; }

 private:
  host::testing::TempDir dir_;
};

std::filesystem::path installedRegular() {
  return fontsFound().regular.path;
}

TEST(FontLookupTest, NoFontsAtAllIsAClearError) {
  FontSetUp setUp({});
  try {
    fontsFound(setUp.config());
    FAIL() << "found a font where there is none";
  } catch (const FontMissing& missing) {
    EXPECT_NE(std::string(missing.what()).find("\"DejaVu Sans Mono\""), std::string::npos);
  }
}

TEST(FontLookupTest, AnotherFamilyIsNotTakenInstead) {
  const std::filesystem::path sans = installedRegular().parent_path() / "DejaVuSans.ttf";
  ASSERT_TRUE(std::filesystem::exists(sans)) << sans;
  FontSetUp setUp({sans});
  EXPECT_THROW(fontsFound(setUp.config()), FontMissing);
}

TEST(FontLookupTest, ARegularFaceAloneIsEmboldenedForBold) {
  FontSetUp setUp({installedRegular()});
  const MonospaceFonts fonts = fontsFound(setUp.config());
  EXPECT_EQ(std::filesystem::path(fonts.bold.path).filename(), installedRegular().filename());
  EXPECT_TRUE(fonts.bold.synthesizeBold);
  EXPECT_FALSE(fonts.regular.synthesizeBold);
}

}  // namespace
}  // namespace tarvelin::pdf
