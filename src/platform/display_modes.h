#pragma once

// The PC's display modes 0 to 7: what each one is, how many columns of text it has, the text
// mode the program sets when it finds the mode at start (a graphics mode gives way to the text
// mode of the same width) and the normal cursor's scan lines in that text mode.

#include <array>
#include <cstdint>
#include <string_view>

namespace tarvelin::platform {

struct DisplayMode {
  std::string_view name;
  std::uint8_t columns;
  std::uint8_t textMode;
  std::uint8_t cursorStartLine;
  std::uint8_t cursorEndLine;
};

inline constexpr std::array<DisplayMode, 8> kDisplayModes{{
    {"40 x 25 text", 40, 0, 6, 7},                   // 0
    {"40 x 25 text, colour", 40, 1, 6, 7},           // 1
    {"80 x 25 text", 80, 2, 6, 7},                   // 2
    {"80 x 25 text, colour", 80, 3, 6, 7},           // 3
    {"320 x 200 graphics, colour", 40, 0, 6, 7},     // 4
    {"320 x 200 graphics, no colour", 40, 0, 6, 7},  // 5
    {"640 x 200 graphics", 80, 2, 6, 7},             // 6
    {"80 x 25 text, monochrome", 80, 7, 11, 12},     // 7
}};

// A display that reports a mode outside the table still needs a text screen; the common
// colour mode of 80 columns is the safest guess.
inline constexpr std::uint8_t kFallbackMode = 3;

constexpr const DisplayMode& displayMode(std::uint8_t mode) {
  return kDisplayModes[mode < kDisplayModes.size() ? mode : kFallbackMode];
}

constexpr std::uint8_t textModeFor(std::uint8_t mode) {
  return mode < kDisplayModes.size() ? kDisplayModes[mode].textMode : kFallbackMode;
}

constexpr int columnsOfMode(std::uint8_t mode) {
  return displayMode(mode).columns;
}

}  // namespace tarvelin::platform
