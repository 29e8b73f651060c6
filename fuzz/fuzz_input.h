#pragma once

// Reads a fuzz input as a sequence of small fields. A field asked for after the end reads as
// zero bytes, so every input, however short, is a complete case.

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "runtime/text_storage.h"

namespace tarvelin::fuzz {

class FuzzInput {
 public:
  FuzzInput(const std::uint8_t* data, std::size_t size) : bytes_(data, size) {}

  bool empty() const { return bytes_.empty(); }
  std::size_t size() const { return bytes_.size(); }

  std::uint8_t takeByte() {
    if (bytes_.empty()) return 0;
    const std::uint8_t byte = bytes_.front();
    bytes_ = bytes_.subspan(1);
    return byte;
  }
  std::int16_t takeInt16() {
    const std::uint8_t low = takeByte();
    const std::uint8_t high = takeByte();
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(low | (high << 8)));
  }
  // Up to `count` bytes, fewer at the end.
  Bytes takeBytes(std::size_t count) {
    const Bytes taken = bytes_.first(std::min(count, bytes_.size()));
    bytes_ = bytes_.subspan(taken.size());
    return taken;
  }
  Bytes rest() { return takeBytes(bytes_.size()); }

 private:
  Bytes bytes_;
};

}  // namespace tarvelin::fuzz
