#pragma once

// What the program writes to standard error about things that came from outside (a name, an
// option's value, a line of the config file) is shown, never obeyed: a terminal or a log
// reading it gets no control byte and no byte that is not UTF-8.

#include <cstddef>
#include <string>
#include <string_view>

namespace tarvelin::host {

// Names are shown whole up to the longest name a file can have; other values are cut.
inline constexpr std::size_t kShownNameLength = 255;
inline constexpr std::size_t kShownValueLength = 80;

// `text` with each control byte (below 20h, 7Fh, and the C1 controls) and each byte that is
// not part of a valid UTF-8 character written as \xHH; with more than `limit` characters,
// its first `limit` and "...". An escaped byte counts as one character.
std::string escapedForTerminal(std::string_view text, std::size_t limit);

}  // namespace tarvelin::host
