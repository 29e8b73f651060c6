#pragma once

// The key test, the key read and the non-waiting key poll. A pending Ctrl-Break reaches every
// reader as the character 03h.

#include <cstdint>

#include "platform/platform.h"
#include "runtime/break_flag.h"
#include "runtime/text_storage.h"

namespace tarvelin {

class Keyboard {
 public:
  Keyboard(platform::Keyboard& keys, BreakFlag& breakFlag, TextStorage& storage);

  // Never waits and removes nothing.
  bool keyWaiting();
  platform::KeyPair readKey();
  // The empty text when no key waits; one character, or 00h and the scan code for an
  // extended key. Raises 14 when no text can be made.
  TextValue pollKey();

 private:
  // pollKey's way once a key waits.
  TextValue takeWaitingKey();

  platform::Keyboard& keys_;
  BreakFlag& breakFlag_;
  TextStorage& storage_;
};

}  // namespace tarvelin
