#pragma once

// The control codes of the PC code page that the screen, the keyboard, the files and the
// printer give a meaning of their own. Every code below 20h is a control code.

#include <cstdint>

namespace tarvelin::platform::control {

inline constexpr std::uint8_t kNull = 0x00;
inline constexpr std::uint8_t kBreak = 0x03;  // Ctrl-C, what a Ctrl-Break reads as
inline constexpr std::uint8_t kBell = 0x07;
inline constexpr std::uint8_t kBackspace = 0x08;
inline constexpr std::uint8_t kTab = 0x09;
inline constexpr std::uint8_t kLineFeed = 0x0A;
inline constexpr std::uint8_t kFormFeed = 0x0C;
inline constexpr std::uint8_t kCarriageReturn = 0x0D;
inline constexpr std::uint8_t kShiftIn = 0x0F;  // compressed print on the printer
inline constexpr std::uint8_t kEndOfFile = 0x1A;
inline constexpr std::uint8_t kEscape = 0x1B;
inline constexpr std::uint8_t kCursorRight = 0x1C;
inline constexpr std::uint8_t kCursorLeft = 0x1D;
inline constexpr std::uint8_t kCursorUp = 0x1E;
inline constexpr std::uint8_t kCursorDown = 0x1F;
inline constexpr std::uint8_t kBlank = 0x20;
inline constexpr std::uint8_t kDelete = 0x7F;

constexpr bool isControl(std::uint8_t code) {
  return code < kBlank;
}

}  // namespace tarvelin::platform::control
