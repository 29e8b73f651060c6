#include "epson/escape_reader.h"

namespace tarvelin::epson {
namespace {

// What follows a command's fixed parameters.
enum class Tail : std::uint8_t {
  None,
  PageLength,      // ESC C 0 m: a zero first parameter asks for a length in inches
  Counted,         // graphics: parameters 0 and 1 count data bytes
  BitImage,        // ESC * m n1 n2: n1 + 256 n2 columns of 1, 3 or 6 bytes by mode m
  NineBitImage,    // ESC ^ m n1 n2: two bytes per column
  Extended,        // ESC ( c n1 n2: n1 + 256 n2 bytes
  UserCharacters,  // ESC & 0 n m: twelve bytes for each of the characters n to m
  TabList16,       // vertical tab stops
  TabList32,       // horizontal tab stops
  Raster,          // ESC . c v h m n1 n2: m rows of n1 + 256 n2 dots, maybe compressed
};

struct CommandShape {
  std::uint8_t command;
  std::uint8_t parameters;
  Tail tail;
};

// Every command that takes parameter bytes. Any other command byte is a whole sequence on
// its own, including the commands the printer does not know.
constexpr CommandShape kShapes[] = {
    {0x19, 1, Tail::None},           // EM: sheet feeder control
    {' ', 1, Tail::None},            // intercharacter space
    {'!', 1, Tail::None},            // master select
    {'$', 2, Tail::None},            // absolute horizontal position
    {'%', 1, Tail::None},            // user-defined character set
    {'&', 3, Tail::UserCharacters},  // define user-defined characters
    {'(', 3, Tail::Extended},        // extended commands
    {'*', 3, Tail::BitImage},        // bit image
    {'+', 1, Tail::None},            // n/360 inch line spacing
    {'-', 1, Tail::None},            // underline
    {'.', 6, Tail::Raster},          // raster graphics
    {'/', 1, Tail::None},            // vertical tab channel
    {'3', 1, Tail::None},            // n/216 inch line spacing
    {':', 3, Tail::None},            // copy the character set to user-defined memory
    {'?', 2, Tail::None},            // reassign bit-image mode
    {'A', 1, Tail::None},            // n/72 inch line spacing
    {'B', 0, Tail::TabList16},       // vertical tabs
    {'C', 1, Tail::PageLength},      // page length
    {'D', 0, Tail::TabList32},       // horizontal tabs
    {'I', 1, Tail::None},            // printing of control codes
    {'J', 1, Tail::None},            // feed n/216 inch
    {'K', 2, Tail::Counted},         // 60 dpi graphics
    {'L', 2, Tail::Counted},         // 120 dpi graphics
    {'N', 1, Tail::None},            // skip over perforation
    {'Q', 1, Tail::None},            // right margin
    {'R', 1, Tail::None},            // international character set
    {'S', 1, Tail::None},            // superscript or subscript
    {'U', 1, Tail::None},            // unidirectional printing
    {'W', 1, Tail::None},            // double width
    {'X', 3, Tail::None},            // pitch and point
    {'Y', 2, Tail::Counted},         // double-speed 120 dpi graphics
    {'Z', 2, Tail::Counted},         // 240 dpi graphics
    {'\\', 2, Tail::None},           // relative horizontal position
    {'^', 3, Tail::NineBitImage},    // 9-pin graphics
    {'a', 1, Tail::None},            // justification
    {'b', 1, Tail::TabList16},       // vertical tabs in a channel
    {'c', 2, Tail::None},            // horizontal motion index
    {'e', 2, Tail::None},            // fixed tab increment
    {'f', 2, Tail::None},            // horizontal or vertical skip
    {'i', 1, Tail::None},            // immediate print
    {'j', 1, Tail::None},            // reverse feed n/216 inch
    {'k', 1, Tail::None},            // typeface
    {'l', 1, Tail::None},            // left margin
    {'m', 1, Tail::None},            // graphic characters
    {'p', 1, Tail::None},            // proportional spacing
    {'q', 1, Tail::None},            // character style
    {'r', 1, Tail::None},            // colour
    {'s', 1, Tail::None},            // half speed
    {'t', 1, Tail::None},            // character table
    {'w', 1, Tail::None},            // double height
    {'x', 1, Tail::None},            // print quality
};

constexpr CommandShape shapeOf(std::uint8_t command) {
  for (const CommandShape& shape : kShapes) {
    if (shape.command == command) return shape;
  }
  return {command, 0, Tail::None};
}

std::uint32_t word(const EscapeSequence& sequence, std::size_t at) {
  return sequence.parameters[at] + 256u * sequence.parameters[at + 1];
}

std::uint32_t bytesPerColumn(std::uint8_t mode) {
  switch (mode) {
    case 32:
    case 33:
    case 38:
    case 39:
    case 40:
      return 3;
    case 71:
    case 72:
    case 73:
      return 6;
    default:
      return 1;
  }
}

}  // namespace

void EscapeReader::begin() {
  phase_ = Phase::Command;
  sequence_ = {};
  parametersWanted_ = 0;
  dataLeft_ = 0;
}

bool EscapeReader::take(std::uint8_t byte) {
  switch (phase_) {
    case Phase::Command: {
      sequence_.command = byte;
      parametersWanted_ = shapeOf(byte).parameters;
      if (parametersWanted_ > 0) {
        phase_ = Phase::Parameters;
        return false;
      }
      return startAfterParameters();
    }
    case Phase::Parameters:
      sequence_.parameters[sequence_.parameterCount++] = byte;
      if (shapeOf(sequence_.command).tail == Tail::PageLength && sequence_.parameterCount == 1 &&
          byte == 0) {
        parametersWanted_ = 2;
      }
      if (sequence_.parameterCount < parametersWanted_) return false;
      return startAfterParameters();
    case Phase::Data:
      return --dataLeft_ == 0;
    case Phase::TabList:
      if (byte == 0 || byte < previousStop_ || --stopsLeft_ == 0) return true;
      previousStop_ = byte;
      return false;
    case Phase::RunLength:
      if (literalLeft_ > 0) {
        --literalLeft_;
        --decodedLeft_;
      } else if (repeatCount_ > 0) {
        decodedLeft_ -= repeatCount_;
        repeatCount_ = 0;
      } else if (byte < 0x80) {
        literalLeft_ = byte + 1u;
        return false;
      } else {
        repeatCount_ = 257u - byte;
        return false;
      }
      return literalLeft_ == 0 && decodedLeft_ <= 0;
  }
  return true;
}

// Decides what, if anything, the sequence still wants after its fixed parameters; true when
// nothing.
bool EscapeReader::startAfterParameters() {
  switch (shapeOf(sequence_.command).tail) {
    case Tail::None:
    case Tail::PageLength:
      return true;
    case Tail::Counted:
      dataLeft_ = word(sequence_, 0);
      break;
    case Tail::BitImage:
      dataLeft_ = word(sequence_, 1) * bytesPerColumn(sequence_.parameters[0]);
      break;
    case Tail::NineBitImage:
      dataLeft_ = word(sequence_, 1) * 2;
      break;
    case Tail::Extended:
      dataLeft_ = word(sequence_, 1);
      break;
    case Tail::UserCharacters: {
      const std::uint8_t first = sequence_.parameters[1];
      const std::uint8_t last = sequence_.parameters[2];
      dataLeft_ = last >= first ? (last - first + 1u) * 12u : 0u;
      break;
    }
    case Tail::TabList16:
    case Tail::TabList32:
      stopsLeft_ = shapeOf(sequence_.command).tail == Tail::TabList16 ? 16 : 32;
      previousStop_ = 0;
      phase_ = Phase::TabList;
      return false;
    case Tail::Raster: {
      const std::uint8_t compression = sequence_.parameters[0];
      const std::uint32_t rows = sequence_.parameters[3];
      const std::uint32_t rowBytes = (word(sequence_, 4) + 7) / 8;
      if (compression == 1) {
        decodedLeft_ = static_cast<std::int64_t>(rows) * rowBytes;
        literalLeft_ = 0;
        repeatCount_ = 0;
        if (decodedLeft_ == 0) return true;
        phase_ = Phase::RunLength;
        return false;
      }
      dataLeft_ = compression == 0 ? rows * rowBytes : 0;
      break;
    }
  }
  if (dataLeft_ == 0) return true;
  phase_ = Phase::Data;
  return false;
}

}  // namespace tarvelin::epson
