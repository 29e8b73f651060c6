#pragma once

// A run of bytes of the PC code page, as every room passes texts, names and records around.

#include <cstdint>
#include <span>
#include <string_view>

namespace tarvelin {

using Bytes = std::span<const std::uint8_t>;

inline Bytes bytesOf(std::string_view text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

}  // namespace tarvelin
