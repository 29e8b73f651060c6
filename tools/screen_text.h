#pragma once

// A captured terminal screen as the program's text screen held it: 25 rows of 80 cells, each
// a character of the PC code page. The capture is UTF-8 text, one row a line, with the blanks
// at the end of a row left out, as a terminal multiplexer's pane capture gives it.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/platform.h"

namespace tarvelin::tools {

inline constexpr int kScreenColumns = 80;
using platform::kScreenRows;

using ScreenRow = std::array<std::uint8_t, kScreenColumns>;
using ScreenCells = std::array<ScreenRow, kScreenRows>;

struct ParsedScreen {
  ScreenCells cells{};  // meaningful only when `error` is empty
  std::string error;    // where and why the capture is not a screen
};

// Reads the capture. A capture with other than 25 rows, a row wider than 80 cells, bytes that
// are not UTF-8, control characters or characters the PC screen cannot show is refused: a
// picture of it would not be the screen that was captured.
ParsedScreen parseScreenCapture(std::string_view capture);

}  // namespace tarvelin::tools
