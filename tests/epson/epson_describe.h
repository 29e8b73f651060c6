#pragma once

// Short texts for what the printer put on its pages, so that a table of cases can say what
// it expects in one string.

#include <cstdint>
#include <string>
#include <vector>

#include "case_names.h"
#include "epson/interpreter.h"
#include "platform/utf8.h"

namespace tarvelin::epson::testing {

using test_names::CaseName;

inline std::vector<std::uint8_t> bytesOf(const std::string& text) {
  return {text.begin(), text.end()};
}

inline std::vector<epson::Page> printed(const std::string& bytes) {
  return epson::interpret(bytesOf(bytes));
}

inline std::string characterOf(const epson::Cell& cell) {
  return cell.code >= 0x20 && cell.code < 0x7F ? std::string(1, static_cast<char>(cell.code))
                                               : "<" + std::to_string(cell.code) + ">";
}

// Each line as "TOP:" and its cells as "C@X", lines separated by " / ": "0:A@0 B@36 / 36:C@0".
inline std::string positions(const epson::Page& page) {
  std::string text;
  for (const epson::Line& line : page.lines) {
    if (!text.empty()) text += " / ";
    text += std::to_string(line.top) + ":";
    for (const epson::Cell& cell : line.cells) {
      text += " " + characterOf(cell) + "@" + std::to_string(cell.x);
    }
  }
  return text;
}

// Each cell as "C@X:WIDTH" and its attributes: b bold, i italic, u underline, d double width.
inline std::string cells(const epson::Page& page) {
  std::string text;
  for (const epson::Line& line : page.lines) {
    for (const epson::Cell& cell : line.cells) {
      if (!text.empty()) text += " ";
      text += characterOf(cell) + "@" + std::to_string(cell.x) + ":" + std::to_string(cell.width());
      if (cell.bold) text += "b";
      if (cell.italic) text += "i";
      if (cell.underline) text += "u";
      if (cell.doubleWidth) text += "d";
    }
  }
  return text;
}

// What the cells show, in UTF-8, with "/" between lines: "ÄÖ/x".
inline std::string shown(const epson::Page& page) {
  std::string text;
  for (const epson::Line& line : page.lines) {
    if (!text.empty()) text += "/";
    for (const epson::Cell& cell : line.cells) {
      char utf8[platform::kLongestUtf8];
      text.append(utf8, platform::encodeUtf8(cell.character, utf8));
    }
  }
  return text;
}

}  // namespace tarvelin::epson::testing
