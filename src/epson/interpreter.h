#pragma once

// The text mode of a 9-pin Epson-compatible printer: turns the bytes a program sends into
// the pages the printer would produce. It keeps the printer's settings (pitch, condensed,
// double width, bold, underline, line spacing, form length, margins) and its print position,
// places each printable byte as a cell, wraps a line that runs past the right margin, and
// feeds a new page at a form feed or when a line feed passes the last line of the form.

#include <cstdint>
#include <span>
#include <vector>

#include "epson/escape_reader.h"
#include "epson/page_model.h"

namespace tarvelin::epson {

class Interpreter {
 public:
  void feed(std::uint8_t byte);
  void feed(std::span<const std::uint8_t> bytes);

  // Ends the job and hands over its pages: every page fed, without the blank paper fed out at
  // the end (the form feed after a full page), and never none, since a job that printed
  // nothing still fed its sheet. The interpreter is then as after power-on.
  std::vector<Page> finish();

 private:
  struct Settings {
    int basePitch = kPica;
    bool condensed = false;
    bool doubleWidth = false;  // until cancelled
    bool lineDouble = false;   // for the rest of the line
    bool bold = false;
    bool underline = false;
    int lineSpacing = kDefaultLineSpacing;
    int pageLength = kDefaultPageLength;
    int skipOverPerforation = 0;  // the blank space left at the foot of the form; 0 is none
    int leftMargin = 0;
    int rightMargin = kCarriageWidth;
  };

  void control(std::uint8_t byte);
  void escape(const EscapeSequence& sequence);
  void print(std::uint8_t code);
  void lineFeed();
  void formFeed();
  void setFormLength(int length);
  void horizontalTab();
  void backspace();
  void setLeftMargin(int columns);
  void setRightMargin(int columns);
  int pitch() const;
  int characterWidth() const;

  Settings settings_;
  int x_ = 0;
  int y_ = 0;
  bool inEscape_ = false;
  EscapeReader escapeReader_;
  std::vector<Page> pages_;
  Page page_;
};

// The pages a whole job prints.
std::vector<Page> interpret(std::span<const std::uint8_t> job);

}  // namespace tarvelin::epson
