#pragma once

// Every text of the program lives in one storage area of fixed size. Texts are reached
// through TextValue handles; each handle owns a descriptor, and each stored block names its
// descriptor back, which is what lets compaction move blocks and what the bookkeeping checks
// verify.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/internal_error.h"

namespace tarvelin {

using Bytes = std::span<const std::uint8_t>;

inline Bytes bytesOf(std::string_view text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

inline constexpr std::size_t kMaxTextLength = 255;

class TextStorage;

// A text of 0 to 255 bytes of the PC code page. Move-only: a copy is a new text in the
// storage and can fail, so it is made explicitly with TextStorage::copy.
class TextValue {
 public:
  TextValue() = default;
  TextValue(TextValue&& other) noexcept { take(other); }
  TextValue& operator=(TextValue&& other) noexcept;
  TextValue(const TextValue&) = delete;
  TextValue& operator=(const TextValue&) = delete;
  ~TextValue() { release(); }

  std::size_t size() const;
  bool empty() const { return size() == 0; }
  // Valid until the next text is created: compaction may move the bytes.
  Bytes bytes() const;
  std::uint8_t operator[](std::size_t index) const { return bytes()[index]; }
  bool equals(std::string_view text) const;
  std::string toString() const;

  friend bool operator==(const TextValue& a, const TextValue& b);

 private:
  friend class TextStorage;
  TextValue(TextStorage* storage, std::uint32_t slot, std::uint32_t epoch)
      : storage_(storage), slot_(slot), epoch_(epoch) {}
  void take(TextValue& other) noexcept;
  void release() noexcept;
  bool live() const;

  TextStorage* storage_ = nullptr;
  std::uint32_t slot_ = 0;
  std::uint32_t epoch_ = 0;
};

class TextStorage {
 public:
  // About what a program's data segment leaves for texts.
  static constexpr std::size_t kDefaultCapacity = 40 * 1024;
  static constexpr std::size_t kMaxCapacity = 64 * 1024;

  explicit TextStorage(std::size_t capacity = kDefaultCapacity);
  TextStorage(const TextStorage&) = delete;
  TextStorage& operator=(const TextStorage&) = delete;

  // The reporter is the run-time's; without one a failed check throws std::logic_error.
  void setReporter(InternalErrorReporter* reporter) { reporter_ = reporter; }

  // Raises 14 "Out of string space" when even compaction cannot make room.
  TextValue make(Bytes bytes);
  TextValue make(std::string_view text) { return make(bytesOf(text)); }
  TextValue copy(const TextValue& text) { return make(text.bytes()); }
  // `length` bytes of `text` from index `start` (both clipped to the text).
  TextValue slice(const TextValue& text, std::size_t start, std::size_t length);

  // Releases every text at once (a restart). Handles made before become empty texts.
  void releaseAll();

  // A check that failed while a text was released (releases never throw) is reported at the
  // next text creation or when the run-time asks here.
  void reportPendingFault() {
    if (pendingFault_) reportFault();
  }

  std::size_t capacity() const { return arena_.size(); }
  std::size_t liveTexts() const { return liveTexts_; }
  std::size_t bytesInUse() const { return top_ - deadBytes_; }

  // Damage the bookkeeping of `text`, for the tests of the checks.
  void damageBackReferenceForTest(const TextValue& text);
  void damageBlockLengthForTest(const TextValue& text);

 private:
  friend class TextValue;
  static constexpr std::size_t kHeaderBytes = 3;  // length, descriptor number + 1 (16 bits)

  static constexpr std::uint16_t kNoFreeSlot = 0xFFFF;

  struct Descriptor {
    std::uint16_t offset = 0;
    std::uint8_t length = 0;
    bool inUse = false;
    // While not in use: the descriptor given back before this one, or kNoFreeSlot. The free
    // descriptors are chained through themselves, so giving one back never allocates.
    std::uint16_t nextFree = kNoFreeSlot;
  };

  const std::uint8_t* dataOf(std::uint32_t slot) const {
    return arena_.data() + slots_[slot].offset + kHeaderBytes;
  }
  // A descriptor given back before, or a new one.
  std::uint32_t acquireSlot() {
    if (freeHead_ == kNoFreeSlot) return addSlot();
    const std::uint32_t slot = freeHead_;
    freeHead_ = slots_[slot].nextFree;
    return slot;
  }
  std::uint32_t addSlot();
  [[noreturn]] void reportFault();
  void release(std::uint32_t slot) noexcept;
  void compact();
  [[noreturn]] void fail(InternalError kind);

  std::vector<std::uint8_t> arena_;
  std::size_t top_ = 0;
  std::size_t deadBytes_ = 0;
  std::vector<Descriptor> slots_;
  std::uint16_t freeHead_ = kNoFreeSlot;
  std::size_t liveTexts_ = 0;
  std::uint32_t epoch_ = 1;
  std::optional<InternalError> pendingFault_;
  InternalErrorReporter* reporter_ = nullptr;
};

inline bool TextValue::live() const {
  return storage_ != nullptr && epoch_ == storage_->epoch_;
}

inline void TextValue::release() noexcept {
  if (live()) storage_->release(slot_);
  storage_ = nullptr;
}

inline std::size_t TextValue::size() const {
  return live() ? storage_->slots_[slot_].length : 0;
}

inline Bytes TextValue::bytes() const {
  if (!live()) return {};
  return {storage_->dataOf(slot_), storage_->slots_[slot_].length};
}

}  // namespace tarvelin
