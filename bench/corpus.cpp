/*
 * Builds the listing text from a seeded generator: the writer draws a length class, fills a
 * numbered line to a length in that class and adds it to a chunk that goes to the file about a
 * megabyte at a time. The draws all come from one generator, so their order, like the tables and
 * the mix, decides the bytes.
 */
#include "corpus.h"

#include <cstdio>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace tarvelin::bench {

namespace {

// A small generator whose sequence is fixed by its seed on every platform, which the
// standard distributions do not promise.
class SplitMix {
 public:
  explicit SplitMix(std::uint64_t seed) : state_(seed) {}
  std::uint64_t next() {
    std::uint64_t z = (state_ += 0x9e3779b97f4a7c15ULL);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
  }
  // Uniform enough in [0, bound) for bounds this small.
  unsigned below(unsigned bound) { return static_cast<unsigned>(next() % bound); }
  // Both ends are included: between(10, 19) is 10 + below(10). low must not exceed high, as the
  // subtraction is unsigned.
  unsigned between(unsigned low, unsigned high) { return low + below(high - low + 1); }

 private:
  std::uint64_t state_;
};

constexpr std::array<std::string_view, 24> kStatements{{
    "PRINT \"",    "GOTO ",    "GOSUB ", "IF ",     "THEN ",    "ELSE ",
    "FOR I=1 TO ", "NEXT I",   "REM ",   "LET ",    "INPUT ",   "RETURN",
    "DIM A(",      "LOCATE ",  "COLOR ", "OPEN \"", "CLOSE #1", "LPRINT ",
    "A$=",         "MID$(A$,", "CHR$(",  "LEN(B$)", "X=X+1",    "ON ERROR GOTO ",
}};

constexpr std::array<std::string_view, 12> kOperands{{
    "A",
    "B$",
    "X",
    "Y1",
    "COUNT",
    "N%",
    "TOTAL",
    "\"DONE\"",
    "(X+1)*2",
    "LEFT$(B$,3)",
    "0",
    "\"Press any key\"",
}};

// Takes each share off the draw until the rest falls inside one: a draw of 60 loses 20 for Empty
// and 30 for Short, and the 10 left is below 840, so Common. The shares add up to 1000; the last
// return would matter only if they came to less.
const LineClassShare& drawClass(SplitMix& random) {
  unsigned draw = random.below(1000);
  for (const LineClassShare& share : kLineMix) {
    if (draw < share.perMille) return share;
    draw -= share.perMille;
  }
  return kLineMix.back();
}

// Program-like text after the line number: statements and operands separated the way
// listings separate them, cut to exactly `length` bytes in all.
void fillLine(std::string& line, std::size_t length, SplitMix& random) {
  while (line.size() < length) {
    line += kStatements[random.below(kStatements.size())];
    line += kOperands[random.below(kOperands.size())];
    const unsigned separator = random.below(8);
    if (separator == 0) {
      line += ':';
    } else if (separator == 1) {
      line += ',';
    } else {
      line += ' ';
    }
    if (random.below(4) == 0) line += std::to_string(random.between(0, 9999));
  }
  // The last round may overshoot, so the cut can fall inside a word.
  line.resize(length);
}

}  // namespace

CorpusSummary writeListingCorpus(const std::filesystem::path& path, std::uint64_t targetBytes,
                                 std::uint64_t seed) {
  const std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "wb"),
                                                             &std::fclose);
  if (!file) throw std::runtime_error("cannot write " + path.string());

  SplitMix random(seed);
  CorpusSummary summary;
  std::string chunk;
  constexpr std::size_t kChunkBytes = 1 << 20;
  chunk.reserve(kChunkBytes + 512);
  std::string line;
  std::uint64_t number = 10;
  const auto flush = [&] {
    if (std::fwrite(chunk.data(), 1, chunk.size(), file.get()) != chunk.size()) {
      throw std::runtime_error("cannot write " + path.string());
    }
    summary.bytes += chunk.size();
    chunk.clear();
  };

  // One byte is kept for the end byte.
  while (summary.bytes + chunk.size() + 1 < targetBytes) {
    const LineClassShare& share = drawClass(random);
    line.clear();
    // An empty line takes no number, so the numbering runs on without a gap.
    if (share.kind != LineClass::Empty) {
      line = std::to_string(number) + ' ';
      number += 10;
      fillLine(line, random.between(share.minLength, share.maxLength), random);
    }
    // The 3 is CR LF and the end byte. With a target of 100 and 90 bytes so far, a line of 8 makes
    // 101 and ends the corpus.
    if (summary.bytes + chunk.size() + line.size() + 3 > targetBytes) break;
    chunk += line;
    chunk += "\r\n";
    ++summary.lines;
    ++summary.linesOf[static_cast<std::size_t>(share.kind)];
    if (chunk.size() >= kChunkBytes) flush();
  }
  chunk += '\x1a';
  flush();
  // The deleter drops the result of fclose, so an error in writing the buffered rest has to be
  // caught here.
  if (std::fflush(file.get()) != 0) throw std::runtime_error("cannot write " + path.string());
  return summary;
}

}  // namespace tarvelin::bench
