#include "host/terminal/key_decoder.h"

#include "platform/code_page.h"
#include "platform/pc_keys.h"
#include "platform/utf8.h"

namespace tarvelin::host {

namespace {

constexpr std::uint8_t kEsc = 0x1B;
constexpr std::uint8_t kDelete = 0x7F;
constexpr std::uint8_t kBackspace = 0x08;
// Ctrl+2 (also Ctrl+Space on many terminals) gives the NUL byte; a PC gives 0 with the scan code
// of the 2 key.
constexpr platform::KeyPair kCtrlTwo{0, 0x03};

DecodeResult keyOf(platform::KeyPair key, std::size_t consumed) {
  return {DecodeStatus::Key, key, consumed};
}

DecodeResult unknown(std::size_t consumed) {
  return {DecodeStatus::Unknown, kMeaninglessKey, consumed};
}

DecodeResult decodeSingleByte(std::uint8_t byte) {
  // Terminals send either DEL or BS for the Backspace key; both mean the PC's Backspace.
  if (byte == kDelete || byte == kBackspace) return keyOf(platform::keyPairFor(kBackspace), 1);
  if (byte == 0) return keyOf(kCtrlTwo, 1);
  return keyOf(platform::keyPairFor(byte), 1);
}

DecodeResult decodeTyped(std::string_view bytes) {
  const platform::Utf8Char typed = platform::decodeUtf8(bytes);
  switch (typed.status) {
    case platform::Utf8Status::Incomplete:
      return {};
    case platform::Utf8Status::Invalid:
      return unknown(1);
    case platform::Utf8Status::Complete:
      break;
  }
  // Typed through the code page rather than a key of its own, as Alt with the keypad gives
  // a character on a PC: the scan code is 0.
  if (const auto code = platform::cp437FromUnicode(typed.codePoint)) {
    return keyOf(platform::KeyPair{*code, 0}, typed.length);
  }
  return keyOf(kMeaninglessKey, typed.length);
}

// Sequences no table row knows are skipped whole, so that their tail does not arrive as typed
// characters: a control sequence runs to its final byte, an SS3 sequence is three bytes.
DecodeResult skipUnknownSequence(std::string_view bytes) {
  const auto byteAt = [&](std::size_t i) { return static_cast<std::uint8_t>(bytes[i]); };
  if (bytes[1] == '[') {
    for (std::size_t i = 2; i < bytes.size(); ++i) {
      const std::uint8_t b = byteAt(i);
      if (b >= 0x40 && b <= 0x7E) return unknown(i + 1);
      if (b < 0x20 || b > 0x3F) return unknown(i);
    }
    return {};
  }
  if (bytes[1] == 'O') {
    if (bytes.size() < 3) return {};
    const std::uint8_t b = byteAt(2);
    return unknown(b >= 0x20 && b <= 0x7E ? 3 : 2);
  }
  // Esc followed by anything else is the Esc key, and the rest is typed after it.
  return keyOf(platform::keyPairFor(kEsc), 1);
}

}  // namespace

DecodeResult decode(std::string_view bytes, std::span<const KeySequence> extra) {
  if (bytes.empty()) return {};
  const auto first = static_cast<std::uint8_t>(bytes[0]);
  if (first >= 0x80) return decodeTyped(bytes);
  if (first != kEsc) return decodeSingleByte(first);
  if (bytes.size() == 1) return {};

  bool beginsARow = false;
  for (const std::span<const KeySequence> table :
       {std::span<const KeySequence>(kEscapeSequences), extra}) {
    for (const KeySequence& row : table) {
      if (bytes.starts_with(row.bytes)) return keyOf(row.key, row.bytes.size());
      if (row.bytes.starts_with(bytes)) beginsARow = true;
    }
  }
  if (beginsARow) return {};
  return skipUnknownSequence(bytes);
}

DecodeResult decodeUnfinished(std::string_view bytes) {
  if (bytes.size() == 1 && static_cast<std::uint8_t>(bytes[0]) == kEsc) {
    return keyOf(platform::keyPairFor(kEsc), 1);
  }
  return unknown(bytes.size());
}

std::vector<KeySequence> selectExtraSequences(std::span<const KeySequence> candidates) {
  const auto collides = [](std::string_view a, std::string_view b) {
    return a.starts_with(b) || b.starts_with(a);
  };
  std::vector<KeySequence> chosen;
  for (const KeySequence& candidate : candidates) {
    if (candidate.bytes.size() < 2 || static_cast<std::uint8_t>(candidate.bytes[0]) != kEsc) {
      continue;
    }
    bool usable = true;
    for (const KeySequence& row : kEscapeSequences)
      usable = usable && !collides(row.bytes, candidate.bytes);
    for (const KeySequence& row : chosen) usable = usable && !collides(row.bytes, candidate.bytes);
    if (usable) chosen.push_back(candidate);
  }
  return chosen;
}

}  // namespace tarvelin::host
