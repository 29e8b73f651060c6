#pragma once

// The PC keyboard's key pairs (character code, scan code) as the keyboard service delivers
// them on a US layout. Both the real terminal's key decoder and the test machine type keys
// through this table.

#include <array>
#include <cstdint>
#include <optional>

#include "platform/platform.h"

namespace tarvelin::platform {

// Scan codes of the extended keys (character code 0).
namespace scan {
inline constexpr std::uint8_t kEsc = 0x01;
inline constexpr std::uint8_t kBackspace = 0x0E;
inline constexpr std::uint8_t kTab = 0x0F;
inline constexpr std::uint8_t kEnter = 0x1C;
inline constexpr std::uint8_t kF1 = 0x3B;  // F1..F10 are 3Bh..44h
inline constexpr std::uint8_t kF10 = 0x44;
inline constexpr std::uint8_t kHome = 0x47;
inline constexpr std::uint8_t kUp = 0x48;
inline constexpr std::uint8_t kPgUp = 0x49;
inline constexpr std::uint8_t kLeft = 0x4B;
inline constexpr std::uint8_t kRight = 0x4D;
inline constexpr std::uint8_t kEnd = 0x4F;
inline constexpr std::uint8_t kDown = 0x50;
inline constexpr std::uint8_t kPgDn = 0x51;
inline constexpr std::uint8_t kIns = 0x52;
inline constexpr std::uint8_t kDel = 0x53;
inline constexpr std::uint8_t kCtrlLeft = 0x73;
inline constexpr std::uint8_t kCtrlRight = 0x74;
inline constexpr std::uint8_t kCtrlEnd = 0x75;
inline constexpr std::uint8_t kCtrlPgDn = 0x76;
inline constexpr std::uint8_t kCtrlHome = 0x77;
inline constexpr std::uint8_t kF11 = 0x85;
inline constexpr std::uint8_t kF12 = 0x86;
}  // namespace scan

// Scan code of each printable ASCII character 20h..7Eh, shifted or not.
inline constexpr std::array<std::uint8_t, 95> kPrintableScanCodes{{
    0x39, 0x02, 0x28, 0x04, 0x05, 0x06, 0x08, 0x28,  //   ! " # $ % & '
    0x0A, 0x0B, 0x09, 0x0D, 0x33, 0x0C, 0x34, 0x35,  // ( ) * + , - . /
    0x0B, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08,  // 0 1 2 3 4 5 6 7
    0x09, 0x0A, 0x27, 0x27, 0x33, 0x0D, 0x34, 0x35,  // 8 9 : ; < = > ?
    0x03, 0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22,  // @ A B C D E F G
    0x23, 0x17, 0x24, 0x25, 0x26, 0x32, 0x31, 0x18,  // H I J K L M N O
    0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11,  // P Q R S T U V W
    0x2D, 0x15, 0x2C, 0x1A, 0x2B, 0x1B, 0x07, 0x0C,  // X Y Z [ \ ] ^ _
    0x29, 0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22,  // ` a b c d e f g
    0x23, 0x17, 0x24, 0x25, 0x26, 0x32, 0x31, 0x18,  // h i j k l m n o
    0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11,  // p q r s t u v w
    0x2D, 0x15, 0x2C, 0x1A, 0x2B, 0x1B, 0x29,        // x y z { | } ~
}};

// The key pair a PC keyboard gives for a typed character code: printable ASCII, Enter,
// Backspace, Tab, Esc and the Ctrl+letter codes 01h..1Ah. Other codes (80h and above, typed
// with Alt and the keypad) arrive with scan code 0.
constexpr KeyPair keyPairFor(std::uint8_t character) {
  if (character >= 0x20 && character <= 0x7E)
    return {character, kPrintableScanCodes[character - 0x20]};
  switch (character) {
    case 0x0D:
      return {character, scan::kEnter};
    case 0x08:
      return {character, scan::kBackspace};
    case 0x09:
      return {character, scan::kTab};
    case 0x1B:
      return {character, scan::kEsc};
    default:
      break;
  }
  if (character >= 0x01 && character <= 0x1A) {
    return {character, kPrintableScanCodes['a' + character - 1 - 0x20]};
  }
  return {character, 0};
}

constexpr KeyPair extendedKey(std::uint8_t scanCode) {
  return {0, scanCode};
}

}  // namespace tarvelin::platform
