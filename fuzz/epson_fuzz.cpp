// The virtual printer's interpreter on arbitrary printer streams. Every page the job hands over
// is finished: it has a form length, its lines stand in order from top to bottom inside that
// length and each holds a character; no cell lies outside the form, left or right. A stream
// without escape sequences gives one cell per printable byte, and one with them no more.
// Finishing leaves nothing behind: the same stream fed again gives the same pages, and a job
// of nothing gives no page at all.

#include <cstdint>
#include <utility>
#include <vector>

#include "epson/interpreter.h"
#include "epson/page_model.h"
#include "fuzz_check.h"
#include "pdf/page_geometry.h"

namespace tarvelin::fuzz {
namespace {

// How far right a cell may reach, in the interpreter's units from the left end of the
// carriage: to the right edge of the form, which is wider than the carriage.
constexpr double kRightEdge =
    (pdf::kFormWidth - pdf::kCarriageLeft) / pdf::kPointsPerInch * epson::kHorizontalUnitsPerInch;

bool knownPitch(int pitch) {
  return pitch == epson::kPica || pitch == epson::kElite || pitch == epson::kFifteen ||
         pitch == epson::kCondensed || pitch == epson::kCondensedElite;
}

std::size_t checkPages(const std::vector<epson::Page>& pages) {
  // The blank paper fed out after the last page is not a page of the job.
  if (pages.size() > 1) FUZZ_CHECK(!pages.back().lines.empty());
  std::size_t cells = 0;
  for (const epson::Page& page : pages) {
    FUZZ_CHECK(page.length > 0);
    int previousTop = -1;
    for (const epson::Line& line : page.lines) {
      FUZZ_CHECK(!line.cells.empty());
      FUZZ_CHECK(line.top > previousTop);
      FUZZ_CHECK(line.top < page.length);
      previousTop = line.top;
      for (const epson::Cell& cell : line.cells) {
        FUZZ_CHECK(knownPitch(cell.pitch));
        FUZZ_CHECK(cell.x >= 0);
        FUZZ_CHECK(cell.x + cell.width() <= kRightEdge);
      }
      cells += line.cells.size();
    }
  }
  return cells;
}

bool samePages(const std::vector<epson::Page>& a, const std::vector<epson::Page>& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t p = 0; p < a.size(); ++p) {
    if (a[p].length != b[p].length || a[p].lines.size() != b[p].lines.size()) return false;
    for (std::size_t l = 0; l < a[p].lines.size(); ++l) {
      const epson::Line& x = a[p].lines[l];
      const epson::Line& y = b[p].lines[l];
      if (x.top != y.top || x.cells != y.cells) return false;
    }
  }
  return true;
}

}  // namespace
}  // namespace tarvelin::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace tarvelin;
  const std::span<const std::uint8_t> job(data, size);
  std::vector<epson::Page> taken;
  epson::Interpreter interpreter([&taken](const epson::Page& page) { taken.push_back(page); });
  const auto finished = [&] {
    interpreter.finish();
    return std::exchange(taken, {});
  };
  interpreter.feed(job);
  const bool givesAPage = interpreter.givesAPage();
  const std::vector<epson::Page> pages = finished();
  FUZZ_CHECK(givesAPage == !pages.empty());
  const std::size_t cells = fuzz::checkPages(pages);

  std::size_t printable = 0;
  bool escapes = false;
  for (std::uint8_t byte : job) {
    printable += byte >= 0x20 ? 1 : 0;
    escapes = escapes || byte == epson::kEscape;
  }
  FUZZ_CHECK(escapes ? cells <= printable : cells == printable);

  interpreter.feed(job);
  FUZZ_CHECK(fuzz::samePages(finished(), pages));
  FUZZ_CHECK(finished().empty());
  return 0;
}
