#pragma once

#include <atomic>
#include <cstdint>

namespace tarvelin {

// The pending Ctrl-Break. Set from the break handler (possibly a signal handler), consumed by
// the key read and by the start of a tone.
class BreakFlag {
 public:
  static_assert(std::atomic<std::uint8_t>::is_always_lock_free);

  void set() noexcept { pending_.store(0xFF, std::memory_order_release); }
  bool pending() const noexcept { return pending_.load(std::memory_order_acquire) != 0; }
  // True when a break was pending; it is consumed.
  bool consume() noexcept { return pending_.exchange(0, std::memory_order_acq_rel) != 0; }

 private:
  std::atomic<std::uint8_t> pending_{0};
};

}  // namespace tarvelin
