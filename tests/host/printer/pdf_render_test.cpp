/*
 * Renders printer bytes with renderPdf and reads the documents back with pdftotext, pdfinfo and
 * pdffonts. For the listing test, sampleListing makes the lines, listingBytes turns them into the
 * job, and printedLines with utf8OfCodePage works out separately what each page should show.
 * pageText then brings the extracted text into the same shape, so that the two can be compared
 * line by line. Further tests measure how close glyphs come to the sheet's edges, and check fonts,
 * character sets and output files that exist already or cannot be written.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "case_names.h"
#include "pdf/page_geometry.h"
#include "pdf_test_files.h"
#include "platform/code_page.h"
#include "host/printer/pdf_printer.h"
#include "platform/utf8.h"

namespace tarvelin::host {
namespace {

using testing::listingBytes;
using testing::quoted;
using testing::runTool;
using testing::splitLines;

constexpr std::size_t kLinesPerPage = 66;
// A line of 132 columns is 132 * 4.2 = 554.4 points wide, which fits both Letter (612) and A4
// (595.276).
constexpr double kCondensedPitch = 4.2;  // points

std::string utf8OfCodePage(const std::string& bytes) {
  std::string text;
  // Unsigned, so that bytes from 80h up index the table as 128 to 255 and not as negative numbers.
  for (unsigned char byte : bytes) {
    // Text extraction gives the no-break space back as a plain blank.
    const char32_t glyph = platform::kCp437[byte] == U'\u00A0' ? U' ' : platform::kCp437[byte];
    char encoded[platform::kLongestUtf8];
    text.append(encoded, platform::encodeUtf8(glyph, encoded));
  }
  return text;
}

// pdftotext closes a page with a form feed. Left in place, it would count as text and keep the
// empty lines at the end of the page from being dropped.
std::string trimmedRight(std::string line) {
  while (!line.empty() && (line.back() == ' ' || line.back() == '\f')) line.pop_back();
  return line;
}

// A listing of the kind the program prints: numbered lines, indentation, a ruled box in the
// code page's line characters, accented letters, a blank line, a line of exactly 132 columns
// and lines too long for one printed line.
std::vector<std::string> sampleListing() {
  std::vector<std::string> lines;
  // 150 lines that go through seven cases in turn; 50 and 60 share the default. The 22 lines of
  // exactly 132 columns and the 22 longer ones take two printed lines each, which makes 194 on
  // paper.
  for (int number = 10; number <= 1500; number += 10) {
    std::string line = std::to_string(number) + " ";
    switch (number % 70) {
      case 0:
        // The literal is broken before the e because a hex escape takes in every hex digit that
        // follows: "\xE1e" would be read as one number.
        line +=
            "REM \xC9\xCD\xCD\xCD\xCD\xBB caf\x82 Stra\xE1"
            "e \xB3 \xDB\xB0";
        break;
      case 10:
        line += "  FOR I = 1 TO 10: PRINT I: NEXT I";
        break;
      case 20:
        // Filled up to 132 with the line number counted in, so the printer's own line end comes
        // right after the last character.
        line += std::string(132 - line.size(), '=');
        break;
      case 30:
        line += "PRINT \"" + std::string(190, 'L') + "\"";
        break;
      case 40:
        // Takes the number away as well, leaving a truly empty line that must still hold its place
        // on the page.
        line.clear();
        break;
      default:
        line += "PRINT \"LINE " + std::to_string(number) + "\"";
        break;
    }
    lines.push_back(line);
  }
  return lines;
}

// What appears on paper, line by line: a line of 132 columns is followed by the empty line of
// the printer's own line end, a longer one is printed as its first 130 columns and the rest.
std::vector<std::string> printedLines(const std::vector<std::string>& listing) {
  std::vector<std::string> printed;
  for (const std::string& line : listing) {
    if (line.size() > 132) {
      printed.push_back(line.substr(0, 130));
      printed.push_back(line.substr(130));
    } else {
      printed.push_back(line);
      if (line.size() == 132) printed.push_back("");
    }
  }
  return printed;
}

std::string pdfinfo(const std::filesystem::path& file) {
  return runTool("pdfinfo " + quoted(file)).text;
}

int pageCount(const std::string& info) {
  const std::size_t at = info.find("Pages:");
  // Skips the six characters of "Pages:"; atoi passes over the padding and stops at the line's
  // end. A missing entry gives -1, which matches no real count.
  return at == std::string::npos ? -1 : std::atoi(info.c_str() + at + 6);
}

std::vector<std::string> words(const std::string& line) {
  std::vector<std::string> found;
  std::istringstream in(line);
  for (std::string word; in >> word;) found.push_back(word);
  return found;
}

// The text of one page as laid out on a grid of `pitch` points, with the carriage's left
// margin and the trailing blanks taken off and the empty lines after the last one dropped.
std::vector<std::string> pageText(const std::filesystem::path& file, int page, double pitch) {
  const std::string command = "pdftotext -f " + std::to_string(page) + " -l " +
                              std::to_string(page) + " -fixed " + std::to_string(pitch) + " " +
                              quoted(file) + " -";
  std::vector<std::string> lines = splitLines(runTool(command).text);
  for (std::string& line : lines) line = trimmedRight(line);
  while (!lines.empty() && lines.back().empty()) lines.pop_back();
  // Starts at the largest value, so the first line with text sets it and later ones can only lower
  // it.
  std::size_t margin = std::string::npos;
  for (const std::string& line : lines) {
    // A line that is not empty after trimming has some other character than a blank, so the search
    // cannot fail.
    if (!line.empty()) margin = std::min(margin, line.find_first_not_of(' '));
  }
  // Empty lines are left alone, because substr throws when the margin lies beyond the end of the
  // string.
  for (std::string& line : lines) line = line.empty() ? line : line.substr(margin);
  return lines;
}

struct PaperCase {
  const char* name;
  pdf::PrinterOptions options;
  std::string pageSize;
};

// GoogleTest finds this through the argument's namespace and shows the case's name in its messages
// instead of raw bytes.
void PrintTo(const PaperCase& c, std::ostream* out) {
  *out << c.name;
}

class ListingPdfTest : public ::testing::TestWithParam<PaperCase> {
 protected:
  testing::TempDir dir;
};

TEST_P(ListingPdfTest, GivesBackEveryPrintedLineOnItsPage) {
  const std::vector<std::string> listing = sampleListing();
  const std::filesystem::path file = dir / "listing.pdf";
  renderPdf(listingBytes(listing), GetParam().options, file);

  const std::vector<std::string> printed = printedLines(listing);
  // Rounds up: the 194 printed lines of the sample give 259 / 66 = 3 pages.
  const std::size_t pages = (printed.size() + kLinesPerPage - 1) / kLinesPerPage;
  ASSERT_GE(pages, 3u);
  const std::string info = pdfinfo(file);
  EXPECT_EQ(pageCount(info), static_cast<int>(pages));
  EXPECT_NE(info.find("Page size:       " + GetParam().pageSize + " pts"), std::string::npos)
      << info;

  // Where the form is scaled to the paper, its columns move closer together by the same factor.
  // The grid given to pdftotext has to follow, or characters would land in the wrong columns. The
  // form is 11 inches long, 66 lines at six to the inch, on A4 as well.
  const double scale =
      pdf::placeForm(GetParam().options.paper, GetParam().options.fit, 11 * pdf::kPointsPerInch)
          .scale;
  for (std::size_t page = 0; page < pages; ++page) {
    std::vector<std::string> expected;
    // Cuts out this page's share of the printed lines; the third page gets 132 to 193. Trailing
    // blanks and empty lines at the end are then dropped, as pageText does on its side.
    for (std::size_t i = page * kLinesPerPage;
         i < std::min(printed.size(), (page + 1) * kLinesPerPage); ++i) {
      expected.push_back(trimmedRight(utf8OfCodePage(printed[i])));
    }
    while (!expected.empty() && expected.back().empty()) expected.pop_back();
    EXPECT_EQ(pageText(file, static_cast<int>(page + 1), kCondensedPitch * scale), expected)
        << "page " << page + 1;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Papers, ListingPdfTest,
    ::testing::Values(PaperCase{"Letter", {pdf::Paper::Letter, false}, "612 x 792"},
                      PaperCase{"A4", {pdf::Paper::A4, false}, "595.276 x 841.89"},
                      PaperCase{"LetterFitted", {pdf::Paper::Letter, true}, "612 x 792"},
                      PaperCase{"A4Fitted", {pdf::Paper::A4, true}, "595.276 x 841.89"}),
    test_names::CaseName());

// A word's box on the page, as pdftotext gives it: the glyphs' full height and advance.
struct WordBox {
  // In points, with y counted downwards from the top of the sheet, so yMin is a word's upper edge.
  double xMin = 0, yMin = 0, xMax = 0, yMax = 0;
};

std::vector<WordBox> wordBoxes(const std::filesystem::path& file) {
  const std::string html = runTool("pdftotext -bbox " + quoted(file) + " -").text;
  std::vector<WordBox> boxes;
  // Finds the attribute at or after the given tag and skips name, equals sign and quote; atof
  // stops at the closing quote.
  const auto value = [&](std::size_t from, const char* name) {
    const std::size_t at = html.find(std::string(name) + "=\"", from);
    return std::atof(html.c_str() + at + std::string(name).size() + 2);
  };
  for (std::size_t at = html.find("<word "); at != std::string::npos;
       at = html.find("<word ", at + 1)) {
    boxes.push_back({value(at, "xMin"), value(at, "yMin"), value(at, "xMax"), value(at, "yMax")});
  }
  return boxes;
}

struct BorderCase {
  const char* name;
  pdf::PrinterOptions options;
  bool inside;  // whether every glyph keeps a quarter inch from the sheet's edges
};

void PrintTo(const BorderCase& c, std::ostream* out) {
  *out << c.name;
}

class BorderTest : public ::testing::TestWithParam<BorderCase> {
 protected:
  testing::TempDir dir;
};

// A full form of 66 lines of 132 columns, the widest and longest a listing prints, with the
// characters that reach highest, lowest and furthest to the sides in every corner.
TEST_P(BorderTest, EveryGlyphOfTheLayoutKeepsAQuarterInchFromTheEdges) {
  const std::string corner = "\xDB\xB3Wg_";
  // 5 + 122 + 5 = 132 characters without a blank, so pdftotext sees a printed line as a single
  // word. The check for 66 boxes below relies on that.
  const std::string line = corner + std::string(132 - 2 * corner.size(), 'M') + corner;
  // Put together by hand: listingBytes would send a second CR LF after column 132 and spread the
  // 66 lines over two pages.
  std::string job = "\x0f";
  for (int i = 0; i < 66; ++i) job += line + "\r\n";
  job += "\x0c";
  const std::filesystem::path file = dir / "border.pdf";
  renderPdf(std::vector<std::uint8_t>(job.begin(), job.end()), GetParam().options, file);
  ASSERT_EQ(pageCount(pdfinfo(file)), 1);

  const pdf::SheetSize sheet = pdf::sheetSize(GetParam().options.paper);
  const double border = pdf::kUnprintableBorder;
  const std::vector<WordBox> boxes = wordBoxes(file);
  ASSERT_EQ(boxes.size(), 66u);
  bool inside = true;
  for (const WordBox& box : boxes) {
    inside = inside && box.xMin >= border && box.yMin >= border &&
             box.xMax <= sheet.width - border && box.yMax <= sheet.height - border;
  }
  // Needed just for the message: the boxes nearest to the top and the bottom of the sheet.
  const auto [top, bottom] =
      std::minmax_element(boxes.begin(), boxes.end(),
                          [](const WordBox& a, const WordBox& b) { return a.yMin < b.yMin; });
  // Compared with the case's own value, so the edge-to-edge layouts must really cross the border.
  // That also shows that the measurement can notice a glyph outside it.
  EXPECT_EQ(inside, GetParam().inside) << "first line from " << top->yMin << ", last line to "
                                       << bottom->yMax << " of " << sheet.height << " pt";
}

// The default cases leave the second option out and expect the border to be kept; an explicit
// false prints edge to edge.
INSTANTIATE_TEST_SUITE_P(
    Layouts, BorderTest,
    ::testing::Values(BorderCase{"LetterByDefault", {pdf::Paper::Letter}, true},
                      BorderCase{"A4ByDefault", {pdf::Paper::A4}, true},
                      BorderCase{
                          "LetterEdgeToEdgeReachesTheEdges", {pdf::Paper::Letter, false}, false},
                      BorderCase{"A4EdgeToEdgeReachesTheEdges", {pdf::Paper::A4, false}, false}),
    test_names::CaseName());

class PdfContentTest : public ::testing::Test {
 protected:
  testing::TempDir dir;
};

TEST_F(PdfContentTest, EmbedsEveryFaceWithAUnicodeMap) {
  const std::filesystem::path file = dir / "fonts.pdf";
  // ESC E turns bold on, ESC 4 italic on and ESC F bold off, so the job passes through regular,
  // bold, bold italic and italic. ESC stands at the end of a literal because the E or 4 after it
  // would otherwise be read as part of the hex escape.
  const std::string job =
      "\x0f"
      "PLAIN \xC9\xCD\xBB \x1b"
      "EBOLD \xC9\xCD\xBB \x1b"
      "4BOLD ITALIC \x1b"
      "FITALIC\r\n\x0c";
  renderPdf(std::vector<std::uint8_t>(job.begin(), job.end()), {}, file);
  const testing::ToolOutput fonts = runTool("pdffonts " + quoted(file));
  ASSERT_EQ(fonts.exitCode, 0);
  const std::vector<std::string> rows = splitLines(fonts.text);
  ASSERT_GT(rows.size(), 2u);
  bool regular = false;
  bool bold = false;
  bool italic = false;
  bool boldItalic = false;
  // Each row: the subset's name, type, encoding, then embedded, subset and Unicode map as
  // yes or no, and the object number.
  for (std::size_t i = 2; i < rows.size(); ++i) {
    const std::vector<std::string> row = words(rows[i]);
    ASSERT_GE(row.size(), 7u) << rows[i];
    // Drops the subset tag before the plus sign. Without one, npos + 1 wraps to 0 and the whole
    // name is kept.
    const std::string face = row[0].substr(row[0].find('+') + 1);
    EXPECT_EQ(face.rfind("DejaVuSansMono", 0), 0u) << rows[i];
    // Counted from the end, because the type can be more than one word. The object number takes
    // the last two columns, with the Unicode map, subset and embedded before it.
    EXPECT_EQ(row[row.size() - 5], "yes") << "embedded: " << rows[i];
    EXPECT_EQ(row[row.size() - 3], "yes") << "Unicode map: " << rows[i];
    regular = regular || face == "DejaVuSansMono";
    bold = bold || face == "DejaVuSansMono-Bold";
    italic = italic || face == "DejaVuSansMono-Oblique";
    boldItalic = boldItalic || face == "DejaVuSansMono-BoldOblique";
  }
  EXPECT_TRUE(regular);
  EXPECT_TRUE(bold);
  EXPECT_TRUE(italic);
  EXPECT_TRUE(boldItalic);
}

// The text of an international set is what the page shows, so it is searched as such.
TEST_F(PdfContentTest, TheTextOfANationalSetIsItsLetters) {
  const std::string job = "\x0f\x1bR\x02[\\]{|}~\r\n\x0c";
  const std::filesystem::path file = dir / "german.pdf";
  renderPdf(std::vector<std::uint8_t>(job.begin(), job.end()), {}, file);
  const std::vector<std::string> text = pageText(file, 1, kCondensedPitch);
  ASSERT_EQ(text.size(), 1u);
  EXPECT_EQ(text[0], "ÄÖÜäöüß");
}

TEST_F(PdfContentTest, ShowsEveryPrintableCharacterOfTheCodePage) {
  std::string job = "\x0f";
  std::string low;
  std::string high;
  for (int code = 0x20; code < 0x80; ++code) low += static_cast<char>(code);
  for (int code = 0x80; code < 0x100; ++code) high += static_cast<char>(code);
  job += low + "\r\n" + high + "\r\n\x0c";
  const std::filesystem::path file = dir / "codepage.pdf";
  renderPdf(std::vector<std::uint8_t>(job.begin(), job.end()), {}, file);
  // The first line begins with the blank 20h. The second has a letter in its first column and so
  // sets the margin at the carriage's, which keeps that blank in the comparison.
  const std::vector<std::string> text = pageText(file, 1, kCondensedPitch);
  ASSERT_EQ(text.size(), 2u);
  EXPECT_EQ(text[0], trimmedRight(utf8OfCodePage(low)));
  EXPECT_EQ(text[1], trimmedRight(utf8OfCodePage(high)));
}

TEST_F(PdfContentTest, AJobThatPrintsNothingIsOneBlankPage) {
  const std::filesystem::path file = dir / "blank.pdf";
  // The form feed ejects a page with nothing on it, and renderPdf still has to write that page.
  renderPdf(std::vector<std::uint8_t>{0x0F, 0x0C}, {}, file);
  EXPECT_EQ(pageCount(pdfinfo(file)), 1);
}

TEST_F(PdfContentTest, ReplacesAnExistingFile) {
  const std::filesystem::path file = dir / "again.pdf";
  // The old content is no PDF, so the signature and the page count below can only come from the
  // new document.
  std::ofstream(file) << std::string(100000, 'x');
  renderPdf(listingBytes({"10 PRINT"}), {}, file);
  EXPECT_EQ(testing::readFile(file).substr(0, 5), "%PDF-");
  EXPECT_EQ(pageCount(pdfinfo(file)), 1);
}

TEST_F(PdfContentTest, AFileThatCannotBeWrittenIsAnErrorAndLeavesNothing) {
  // The directory itself is missing, and renderPdf must not create it.
  const std::filesystem::path file = dir / "missing" / "listing.pdf";
  EXPECT_THROW(renderPdf(listingBytes({"10 PRINT"}), {}, file), std::runtime_error);
  EXPECT_FALSE(std::filesystem::exists(file));
}

TEST_F(PdfContentTest, AWriteThatFailsIsAnErrorAndSparesWhatIsNotARegularFile) {
  // On Linux /dev/full can be opened but refuses writes with "no space left", so the failure comes
  // while writing and not on opening.
  EXPECT_THROW(renderPdf(listingBytes({"10 PRINT"}), {}, "/dev/full"), std::runtime_error);
  // Clearing up after the failed write must not delete the device, which would succeed for a
  // process with the rights to do so.
  EXPECT_TRUE(std::filesystem::is_character_file("/dev/full"));
}

}  // namespace
}  // namespace tarvelin::host
