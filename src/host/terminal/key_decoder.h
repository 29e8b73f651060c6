#pragma once

// Decodes what the terminal sends when a key is pressed into the key pairs a PC keyboard
// delivers. A pure function of the bytes, so the keyboard can feed it whatever has arrived
// and keep what it does not consume for the next read.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "host/terminal/key_table.h"
#include "platform/platform.h"

namespace tarvelin::host {

enum class DecodeStatus : std::uint8_t {
  Key,       // `key` was pressed; it took `consumed` bytes
  NeedMore,  // the bytes begin a key that has not fully arrived
  Unknown,   // `consumed` bytes form something that is no key this program knows
};

struct DecodeResult {
  DecodeStatus status = DecodeStatus::NeedMore;
  platform::KeyPair key{};
  std::size_t consumed = 0;
  friend bool operator==(const DecodeResult&, const DecodeResult&) = default;
};

// An extended key whose scan code no PC key has: the line entry rejects it like any key it has
// no use for. Characters the code page lacks and sequences no table knows arrive as this.
inline constexpr platform::KeyPair kMeaninglessKey{0, 0};

// The first key in `bytes`. `extra` holds sequences that the terminal's own description adds
// to the built-in table; they must neither begin nor continue a built-in row.
DecodeResult decode(std::string_view bytes, std::span<const KeySequence> extra = {});

// What `bytes` stands for when decode() asked for more and no more came: a lone Esc is the Esc
// key, and anything longer left unfinished is a key with no meaning.
DecodeResult decodeUnfinished(std::string_view bytes);

// Of the sequences a terminal description names for its keys, the ones worth adding to the
// built-in table: those it does not already decode, that neither begin nor continue a built-in
// row, and that do not collide with an earlier candidate. The built-in rows win every
// collision, because they are known to be right for the common terminals.
std::vector<KeySequence> selectExtraSequences(std::span<const KeySequence> candidates);

}  // namespace tarvelin::host
