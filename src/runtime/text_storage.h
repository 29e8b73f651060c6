#pragma once

// Every text of the program lives in one storage area of fixed size. Texts are reached
// through TextValue handles; each handle owns a descriptor, and each stored block names its
// descriptor back, which is what lets compaction move blocks and what the bookkeeping checks
// verify.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <deque>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "platform/bytes.h"
#include "runtime/internal_error.h"

namespace tarvelin {

inline constexpr std::size_t kMaxTextLength = 255;

class TextStorage;

namespace text_storage_detail {

// A block's header as one number: the length in the low byte and the descriptor number + 1
// in the next two, as the header's three bytes hold them.
constexpr std::uint32_t kHeaderMask = 0x00FFFFFFu;
constexpr std::uint32_t headerWord(std::uint32_t length, std::uint32_t owner) {
  return length | owner << 8;
}
constexpr std::uint8_t lengthOf(std::uint32_t header) {
  return static_cast<std::uint8_t>(header & 0xFF);
}
// A mark above the header's bits, which no block header has: a descriptor without a block.
constexpr std::uint32_t markWord(std::uint32_t mark) {
  return mark << 24;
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

// A part of a text that is read where the text stands, so nothing is made in the storage for
// it: from `start`, at most `length` bytes, clipped to the text as it is when the view is read.
// It follows its text through compaction and reads a text given to that handle later; it must
// not outlive the handle.
class TextView {
 public:
  TextView() = default;
  TextView(const TextValue& text, std::size_t start, std::size_t length)
      : text_(&text),
        start_(static_cast<std::uint8_t>(std::min(start, kMaxTextLength))),
        length_(static_cast<std::uint8_t>(std::min(length, kMaxTextLength))) {}

  Bytes bytes() const;
  std::size_t size() const { return bytes().size(); }
  bool equals(std::string_view text) const;

 private:
  const TextValue* text_ = nullptr;
  std::uint8_t start_ = 0;
  std::uint8_t length_ = 0;
};

class TextStorage {
 public:
  // About what a program's data segment leaves for texts.
  static constexpr std::size_t kDefaultCapacity = 40 * 1024;
  static constexpr std::size_t kMaxCapacity = 64 * 1024;

  // The texts in a storage area of its own, `capacity` bytes long.
  explicit TextStorage(std::size_t capacity = kDefaultCapacity);
  // The texts in memory its owner gives it and keeps beyond the storage's life, as a data
  // segment holds them among the rest of a program's data: what else writes there meets the
  // storage's checks. Only the first kMaxCapacity bytes are used.
  explicit TextStorage(std::span<std::uint8_t> area);
  TextStorage(const TextStorage&) = delete;
  TextStorage& operator=(const TextStorage&) = delete;

  // The reporter is the run-time's; without one a failed check throws std::logic_error.
  void setReporter(InternalErrorReporter* reporter) { reporter_ = reporter; }

  // Raises 14 "Out of string space" when even compaction cannot make room.
  TextValue make(Bytes bytes);
  TextValue make(std::string_view text) { return make(bytesOf(text)); }
  TextValue copy(const TextValue& text) { return make(text.bytes()); }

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

  std::uint32_t headerAt(std::size_t offset) const {
    const std::uint8_t* const block = arena_ + offset;
    return headerWord(block[0], block[1] | std::uint32_t{block[2]} << 8);
  }

  // Where the latest dead run ends while there is none: beyond every offset.
  static constexpr std::size_t kNoRun = kMaxCapacity + 1;

  // The checks, the growth of the descriptor table and compaction, when the common case
  // (room at the top, a descriptor to reuse, no fault waiting) does not hold.
  TextValue makeWithChecks(Bytes bytes);
  TextValue place(Bytes bytes, Descriptor& d);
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
  void releaseOrphanOrFault(Descriptor& d) noexcept;
  void startRun(std::size_t offset, std::size_t end) noexcept;
  void closeRun() noexcept;
  void compact();
  [[noreturn]] void fail(InternalError kind);

  // Null when the area is the owner's.
  std::unique_ptr<std::uint8_t[]> ownArea_;
  std::uint8_t* arena_ = nullptr;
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

inline Bytes TextView::bytes() const {
  if (text_ == nullptr) return {};
  const Bytes all = text_->bytes();
  const std::size_t from = std::min<std::size_t>(start_, all.size());
  return all.subspan(from, std::min<std::size_t>(length_, all.size() - from));
}

inline TextValue TextStorage::make(Bytes bytes) {
  // The length test counts an empty text as too long: neither is stored here.
  if (pendingFault_ || bytes.size() - 1 >= kMaxTextLength ||
      top_ + kHeaderBytes + bytes.size() > capacity_ || freeHead_ == nullptr) {
    return makeWithChecks(bytes);
  }
  Descriptor& d = *freeHead_;
  freeHead_ = d.nextFree;
  return place(bytes, d);
}

inline TextValue TextStorage::place(Bytes bytes, Descriptor& d) {
  const std::size_t size = bytes.size();
  const std::size_t offset = top_;
  std::uint8_t* const block = arena_ + offset;
  const std::uint32_t owner = d.number + 1u;
  block[0] = static_cast<std::uint8_t>(size);
  block[1] = static_cast<std::uint8_t>(owner & 0xFF);
  block[2] = static_cast<std::uint8_t>(owner >> 8);
  // The source never overlaps the block: a stored text lies below the top, the block at it.
  std::uint8_t* const text = block + kHeaderBytes;
  std::copy(bytes.begin(), bytes.end(), text);
  top_ = offset + kHeaderBytes + size;
  d.text = text;
  d.header = headerWord(static_cast<std::uint32_t>(size), owner);
  d.offset = static_cast<std::uint16_t>(offset);
  ++liveTexts_;
  return TextValue(&d);
}

inline void TextStorage::release(Descriptor& d) noexcept {
  const std::size_t offset = d.offset;
  const std::size_t end = offset + kHeaderBytes + lengthOf(d.header);
  // The header is read only once the block is known to lie below the top.
  if (!d.inUse() || end > top_ || headerAt(offset) != d.header) {
    releaseOrphanOrFault(d);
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
