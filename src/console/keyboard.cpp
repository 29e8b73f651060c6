#include "console/keyboard.h"

#include <array>

#include "platform/control_codes.h"

namespace tarvelin {

Keyboard::Keyboard(platform::Keyboard& keys, BreakFlag& breakFlag, TextStorage& storage)
    : keys_(keys), breakFlag_(breakFlag), storage_(storage) {}

bool Keyboard::keyWaiting() {
  if (breakFlag_.pending()) return true;
  const bool keyQueued = keys_.keyAvailable();
  // A break that came in while the keyboard was being asked is as good as one that came
  // before: it must not wait for the next test to be seen.
  return keyQueued || breakFlag_.pending();
}

platform::KeyPair Keyboard::readKey() {
  // The host's key test rests for a moment when it is asked again and again with nothing
  // typed, so this wait does not spin.
  while (!keyWaiting()) {
  }
  // The break is served first and leaves the keys typed before it in the queue.
  if (breakFlag_.consume()) return platform::KeyPair{platform::control::kBreak, 0};
  return keys_.readKey();
}

TextValue Keyboard::pollKey() {
  if (!keyWaiting()) return TextValue();
  return takeWaitingKey();
}

TextValue Keyboard::takeWaitingKey() {
  const platform::KeyPair key = readKey();
  if (key.character != 0) {
    const std::array<std::uint8_t, 1> one{key.character};
    return storage_.make(Bytes(one));
  }
  const std::array<std::uint8_t, 2> extended{0, key.scanCode};
  return storage_.make(Bytes(extended));
}

}  // namespace tarvelin
