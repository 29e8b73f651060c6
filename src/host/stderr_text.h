#pragma once

// Names, values and line numbers from outside the program, made safe to write where a person
// reads them (a terminal, a log, a PDF's title): nothing in them can act as a terminal command
// or make the text that carries them invalid UTF-8.

#include <cstddef>
#include <string>
#include <string_view>

namespace tarvelin::host {

// `text` with the bytes 20h to 7Eh and the UTF-8 sequences of printable characters as they
// are, and every other byte (control bytes, 7Fh, bytes that are not valid UTF-8, the UTF-8 of
// control and formatting characters) as \xNN. A text longer than `limit` bytes is cut before
// the character that would pass it and ends in "…".
std::string escapedForTerminal(std::string_view text, std::size_t limit);

}  // namespace tarvelin::host
