#pragma once

// The 8 + 3 fill rule that turns a typed file name into the blank-filled name of a file
// control block. The devices apply it to what the user typed; the host disk applies it to the
// names a directory holds, so that both sides of a comparison went through the same rule.

#include <cstdint>
#include <optional>

#include "platform/bytes.h"
#include "platform/control_codes.h"
#include "platform/platform.h"

namespace tarvelin::platform {

inline constexpr std::uint8_t kNamePositions = 8;
inline constexpr std::uint8_t kExtensionPositions = 3;

// nullopt when the name holds a control code or a dot where none may stand. Bytes beyond the
// eleventh position are dropped.
inline std::optional<FileControlName> fillFileControlName(Bytes typed, std::uint8_t drive) {
  constexpr std::uint8_t kAllPositions = kNamePositions + kExtensionPositions;
  FileControlName result;
  result.drive = drive;
  result.name.fill(' ');
  std::uint8_t filled = 0;
  for (std::uint8_t c : typed) {
    if (filled == kAllPositions) break;
    if (control::isControl(c)) return std::nullopt;
    if (c != '.') {
      result.name[filled++] = c;
      continue;
    }
    // A dot may only stand between a non-empty name and the extension; once the extension
    // has begun there is no room for another.
    const std::uint8_t left = kAllPositions - filled;
    if (filled == 0 || left < kExtensionPositions) return std::nullopt;
    if (left > kExtensionPositions) filled = kNamePositions;
  }
  return result;
}

}  // namespace tarvelin::platform
