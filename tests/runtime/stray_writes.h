#pragma once

// Memory a test holds for a text storage to keep its texts in, and writes into it that the
// storage did not make: the faults its bookkeeping checks are there to find. A stored text
// follows the three bytes of its block's header: its length, then the number of its
// descriptor plus 1, low byte first.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <stdexcept>
#include <vector>

#include "runtime/text_storage.h"

namespace tarvelin::test {

class StorageArea {
 public:
  explicit StorageArea(std::size_t bytes) : bytes_(bytes) {}

  std::span<std::uint8_t> memory() { return bytes_; }

  // Both change the header of `text`'s block, which must lie in this area.
  void damageBackReference(const TextValue& text) { headerOf(text)[1] ^= 0x5A; }
  void damageBlockLength(const TextValue& text) { headerOf(text)[0] ^= 0x40; }

 private:
  static constexpr std::size_t kHeaderBytes = 3;

  std::uint8_t* headerOf(const TextValue& text) {
    const std::uint8_t* const stored = text.bytes().data();
    const std::less_equal<const std::uint8_t*> notAfter;
    if (text.empty() || !notAfter(bytes_.data() + kHeaderBytes, stored) ||
        !notAfter(stored + text.size(), bytes_.data() + bytes_.size())) {
      throw std::logic_error("the text is not stored in this area");
    }
    return bytes_.data() + (stored - bytes_.data()) - kHeaderBytes;
  }

  std::vector<std::uint8_t> bytes_;
};

}  // namespace tarvelin::test
