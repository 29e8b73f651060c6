#include "runtime/text_storage.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <stdexcept>

#include "runtime/unwind.h"

namespace tarvelin {

namespace {
constexpr ErrorCode kOutOfStringSpace = 14;
constexpr std::uint32_t kMaxSlots = 0xFFFF;  // descriptor numbers are stored in 16 bits, plus 1
}  // namespace

TextValue& TextValue::operator=(TextValue&& other) noexcept {
  if (this != &other) {
    release();
    take(other);
  }
  return *this;
}

void TextValue::take(TextValue& other) noexcept {
  storage_ = other.storage_;
  slot_ = other.slot_;
  epoch_ = other.epoch_;
  other.storage_ = nullptr;
}

bool TextValue::equals(std::string_view text) const {
  Bytes mine = bytes();
  return mine.size() == text.size() && std::equal(mine.begin(), mine.end(), bytesOf(text).begin());
}

std::string TextValue::toString() const {
  Bytes mine = bytes();
  return std::string(mine.begin(), mine.end());
}

bool operator==(const TextValue& a, const TextValue& b) {
  Bytes x = a.bytes();
  Bytes y = b.bytes();
  return x.size() == y.size() && std::equal(x.begin(), x.end(), y.begin());
}

TextStorage::TextStorage(std::size_t capacity) : arena_(std::min(capacity, kMaxCapacity)) {}

TextValue TextStorage::make(Bytes bytes) {
  reportPendingFault();
  if (bytes.size() > kMaxTextLength) throw std::length_error("text longer than 255 bytes");
  if (bytes.empty()) return TextValue();

  const std::size_t need = kHeaderBytes + bytes.size();
  // The source may itself be a stored text, which compaction would move under it.
  std::array<std::uint8_t, kMaxTextLength> scratch;
  const bool inArena = bytes.data() >= arena_.data() && bytes.data() < arena_.data() + top_;
  if (top_ + need > arena_.size()) {
    if (inArena) {
      std::memcpy(scratch.data(), bytes.data(), bytes.size());
      bytes = Bytes(scratch.data(), bytes.size());
    }
    compact();
    if (top_ + need > arena_.size()) raiseError(kOutOfStringSpace);
  }
  if (slots_.size() >= kMaxSlots && freeHead_ == kNoFreeSlot) raiseError(kOutOfStringSpace);

  const std::uint32_t slot = acquireSlot();
  const std::size_t offset = top_;
  std::uint8_t* const block = arena_.data() + offset;
  block[0] = static_cast<std::uint8_t>(bytes.size());
  block[1] = static_cast<std::uint8_t>((slot + 1) & 0xFF);
  block[2] = static_cast<std::uint8_t>((slot + 1) >> 8);
  std::memmove(block + kHeaderBytes, bytes.data(), bytes.size());
  top_ += need;
  slots_[slot] =
      Descriptor{static_cast<std::uint16_t>(offset), static_cast<std::uint8_t>(bytes.size()), true};
  ++liveTexts_;
  return TextValue(this, slot, epoch_);
}

TextValue TextStorage::slice(const TextValue& text, std::size_t start, std::size_t length) {
  Bytes all = text.bytes();
  start = std::min(start, all.size());
  length = std::min(length, all.size() - start);
  return make(all.subspan(start, length));
}

std::uint32_t TextStorage::addSlot() {
  slots_.emplace_back();
  return static_cast<std::uint32_t>(slots_.size() - 1);
}

void TextStorage::release(std::uint32_t slot) noexcept {
  Descriptor& d = slots_[slot];
  const std::size_t end = std::size_t{d.offset} + kHeaderBytes + d.length;
  const bool intact =
      d.inUse && end <= top_ && arena_[d.offset] == d.length &&
      static_cast<std::uint32_t>(arena_[d.offset + 1] | (arena_[d.offset + 2] << 8)) == slot + 1;
  if (!intact) {
    // Leave the block alone: what it holds can no longer be trusted.
    if (!pendingFault_) pendingFault_ = InternalError::StringSpaceCorrupt;
    return;
  }
  arena_[d.offset + 1] = 0;
  arena_[d.offset + 2] = 0;
  // Texts are mostly released in the reverse order of their making; the last block is
  // given back at once, so the storage rarely needs compacting.
  if (end == top_) {
    top_ = d.offset;
  } else {
    deadBytes_ += end - d.offset;
  }
  d.inUse = false;
  d.nextFree = freeHead_;
  freeHead_ = static_cast<std::uint16_t>(slot);
  --liveTexts_;
}

void TextStorage::compact() {
  std::size_t from = 0;
  std::size_t to = 0;
  std::size_t liveBlocks = 0;
  while (from < top_) {
    if (from + kHeaderBytes > top_) fail(InternalError::StringSpaceCorruptDuringGc);
    const std::size_t length = arena_[from];
    const std::uint32_t owner =
        static_cast<std::uint32_t>(arena_[from + 1] | (arena_[from + 2] << 8));
    const std::size_t end = from + kHeaderBytes + length;
    if (length == 0 || end > top_) fail(InternalError::StringSpaceCorruptDuringGc);
    if (owner != 0) {
      const std::uint32_t slot = owner - 1;
      if (slot >= slots_.size() || !slots_[slot].inUse || slots_[slot].offset != from ||
          slots_[slot].length != length) {
        fail(InternalError::StringSpaceCorruptDuringGc);
      }
      std::memmove(arena_.data() + to, arena_.data() + from, end - from);
      slots_[slot].offset = static_cast<std::uint16_t>(to);
      to += end - from;
      ++liveBlocks;
    }
    from = end;
  }
  // Every live descriptor must have been met as the owner of exactly one block.
  if (liveBlocks != liveTexts_) fail(InternalError::StringSpaceCorruptDuringGc);
  top_ = to;
  deadBytes_ = 0;
}

void TextStorage::releaseAll() {
  top_ = 0;
  deadBytes_ = 0;
  slots_.clear();
  freeHead_ = kNoFreeSlot;
  liveTexts_ = 0;
  ++epoch_;
}

void TextStorage::reportFault() {
  const InternalError kind = *pendingFault_;
  pendingFault_.reset();
  fail(kind);
}

void TextStorage::fail(InternalError kind) {
  if (reporter_ == nullptr) throw std::logic_error("text storage corrupt");
  reporter_->reportInternalError(kind);
  // A reporter that returned anyway must not let the damaged storage be used further.
  throw std::logic_error("internal error report returned");
}

void TextStorage::damageBackReferenceForTest(const TextValue& text) {
  if (!text.live()) return;
  arena_[slots_[text.slot_].offset + 1] ^= 0x5A;
}

void TextStorage::damageBlockLengthForTest(const TextValue& text) {
  if (!text.live()) return;
  arena_[slots_[text.slot_].offset] ^= 0x40;
}

}  // namespace tarvelin
