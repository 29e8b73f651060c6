#pragma once

// The text mode of a 9-pin Epson-compatible printer: turns the bytes a program sends into
// the pages the printer would produce. It keeps the printer's settings (pitch, condensed,
// double width, bold, underline, line spacing, form length, margins) and its print position,
// places each printable byte as a cell, wraps a line that runs past the right margin, and
// feeds a new page at a form feed or when a line feed passes the last line of the form.
// Each page goes to the page sink as soon as it is complete, so a job of any length holds
// only the page being printed.

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <utility>
#include <vector>

#include "epson/character_tables.h"
#include "epson/escape_reader.h"
#include "epson/page_model.h"

namespace tarvelin::epson {

// Takes each page of a job in order; the page is only valid during the call.
using PageSink = std::function<void(const Page&)>;

class Interpreter {
 public:
  explicit Interpreter(PageSink sink);

  void feed(std::uint8_t byte);
  void feed(std::span<const std::uint8_t> bytes);

  // Ends the job: the last page goes to the sink. Blank paper fed out at the end (the form
  // feed after a full page) is no page; a job that printed nothing but fed a form gives one
  // blank page, and one that did neither (0Fh alone) gives none. The interpreter is then as
  // after power-on, with the same sink.
  void finish();
  // Whether the job so far has put a character on the paper or fed a form, and so will give
  // a page at its end.
  bool givesAPage() const { return inked_ || formFed_; }

 private:
  struct Settings {
    CharacterTable table = CharacterTable::Graphics;
    Country country = Country::Usa;
    bool italic = false;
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
  void endPage();
  void setCountry(Country country);
  void setFormLength(int length);
  void horizontalTab();
  void backspace();
  void setLeftMargin(int columns);
  void setRightMargin(int columns);
  int pitch() const;
  int characterWidth() const;

  PageSink sink_;
  Settings settings_;
  std::array<char32_t, 256> characters_ = charactersOf(Country::Usa);
  int x_ = 0;
  int y_ = 0;
  bool inEscape_ = false;
  EscapeReader escapeReader_;
  Page page_;
  // Blank pages are held back as runs of {length, count} until a page with ink follows, so
  // that the paper fed out at the end of a job is dropped without keeping any page.
  std::vector<std::pair<int, std::size_t>> blankPages_;
  bool inked_ = false;
  bool formFed_ = false;
  bool sentPage_ = false;
};

// The pages a whole job prints.
std::vector<Page> interpret(std::span<const std::uint8_t> job);

}  // namespace tarvelin::epson
