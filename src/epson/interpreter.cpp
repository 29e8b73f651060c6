#include "epson/interpreter.h"

#include <utility>

#include "platform/control_codes.h"

namespace tarvelin::epson {
namespace {

using platform::control::kBackspace;
using platform::control::kCarriageReturn;
using platform::control::kFormFeed;
using platform::control::kLineFeed;
using platform::control::kShiftIn;  // condensed
using platform::control::kTab;
constexpr std::uint8_t kShiftOut = 0x0E;  // double width for the line
constexpr std::uint8_t kDc2 = 0x12;       // condensed off
constexpr std::uint8_t kDc4 = 0x14;       // double width for the line off

constexpr int kTabColumns = 8;
// The italic table treats the upper control codes as the lower ones.
constexpr std::uint8_t kUpperHalf = 0x80;
constexpr std::uint8_t kFirstUpperPrintable = 0xA0;
constexpr int kLongestFormInches = 22;
constexpr int kMostFormLines = 127;

// The on and off parameter of ESC W and ESC -: the values 0 and 1, or the digits.
enum class Switch { Off, On, Neither };
Switch switchOf(std::uint8_t parameter) {
  if (parameter == 0 || parameter == '0') return Switch::Off;
  if (parameter == 1 || parameter == '1') return Switch::On;
  return Switch::Neither;
}

}  // namespace

Interpreter::Interpreter(PageSink sink) : sink_(std::move(sink)) {}

void Interpreter::feed(std::span<const std::uint8_t> bytes) {
  for (std::uint8_t byte : bytes) feed(byte);
}

void Interpreter::feed(std::uint8_t byte) {
  if (inEscape_) {
    if (escapeReader_.take(byte)) {
      inEscape_ = false;
      escape(escapeReader_.sequence());
    }
  } else if (byte == kEscape) {
    inEscape_ = true;
    escapeReader_.begin();
  } else if (byte < 0x20) {
    control(byte);
  } else if (byte >= kUpperHalf && settings_.table == CharacterTable::Italic) {
    if (byte < kFirstUpperPrintable) {
      control(byte - kUpperHalf);
    } else {
      print(byte);
    }
  } else {
    print(byte);
  }
}

void Interpreter::finish() {
  if (!page_.lines.empty()) {
    page_.length = settings_.pageLength;
    endPage();
  }
  if (!sentPage_ && formFed_) sink_(Page{});
  PageSink sink = std::move(sink_);
  *this = Interpreter(std::move(sink));
}

// Hands the page over, after the blank pages before it, and starts the next one empty.
void Interpreter::endPage() {
  if (page_.lines.empty()) {
    if (!blankPages_.empty() && blankPages_.back().first == page_.length) {
      ++blankPages_.back().second;
    } else {
      blankPages_.emplace_back(page_.length, 1);
    }
  } else {
    for (const auto& [length, count] : blankPages_) {
      Page blank;
      blank.length = length;
      for (std::size_t i = 0; i < count; ++i) sink_(blank);
    }
    blankPages_.clear();
    sink_(page_);
    sentPage_ = true;
  }
  page_.lines.clear();
  page_.length = kDefaultPageLength;
}

void Interpreter::control(std::uint8_t byte) {
  switch (byte) {
    case kCarriageReturn:
      x_ = settings_.leftMargin;
      break;
    case kLineFeed:
      lineFeed();
      break;
    case kFormFeed:
      formFeed();
      break;
    case kTab:
      horizontalTab();
      break;
    case kBackspace:
      backspace();
      break;
    case kShiftIn:
      settings_.condensed = true;
      break;
    case kDc2:
      settings_.condensed = false;
      break;
    case kShiftOut:
      settings_.lineDouble = true;
      break;
    case kDc4:
      settings_.lineDouble = false;
      break;
    default:
      break;
  }
}

void Interpreter::escape(const EscapeSequence& sequence) {
  const std::uint8_t n = sequence.parameters[0];
  switch (sequence.command) {
    case kShiftIn:
      settings_.condensed = true;
      break;
    case kShiftOut:
      settings_.lineDouble = true;
      break;
    case 'W':
      if (switchOf(n) == Switch::On) settings_.doubleWidth = true;
      if (switchOf(n) == Switch::Off) settings_.doubleWidth = settings_.lineDouble = false;
      break;
    case '@': {
      // Initialising brings back the power-on form length too, from the current line.
      const Settings powerOn;
      if (settings_.pageLength != powerOn.pageLength) setFormLength(powerOn.pageLength);
      settings_ = powerOn;
      characters_ = charactersOf(settings_.country);
      x_ = settings_.leftMargin;
      break;
    }
    case '4':
      settings_.italic = true;
      break;
    case '5':
      settings_.italic = false;
      break;
    case 't':
      if (n == 0 || n == '0') settings_.table = CharacterTable::Italic;
      if (n == 1 || n == '1') settings_.table = CharacterTable::Graphics;
      break;
    case 'R':
      if (isCountry(n)) setCountry(static_cast<Country>(n));
      break;
    case 'E':
      settings_.bold = true;
      break;
    case 'F':
      settings_.bold = false;
      break;
    case '-':
      if (switchOf(n) != Switch::Neither) settings_.underline = switchOf(n) == Switch::On;
      break;
    case '0':
      settings_.lineSpacing = kVerticalUnitsPerInch / 8;
      break;
    case '2':
      settings_.lineSpacing = kVerticalUnitsPerInch / 6;
      break;
    case '3':
      settings_.lineSpacing = n;
      break;
    case 'A':
      settings_.lineSpacing = n * (kVerticalUnitsPerInch / 72);
      break;
    case 'C': {
      // Either a number of lines at the spacing in force or, after a zero, whole inches.
      const bool inches = n == 0;
      const int count = inches ? sequence.parameters[1] : n;
      const int length = inches ? count * kVerticalUnitsPerInch : count * settings_.lineSpacing;
      if (count >= 1 && count <= (inches ? kLongestFormInches : kMostFormLines) && length > 0) {
        setFormLength(length);
      }
      break;
    }
    case 'N': {
      const int skip = n * settings_.lineSpacing;
      if (skip > 0 && skip < settings_.pageLength) settings_.skipOverPerforation = skip;
      break;
    }
    case 'O':
      settings_.skipOverPerforation = 0;
      break;
    case 'l':
      setLeftMargin(n);
      break;
    case 'Q':
      setRightMargin(n);
      break;
    case 'P':
      settings_.basePitch = kPica;
      break;
    case 'M':
      settings_.basePitch = kElite;
      break;
    case 'g':
      settings_.basePitch = kFifteen;
      break;
    default:
      break;
  }
}

void Interpreter::print(std::uint8_t code) {
  if (x_ < settings_.leftMargin) x_ = settings_.leftMargin;
  // A character that does not fit before the right margin goes to the start of the next
  // line, as the printer prints its full buffer and feeds. A character wider than the whole
  // space between the margins is printed at the left margin rather than wrapped forever.
  if (x_ + characterWidth() > settings_.rightMargin && x_ > settings_.leftMargin) lineFeed();
  // The italic table prints the upper half as the lower half in italics.
  const bool upperItalic = code >= kUpperHalf && settings_.table == CharacterTable::Italic;
  Cell cell{code,
            characters_[upperItalic ? code - kUpperHalf : code],
            x_,
            pitch(),
            settings_.bold,
            settings_.italic || upperItalic,
            settings_.underline,
            settings_.doubleWidth || settings_.lineDouble};
  if (page_.lines.empty() || page_.lines.back().top != y_) page_.lines.push_back(Line{y_, {}});
  page_.lines.back().cells.push_back(cell);
  inked_ = true;
  x_ += cell.width();
}

void Interpreter::setCountry(Country country) {
  settings_.country = country;
  characters_ = charactersOf(country);
}

void Interpreter::lineFeed() {
  x_ = settings_.leftMargin;
  settings_.lineDouble = false;
  y_ += settings_.lineSpacing;
  if (y_ >= settings_.pageLength - settings_.skipOverPerforation) formFeed();
}

void Interpreter::formFeed() {
  x_ = settings_.leftMargin;
  settings_.lineDouble = false;
  page_.length = settings_.pageLength;
  endPage();
  formFed_ = true;
  y_ = 0;
}

// A new form length takes effect at the line the head stands on, which becomes the top of the
// new form. What was printed above it stays on a page of the form it was printed on, so no
// line ever lies below the end of its page.
void Interpreter::setFormLength(int length) {
  if (y_ > 0) {
    Page next;
    if (!page_.lines.empty() && page_.lines.back().top == y_) {
      next.lines.push_back(std::move(page_.lines.back()));
      page_.lines.pop_back();
      next.lines.back().top = 0;
    }
    if (!page_.lines.empty()) {
      page_.length = settings_.pageLength;
      endPage();
    }
    page_ = std::move(next);
    y_ = 0;
  }
  settings_.pageLength = length;
  settings_.skipOverPerforation = 0;
}

void Interpreter::horizontalTab() {
  // Tab stops stand every eight columns of the pitch in force, counted from the left margin;
  // a tab with no stop before the right margin is ignored.
  const int step = kTabColumns * pitch();
  const int stop = settings_.leftMargin + ((x_ - settings_.leftMargin) / step + 1) * step;
  if (stop < settings_.rightMargin) x_ = stop;
}

void Interpreter::backspace() {
  if (x_ - characterWidth() >= settings_.leftMargin) x_ -= characterWidth();
}

// Margins are set in columns of the pitch in force and must leave room for at least one
// pica character between them; a margin that does not is ignored.
void Interpreter::setLeftMargin(int columns) {
  const int left = columns * pitch();
  if (left + kPica > settings_.rightMargin) return;
  settings_.leftMargin = left;
  if (x_ < left) x_ = left;
}

void Interpreter::setRightMargin(int columns) {
  const int right = columns * pitch();
  if (right > kCarriageWidth || right < settings_.leftMargin + kPica) return;
  settings_.rightMargin = right;
}

// Condensed applies to pica and elite; the 15-pitch is already the printer's narrowest.
int Interpreter::pitch() const {
  if (!settings_.condensed) return settings_.basePitch;
  if (settings_.basePitch == kPica) return kCondensed;
  if (settings_.basePitch == kElite) return kCondensedElite;
  return settings_.basePitch;
}

int Interpreter::characterWidth() const {
  return settings_.doubleWidth || settings_.lineDouble ? 2 * pitch() : pitch();
}

std::vector<Page> interpret(std::span<const std::uint8_t> job) {
  std::vector<Page> pages;
  Interpreter interpreter([&pages](const Page& page) { pages.push_back(page); });
  interpreter.feed(job);
  interpreter.finish();
  return pages;
}

}  // namespace tarvelin::epson
