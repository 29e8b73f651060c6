#pragma once

// The listing corpus the benchmarks read: numbered, program-like lines of a fixed mix of
// lengths, CR LF line ends and an end byte. The same size and seed always give the same
// bytes, so figures from different runs and machines describe the same work.

#include <array>
#include <cstdint>
#include <filesystem>
#include <string_view>

namespace tarvelin::bench {

// The classes of line length in the corpus, with their share in thousandths.
enum class LineClass : std::uint8_t { Empty, Short, Common, Wide, Full, Split, Long };
inline constexpr std::size_t kLineClassCount = 7;

struct LineClassShare {
  LineClass kind;
  std::string_view label;
  unsigned perMille;
  unsigned minLength;
  unsigned maxLength;
};

// The mix a listing of program text typically has: most lines well inside the paper, a few
// that need the second printed line, and a few longer than one stored text can hold. The 3%
// the mix leaves over are short lines.
inline constexpr std::array<LineClassShare, kLineClassCount> kLineMix{{
    {LineClass::Empty, "empty", 20, 0, 0},
    {LineClass::Short, "10-19", 30, 10, 19},
    {LineClass::Common, "20-90", 840, 20, 90},
    {LineClass::Wide, "91-131", 40, 91, 131},
    {LineClass::Full, "132", 5, 132, 132},
    {LineClass::Split, "133-255", 55, 133, 255},
    {LineClass::Long, "256-400", 10, 256, 400},
}};

struct CorpusSummary {
  std::uint64_t bytes = 0;  // the end byte included
  std::uint64_t lines = 0;  // file lines, each ended by CR LF
  std::array<std::uint64_t, kLineClassCount> linesOf{};
};

// Writes about `targetBytes` (whole lines, then the end byte) to `path`; throws
// std::runtime_error when the file cannot be written.
CorpusSummary writeListingCorpus(const std::filesystem::path& path, std::uint64_t targetBytes,
                                 std::uint64_t seed = 0x7a7e11c0);

}  // namespace tarvelin::bench
