#pragma once

// Every text of the program lives in one storage area of fixed size. Texts are reached
// through TextValue handles; each handle owns a descriptor, and each stored block names its
// descriptor back, which is what lets compaction move blocks and what the bookkeeping checks
// verify.

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <deque>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "runtime/internal_error.h"

namespace tarvelin {

using Bytes = std::span<const std::uint8_t>;

inline Bytes bytesOf(std::string_view text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

inline constexpr std::size_t kMaxTextLength = 255;

class TextStorage;

namespace text_storage_detail {

static_assert(std::endian::native == std::endian::little ||
              std::endian::native == std::endian::big);
// A header and the first byte of its text as one word, so one load or one store handles
// the whole header. The first text byte always exists: empty texts are never stored.
constexpr std::uint32_t kHeaderMask =
    std::endian::native == std::endian::little ? 0x00FFFFFFu : 0xFFFFFF00u;
constexpr std::uint32_t headerWord(std::uint32_t length, std::uint32_t owner) {
  if constexpr (std::endian::native == std::endian::little) return length | owner << 8;
  return length << 24 | (owner & 0xFF) << 16 | (owner >> 8) << 8;
}
constexpr std::uint8_t lengthOf(std::uint32_t header) {
  if constexpr (std::endian::native == std::endian::little) return header & 0xFF;
  return header >> 24;
}
// A mark in the fourth byte, which no block header has: a descriptor without a block.
constexpr std::uint32_t markWord(std::uint32_t mark) {
  if constexpr (std::endian::native == std::endian::little) return mark << 24;
  return mark;
}
constexpr std::uint32_t kFreeHeader = markWord(1);
// An orphan is a descriptor whose text a restart released while its handle lived on; it
// reads as an empty text.
constexpr std::uint32_t kOrphanHeader = markWord(2);
static_assert(lengthOf(kOrphanHeader) == 0);

// What a handle names: its storage, where its text is and the header its block must have.
struct Descriptor {
  // The storage the descriptor belongs to, which its handle's release goes to.
  TextStorage* storage = nullptr;
  // The text's first byte, kept beside `offset` so that reading a text takes nothing but its
  // descriptor. Null for an orphan; stale while the descriptor is free.
  const std::uint8_t* text = nullptr;
  // While free: the descriptor given back before this one. The free descriptors are chained
  // through themselves, so giving one back never allocates.
  Descriptor* nextFree = nullptr;
  // In use: the header its block must have, which holds the text's length. Otherwise
  // kFreeHeader or kOrphanHeader.
  std::uint32_t header = kFreeHeader;
  std::uint16_t offset = 0;
  // The descriptor's own number, which its block's header names (plus 1).
  std::uint16_t number = 0;

  bool inUse() const { return (header & ~kHeaderMask) == 0; }
};

// The first and the last sizeof(Word) bytes of a text of at least that size and at most
// twice it: together they are the whole text, in two loads and two stores.
template <typename Word>
inline void copyEnds(std::uint8_t* to, const std::uint8_t* from, std::size_t size) {
  Word head;
  Word tail;
  std::memcpy(&head, from, sizeof head);
  std::memcpy(&tail, from + size - sizeof tail, sizeof tail);
  std::memcpy(to, &head, sizeof head);
  std::memcpy(to + size - sizeof tail, &tail, sizeof tail);
}

}  // namespace text_storage_detail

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
  using Descriptor = text_storage_detail::Descriptor;
  explicit TextValue(Descriptor* descriptor) : descriptor_(descriptor) {}
  void take(TextValue& other) noexcept {
    descriptor_ = other.descriptor_;
    other.descriptor_ = nullptr;
  }
  void release() noexcept;

  // Null for the empty text that was never stored; otherwise the handle owns the descriptor,
  // even after a restart has released its text (the descriptor then reads as empty).
  Descriptor* descriptor_ = nullptr;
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

  // Releases every text at once (a restart). Handles made before become empty texts; their
  // descriptors are given back when the handles are.
  void releaseAll();

  // A check that failed while a text was released (releases never throw) is reported at the
  // next text creation or when the run-time asks here.
  void reportPendingFault() {
    if (pendingFault_) reportFault();
  }

  std::size_t capacity() const { return capacity_; }
  std::size_t liveTexts() const { return liveTexts_; }
  std::size_t bytesInUse() const { return top_ - deadBytes_ - (runEnd_ - runStart_); }

  // Damage the bookkeeping of `text`, for the tests of the checks.
  void damageBackReferenceForTest(const TextValue& text);
  void damageBlockLengthForTest(const TextValue& text);

 private:
  friend class TextValue;
  // A block is its header (the length, then the descriptor number + 1 in 16 bits, low byte
  // first) and the text. Released room is kept as dead runs: a header whose length is 0 and
  // whose 16-bit field is the size of the whole run, so compaction steps over all the texts
  // released one after another in one step. The latest run grows without its header, which
  // is written when the run is closed: when another run starts, and before compaction.
  static constexpr std::size_t kHeaderBytes = 3;
  using Descriptor = text_storage_detail::Descriptor;
  static constexpr std::uint32_t kHeaderMask = text_storage_detail::kHeaderMask;
  static constexpr std::uint32_t kFreeHeader = text_storage_detail::kFreeHeader;
  static constexpr std::uint32_t kOrphanHeader = text_storage_detail::kOrphanHeader;
  static constexpr std::uint32_t headerWord(std::uint32_t length, std::uint32_t owner) {
    return text_storage_detail::headerWord(length, owner);
  }
  static constexpr std::uint8_t lengthOf(std::uint32_t header) {
    return text_storage_detail::lengthOf(header);
  }

  std::uint32_t wordAt(std::size_t offset) const {
    std::uint32_t word;
    std::memcpy(&word, arena_.get() + offset, sizeof word);
    return word;
  }

  // Where the latest dead run ends while there is none: beyond every offset.
  static constexpr std::size_t kNoRun = kMaxCapacity + 1;

  // The checks, the growth of the descriptor table and compaction, when the common case
  // (room at the top, a descriptor to reuse, no fault waiting) does not hold.
  TextValue makeRarely(Bytes bytes);
  TextValue place(Bytes bytes, Descriptor& d);
  // `size` bytes, 1 to 255, to a place they do not overlap.
  static void copyText(std::uint8_t* to, const std::uint8_t* from, std::size_t size);
  // A descriptor given back before, or a new one.
  Descriptor& acquireDescriptor();
  [[noreturn]] void reportFault();
  void release(Descriptor& d) noexcept;
  void giveBack(Descriptor& d) noexcept {
    d.header = kFreeHeader;
    d.nextFree = freeHead_;
    freeHead_ = &d;
  }
  // An orphan's release, or a failed check.
  void releaseRarely(Descriptor& d) noexcept;
  void startRun(std::size_t offset, std::size_t end) noexcept;
  void closeRun() noexcept;
  bool holds(const TextValue& text) const {
    return text.descriptor_ != nullptr && text.descriptor_->storage == this &&
           text.descriptor_->inUse();
  }
  void compact();
  [[noreturn]] void fail(InternalError kind);

  std::unique_ptr<std::uint8_t[]> arena_;
  std::size_t capacity_ = 0;
  std::size_t top_ = 0;
  // Dead bytes outside the latest run.
  std::size_t deadBytes_ = 0;
  // The dead run released last, the one a release next to it extends.
  std::size_t runStart_ = kNoRun;
  std::size_t runEnd_ = kNoRun;
  // A deque, so that growing it leaves the descriptors the handles point at in place.
  std::deque<Descriptor> descriptors_;
  Descriptor* freeHead_ = nullptr;
  std::size_t liveTexts_ = 0;
  std::optional<InternalError> pendingFault_;
  InternalErrorReporter* reporter_ = nullptr;
};

inline void TextValue::release() noexcept {
  if (descriptor_ != nullptr) descriptor_->storage->release(*descriptor_);
  descriptor_ = nullptr;
}

inline TextValue& TextValue::operator=(TextValue&& other) noexcept {
  if (this != &other) {
    if (descriptor_ != nullptr) descriptor_->storage->release(*descriptor_);
    take(other);
  }
  return *this;
}

inline std::size_t TextValue::size() const {
  return descriptor_ != nullptr ? text_storage_detail::lengthOf(descriptor_->header) : 0;
}

inline Bytes TextValue::bytes() const {
  if (descriptor_ == nullptr) return {};
  return {descriptor_->text, text_storage_detail::lengthOf(descriptor_->header)};
}

inline TextValue TextStorage::make(Bytes bytes) {
  // The length test counts an empty text as too long: neither is stored here.
  if (pendingFault_ || bytes.size() - 1 >= kMaxTextLength ||
      top_ + kHeaderBytes + bytes.size() > capacity_ || freeHead_ == nullptr) {
    return makeRarely(bytes);
  }
  Descriptor& d = *freeHead_;
  freeHead_ = d.nextFree;
  return place(bytes, d);
}

inline TextValue TextStorage::place(Bytes bytes, Descriptor& d) {
  const std::size_t size = bytes.size();
  const std::size_t offset = top_;
  std::uint8_t* const block = arena_.get() + offset;
  // The header goes in as one word whose last byte the text then overwrites.
  const std::uint32_t header = headerWord(static_cast<std::uint32_t>(size), d.number + 1u);
  std::memcpy(block, &header, sizeof header);
  // The source never overlaps the block: a stored text lies below the top, the block at it.
  std::uint8_t* const text = block + kHeaderBytes;
  copyText(text, bytes.data(), size);
  top_ = offset + kHeaderBytes + size;
  d.text = text;
  d.header = header;
  d.offset = static_cast<std::uint16_t>(offset);
  ++liveTexts_;
  return TextValue(&d);
}

inline void TextStorage::copyText(std::uint8_t* to, const std::uint8_t* from, std::size_t size) {
  if (size <= 16) {
    // Short texts (line-number prefixes, keys) in two overlapping moves.
    if (size >= 8) {
      text_storage_detail::copyEnds<std::uint64_t>(to, from, size);
    } else if (size >= 4) {
      text_storage_detail::copyEnds<std::uint32_t>(to, from, size);
    } else {
      to[0] = from[0];
      to[size / 2] = from[size / 2];
      to[size - 1] = from[size - 1];
    }
  } else {
    // Sixteen bytes at a time, the last sixteen overlapping what is already copied. Spelt
    // out, as the library call or the string instruction a compiler may pick cost more for
    // texts this short.
    for (std::size_t at = 0; at < size - 16; at += 16) std::memcpy(to + at, from + at, 16);
    std::array<std::uint8_t, 16> tail;
    std::memcpy(tail.data(), from + size - 16, 16);
    std::memcpy(to + size - 16, tail.data(), 16);
  }
}

inline void TextStorage::release(Descriptor& d) noexcept {
  const std::size_t offset = d.offset;
  const std::size_t end = offset + kHeaderBytes + lengthOf(d.header);
  // The header is read only once the block is known to lie below the top.
  if (!d.inUse() || end > top_ || (wordAt(offset) & kHeaderMask) != d.header) {
    releaseRarely(d);
    return;
  }
  giveBack(d);
  --liveTexts_;
  // Texts are mostly released in the reverse order of their making, or just after the one
  // released before; either way the room joins what is already free.
  if (end == top_) {
    if (offset == runEnd_) {
      top_ = runStart_;
      runStart_ = kNoRun;
      runEnd_ = kNoRun;
    } else {
      top_ = offset;
    }
  } else if (offset == runEnd_) {
    runEnd_ = end;
  } else {
    startRun(offset, end);
  }
}

}  // namespace tarvelin
