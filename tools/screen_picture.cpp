// Draws a captured terminal screen of the program to a PNG picture, for the README.
//
//   tarvelin_screen_picture [--cursor COLUMN,ROW] CAPTURE PICTURE.png
//
// CAPTURE is the pane's text as the multiplexer captures it (UTF-8, 25 rows of up to 80
// cells), or "-" for standard input. The cursor, when given, is drawn at that cell.

#include <exception>
#include <fstream>
#include <iostream>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tools/screen_painter.h"
#include "tools/screen_text.h"

namespace {

constexpr std::string_view kProgram = "tarvelin_screen_picture";
constexpr int kFailed = 1;
constexpr int kBadUsage = 2;

struct Arguments {
  std::optional<tarvelin::tools::CursorCell> cursor;
  std::string capture;
  std::string picture;
};

int fail(int status, const std::string& message) {
  std::cerr << kProgram << ": " << message << "\n";
  if (status == kBadUsage) {
    std::cerr << "usage: " << kProgram << " [--cursor COLUMN,ROW] CAPTURE PICTURE.png\n";
  }
  return status;
}

std::optional<std::string> readCapture(const std::string& name) {
  if (name == "-") return std::string(std::istreambuf_iterator<char>(std::cin), {});
  std::ifstream in(name, std::ios::binary);
  if (!in) return std::nullopt;
  std::string text(std::istreambuf_iterator<char>(in), {});
  if (in.bad()) return std::nullopt;
  return text;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string_view> rest(argv + 1, argv + argc);
  Arguments arguments;
  if (rest.size() >= 2 && rest[0] == "--cursor") {
    arguments.cursor = tarvelin::tools::parseCursorCell(rest[1]);
    if (!arguments.cursor) {
      return fail(kBadUsage, "--cursor takes COLUMN,ROW inside the 80 x 25 screen, counted from 0");
    }
    rest.erase(rest.begin(), rest.begin() + 2);
  }
  if (rest.size() != 2) return fail(kBadUsage, "needs a capture and a picture file");
  arguments.capture = rest[0];
  arguments.picture = rest[1];

  const std::optional<std::string> capture = readCapture(arguments.capture);
  if (!capture) return fail(kFailed, "cannot read " + arguments.capture);
  const tarvelin::tools::ParsedScreen screen = tarvelin::tools::parseScreenCapture(*capture);
  if (!screen.error.empty()) return fail(kFailed, arguments.capture + ": " + screen.error);

  try {
    tarvelin::tools::ScreenPainter painter;
    const tarvelin::tools::Surface image = painter.paint(screen.cells, arguments.cursor);
    const std::string error = tarvelin::tools::writePng(image.get(), arguments.picture);
    if (!error.empty()) return fail(kFailed, error);
  } catch (const std::exception& error) {
    return fail(kFailed, error.what());
  }
  return 0;
}
