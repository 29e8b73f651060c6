#pragma once

// The escape sequences terminals send for the keys a PC keyboard has, in the forms of xterm
// (normal and application cursor mode), the VT220, the Linux console and rxvt, each with the
// PC key pair it stands for.
//
// Where terminals disagree about what a sequence means, the table gives it the meaning the
// common ones agree on: ESC [ 1 ~ is Home, as the VT220's Find key sits where a PC has Home,
// and ESC [ 4 ~ (Select) is End. No row may be the beginning of another, so the first row that
// matches is the only one.

#include <array>
#include <string_view>

#include "platform/pc_keys.h"
#include "platform/platform.h"

namespace tarvelin::host {

struct KeySequence {
  std::string_view bytes;
  platform::KeyPair key;
};

namespace keys {
using platform::extendedKey;
namespace scan = platform::scan;
inline constexpr std::uint8_t kBackTab = 0x0F;  // Shift+Tab: character 0, the Tab key's scan code
inline constexpr std::uint8_t kCtrlPgUp = 0x84;
}  // namespace keys

inline constexpr std::array<KeySequence, 57> kEscapeSequences{{
    // Cursor keys: xterm and VT220 normal mode, then application mode.
    {"\x1b[A", keys::extendedKey(keys::scan::kUp)},     // 0
    {"\x1b[B", keys::extendedKey(keys::scan::kDown)},   // 1
    {"\x1b[C", keys::extendedKey(keys::scan::kRight)},  // 2
    {"\x1b[D", keys::extendedKey(keys::scan::kLeft)},   // 3
    {"\x1bOA", keys::extendedKey(keys::scan::kUp)},     // 4
    {"\x1bOB", keys::extendedKey(keys::scan::kDown)},   // 5
    {"\x1bOC", keys::extendedKey(keys::scan::kRight)},  // 6
    {"\x1bOD", keys::extendedKey(keys::scan::kLeft)},   // 7
    // Home and End: xterm (both modes), VT220 and Linux console (Find, Select), rxvt.
    {"\x1b[H", keys::extendedKey(keys::scan::kHome)},   // 8
    {"\x1b[F", keys::extendedKey(keys::scan::kEnd)},    // 9
    {"\x1bOH", keys::extendedKey(keys::scan::kHome)},   // 10
    {"\x1bOF", keys::extendedKey(keys::scan::kEnd)},    // 11
    {"\x1b[1~", keys::extendedKey(keys::scan::kHome)},  // 12
    {"\x1b[4~", keys::extendedKey(keys::scan::kEnd)},   // 13
    {"\x1b[7~", keys::extendedKey(keys::scan::kHome)},  // 14
    {"\x1b[8~", keys::extendedKey(keys::scan::kEnd)},   // 15
    // The editing keypad, the same on all of them.
    {"\x1b[2~", keys::extendedKey(keys::scan::kIns)},   // 16
    {"\x1b[3~", keys::extendedKey(keys::scan::kDel)},   // 17
    {"\x1b[5~", keys::extendedKey(keys::scan::kPgUp)},  // 18
    {"\x1b[6~", keys::extendedKey(keys::scan::kPgDn)},  // 19
    // F1 to F4: xterm and VT220 (PF1 to PF4), rxvt, Linux console.
    {"\x1bOP", keys::extendedKey(keys::scan::kF1)},        // 20
    {"\x1bOQ", keys::extendedKey(keys::scan::kF1 + 1)},    // 21
    {"\x1bOR", keys::extendedKey(keys::scan::kF1 + 2)},    // 22
    {"\x1bOS", keys::extendedKey(keys::scan::kF1 + 3)},    // 23
    {"\x1b[11~", keys::extendedKey(keys::scan::kF1)},      // 24
    {"\x1b[12~", keys::extendedKey(keys::scan::kF1 + 1)},  // 25
    {"\x1b[13~", keys::extendedKey(keys::scan::kF1 + 2)},  // 26
    {"\x1b[14~", keys::extendedKey(keys::scan::kF1 + 3)},  // 27
    {"\x1b[[A", keys::extendedKey(keys::scan::kF1)},       // 28
    {"\x1b[[B", keys::extendedKey(keys::scan::kF1 + 1)},   // 29
    {"\x1b[[C", keys::extendedKey(keys::scan::kF1 + 2)},   // 30
    {"\x1b[[D", keys::extendedKey(keys::scan::kF1 + 3)},   // 31
    // F5 to F12; the Linux console has a form of its own for F5 only.
    {"\x1b[15~", keys::extendedKey(keys::scan::kF1 + 4)},  // 32
    {"\x1b[[E", keys::extendedKey(keys::scan::kF1 + 4)},   // 33
    {"\x1b[17~", keys::extendedKey(keys::scan::kF1 + 5)},  // 34
    {"\x1b[18~", keys::extendedKey(keys::scan::kF1 + 6)},  // 35
    {"\x1b[19~", keys::extendedKey(keys::scan::kF1 + 7)},  // 36
    {"\x1b[20~", keys::extendedKey(keys::scan::kF1 + 8)},  // 37
    {"\x1b[21~", keys::extendedKey(keys::scan::kF10)},     // 38
    {"\x1b[23~", keys::extendedKey(keys::scan::kF11)},     // 39
    {"\x1b[24~", keys::extendedKey(keys::scan::kF12)},     // 40
    // Ctrl with the cursor keys: xterm's modifier parameter 5, then rxvt.
    {"\x1b[1;5D", keys::extendedKey(keys::scan::kCtrlLeft)},   // 41
    {"\x1b[1;5C", keys::extendedKey(keys::scan::kCtrlRight)},  // 42
    {"\x1b[1;5H", keys::extendedKey(keys::scan::kCtrlHome)},   // 43
    {"\x1b[1;5F", keys::extendedKey(keys::scan::kCtrlEnd)},    // 44
    {"\x1b[6;5~", keys::extendedKey(keys::scan::kCtrlPgDn)},   // 45
    {"\x1b[5;5~", keys::extendedKey(keys::kCtrlPgUp)},         // 46
    {"\x1b[1;5~", keys::extendedKey(keys::scan::kCtrlHome)},   // 47
    {"\x1b[4;5~", keys::extendedKey(keys::scan::kCtrlEnd)},    // 48
    {"\x1bOd", keys::extendedKey(keys::scan::kCtrlLeft)},      // 49
    {"\x1bOc", keys::extendedKey(keys::scan::kCtrlRight)},     // 50
    {"\x1b[7^", keys::extendedKey(keys::scan::kCtrlHome)},     // 51
    {"\x1b[8^", keys::extendedKey(keys::scan::kCtrlEnd)},      // 52
    {"\x1b[6^", keys::extendedKey(keys::scan::kCtrlPgDn)},     // 53
    {"\x1b[5^", keys::extendedKey(keys::kCtrlPgUp)},           // 54
    // Enter on the keypad in application mode.
    {"\x1bOM", platform::keyPairFor(0x0D)},  // 55
    // Shift+Tab.
    {"\x1b[Z", keys::extendedKey(keys::kBackTab)},  // 56
}};

// True when no row's bytes begin another row's bytes, which is what lets the decoder take the
// first row that matches.
constexpr bool noRowStartsAnother(const auto& table) {
  for (std::size_t i = 0; i < table.size(); ++i) {
    for (std::size_t j = 0; j < table.size(); ++j) {
      if (i != j && table[j].bytes.starts_with(table[i].bytes)) return false;
    }
  }
  return true;
}
static_assert(noRowStartsAnother(kEscapeSequences));

}  // namespace tarvelin::host
