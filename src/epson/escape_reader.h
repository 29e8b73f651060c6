#pragma once

// Reads one escape sequence of the printer's command language, byte by byte, so that the
// interpreter can act on the commands it knows and skip every other one whole. A command
// that is skipped must still swallow exactly its parameter bytes and any data that follows
// them (graphics, character definitions, tab lists): a byte too few or too many would print
// parameter bytes as text or eat the text that follows.

#include <array>
#include <cstddef>
#include <cstdint>

#include "platform/control_codes.h"

namespace tarvelin::epson {

inline constexpr std::uint8_t kEscape = platform::control::kEscape;

// The command byte and the fixed parameter bytes that came with it. Data bytes after the
// parameters (graphics, definitions, lists) are counted and dropped, never kept.
struct EscapeSequence {
  std::uint8_t command = 0;
  std::array<std::uint8_t, 6> parameters{};
  std::size_t parameterCount = 0;
};

class EscapeReader {
 public:
  // Starts a sequence; the ESC itself has been taken.
  void begin();
  // Takes the next byte of the sequence; true when that byte completed it.
  bool take(std::uint8_t byte);
  const EscapeSequence& sequence() const { return sequence_; }

 private:
  enum class Phase { Command, Parameters, Data, TabList, RunLength };

  bool startAfterParameters();

  Phase phase_ = Phase::Command;
  EscapeSequence sequence_;
  std::size_t parametersWanted_ = 0;
  std::uint32_t dataLeft_ = 0;
  // Tab lists end at NUL, at a stop lower than the one before it, or at their last stop.
  std::size_t stopsLeft_ = 0;
  std::uint8_t previousStop_ = 0;
  // Run-length compressed raster data: decoded bytes still to come, and the run being read.
  std::int64_t decodedLeft_ = 0;
  std::uint32_t literalLeft_ = 0;
  std::uint32_t repeatCount_ = 0;
};

}  // namespace tarvelin::epson
