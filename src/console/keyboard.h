#pragma once

// The key test, the key read and the non-waiting key poll. A pending Ctrl-Break reaches every
// reader as the character 03h.

#include <cstdint>

#include "platform/platform.h"
#include "runtime/break_flag.h"
#include "runtime/text_storage.h"

namespace tarvelin {

struct KeyStroke {
  std::uint8_t character = 0;  // 0 for an extended key
  std::uint8_t scanCode = 0;
  friend bool operator==(const KeyStroke&, const KeyStroke&) = default;
};

class Keyboard {
 public:
  Keyboard(platform::Keyboard& keys, BreakFlag& breakFlag, TextStorage& storage);

  // Never waits and removes nothing.
  bool keyWaiting();
  KeyStroke readKey();
  // The empty text when no key waits; one character, or 00h and the scan code for an
  // extended key. Raises 14 when no text can be made.
  TextValue pollKey();

 private:
  // pollKey's way once a key waits. Out of line, so that the poll that finds nothing, the one
  // made for every listed line, stays the key test and a return.
  [[gnu::noinline]] TextValue takeWaitingKey();

  platform::Keyboard& keys_;
  BreakFlag& breakFlag_;
  TextStorage& storage_;
};

}  // namespace tarvelin
