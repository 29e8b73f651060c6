/*
 * Checks which monospace font files fontconfig yields for the four styles, and that they hold
 * glyphs for the characters the program prints. The lookups go through fontsFound, which uses
 * either the user's own set-up or a configuration file that FontSetUp writes over a private
 * directory of links. Most tests need the DejaVu Sans Mono family installed, since the private
 * set-ups borrow its files to stage a foreign family or a lone regular face.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "host/printer/pdf_test_files.h"
#include "pdf/font_lookup.h"
#include "pdf/glyph_fonts.h"
#include "platform/code_page.h"
#include "host/printer/load_pdf_libraries.h"

namespace tarvelin::pdf {
namespace {

// The faces the user's fontconfig set-up, or the one in `configFile`, gives.
MonospaceFonts fontsFound(const std::filesystem::path& configFile = {}) {
  return findMonospaceFonts(*host::requirePdfLibraries().fontconfig, configFile);
}

TEST(FontLookupTest, FindsTheFourFacesOfTheFamily) {
  const MonospaceFonts fonts = fontsFound();
  EXPECT_NE(fonts.regular.path.find("DejaVuSansMono"), std::string::npos) << fonts.regular.path;
  // The full stop after "Bold" matters: without it the BoldOblique file would pass as the bold
  // face.
  EXPECT_NE(fonts.bold.path.find("DejaVuSansMono-Bold."), std::string::npos) << fonts.bold.path;
  EXPECT_NE(fonts.italic.path.find("DejaVuSansMono-Oblique"), std::string::npos)
      << fonts.italic.path;
  EXPECT_NE(fonts.boldItalic.path.find("DejaVuSansMono-BoldOblique"), std::string::npos)
      << fonts.boldItalic.path;
  EXPECT_FALSE(fonts.bold.synthesizeBold);
  EXPECT_FALSE(fonts.italic.synthesizeItalic);
  EXPECT_FALSE(fonts.regular.synthesizeItalic);
}

TEST(FontLookupTest, EveryCharacterOfTheCodePageHasAGlyphInEveryFace) {
  const PdfLibraries libraries = host::requirePdfLibraries();
  GlyphFonts fonts(libraries, fontsFound());
  for (const FontStyle style : {FontStyle{false, false}, FontStyle{true, false},
                                FontStyle{false, true}, FontStyle{true, true}}) {
    for (const char32_t character : platform::kCp437) {
      // Glyph index 0 is a font's missing-glyph entry, so any other index means that the face
      // really has the character.
      EXPECT_NE(fonts.glyph(style, character), 0u) << static_cast<std::uint32_t>(character);
    }
  }
  // Guards against a lookup that answers one and the same nonzero glyph for everything, which the
  // loop above would accept.
  EXPECT_NE(fonts.glyph({}, U'A'), fonts.glyph({}, U'B'));
}

// The letters and signs of the international sets, beyond the code page.
TEST(FontLookupTest, TheNationalCharactersHaveGlyphs) {
  const PdfLibraries libraries = host::requirePdfLibraries();
  GlyphFonts fonts(libraries, fontsFound());
  for (const char32_t character : {U'Ø', U'ø', U'¤', U'¨', U'©', U'®', U'†', U'™', U'”', U'₩'}) {
    EXPECT_NE(fonts.glyph({}, character), 0u) << static_cast<std::uint32_t>(character);
  }
}

// A fontconfig set-up of the test's own that holds only the font files it is given.
class FontSetUp {
 public:
  explicit FontSetUp(const std::vector<std::filesystem::path>& files) {
    std::filesystem::create_directory(dir_ / "fonts");
    for (const auto& file : files) {
      std::filesystem::create_symlink(file, dir_ / "fonts" / file.filename());
    }
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before a lookup can read it. The cache directory is private too, which keeps this set-up
    // apart from the user's font cache.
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
  // A link to a missing file can still be created, and the set-up would then hold no font at all;
  // the test would pass without trying another family.
  ASSERT_TRUE(std::filesystem::exists(sans)) << sans;
  FontSetUp setUp({sans});
  EXPECT_THROW(fontsFound(setUp.config()), FontMissing);
}

TEST(FontLookupTest, ARegularFaceAloneIsEmboldenedAndSlantedForTheOthers) {
  FontSetUp setUp({installedRegular()});
  const MonospaceFonts fonts = fontsFound(setUp.config());
  // File names are compared, not whole paths, because the set-up reaches the font through a link
  // in its own directory.
  EXPECT_EQ(std::filesystem::path(fonts.bold.path).filename(), installedRegular().filename());
  EXPECT_EQ(std::filesystem::path(fonts.boldItalic.path).filename(), installedRegular().filename());
  EXPECT_TRUE(fonts.bold.synthesizeBold);
  EXPECT_FALSE(fonts.bold.synthesizeItalic);
  EXPECT_TRUE(fonts.italic.synthesizeItalic);
  EXPECT_FALSE(fonts.italic.synthesizeBold);
  EXPECT_TRUE(fonts.boldItalic.synthesizeBold);
  EXPECT_TRUE(fonts.boldItalic.synthesizeItalic);
  EXPECT_FALSE(fonts.regular.synthesizeBold);
  EXPECT_FALSE(fonts.regular.synthesizeItalic);
}

}  // namespace
}  // namespace tarvelin::pdf
