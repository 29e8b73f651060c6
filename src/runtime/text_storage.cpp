#include "runtime/text_storage.h"

#include <algorithm>
#include <array>
#include <stdexcept>

#include "runtime/error_codes.h"

namespace tarvelin {

namespace {
constexpr std::uint32_t kMaxDescriptors =
    0xFFFF;  // descriptor numbers are stored in 16 bits, plus 1
}  // namespace

namespace {

bool sameBytes(Bytes bytes, std::string_view text) {
  return bytes.size() == text.size() &&
         std::equal(bytes.begin(), bytes.end(), bytesOf(text).begin());
}

}  // namespace

bool TextValue::equals(std::string_view text) const {
  return sameBytes(bytes(), text);
}

bool TextView::equals(std::string_view text) const {
  return sameBytes(bytes(), text);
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

TextStorage::TextStorage(std::size_t capacity)
    : ownArea_(new std::uint8_t[std::min(capacity, kMaxCapacity)]()),
      arena_(ownArea_.get()),
      capacity_(std::min(capacity, kMaxCapacity)) {}

TextStorage::TextStorage(std::span<std::uint8_t> area)
    : arena_(area.data()), capacity_(std::min(area.size(), kMaxCapacity)) {}

TextValue TextStorage::makeWithChecks(Bytes bytes) {
  reportPendingFault();
  if (bytes.size() > kMaxTextLength) throw std::length_error("text longer than 255 bytes");
  if (bytes.empty()) return TextValue();

  const std::size_t need = kHeaderBytes + bytes.size();
  // The source may itself be a stored text, which compaction would move under it.
  std::array<std::uint8_t, kMaxTextLength> scratch;
  if (top_ + need > capacity_) {
    if (bytes.data() >= arena_ && bytes.data() < arena_ + top_) {
      std::copy(bytes.begin(), bytes.end(), scratch.begin());
      bytes = Bytes(scratch.data(), bytes.size());
    }
    compact();
    if (top_ + need > capacity_) raiseError(error::kOutOfStringSpace);
  }
  return place(bytes, acquireDescriptor());
}

TextStorage::Descriptor& TextStorage::acquireDescriptor() {
  if (freeHead_ != nullptr) {
    Descriptor& d = *freeHead_;
    freeHead_ = d.nextFree;
    return d;
  }
  if (descriptors_.size() >= kMaxDescriptors) raiseError(error::kOutOfStringSpace);
  Descriptor& d = descriptors_.emplace_back();
  d.storage = this;
  d.number = static_cast<std::uint16_t>(descriptors_.size() - 1);
  return d;
}

void TextStorage::releaseOrphanOrFault(Descriptor& d) noexcept {
  if (d.header == kOrphanHeader) {
    giveBack(d);
    return;
  }
  // Leave the block alone: what it holds can no longer be trusted.
  if (!pendingFault_) pendingFault_ = InternalError::StringSpaceCorrupt;
}

void TextStorage::startRun(std::size_t offset, std::size_t end) noexcept {
  if (end == runStart_) {
    // Released just before the latest run: the run now starts here.
    runStart_ = offset;
    return;
  }
  closeRun();
  runStart_ = offset;
  runEnd_ = end;
}

void TextStorage::closeRun() noexcept {
  if (runEnd_ == kNoRun) return;
  // A run never reaches the top (the top then falls to its start), so its size fits 16 bits.
  const std::size_t run = runEnd_ - runStart_;
  arena_[runStart_] = 0;
  arena_[runStart_ + 1] = static_cast<std::uint8_t>(run & 0xFF);
  arena_[runStart_ + 2] = static_cast<std::uint8_t>(run >> 8);
  deadBytes_ += run;
  runStart_ = kNoRun;
  runEnd_ = kNoRun;
}

void TextStorage::compact() {
  closeRun();
  std::size_t from = 0;
  std::size_t to = 0;
  std::size_t liveBlocks = 0;
  std::uint8_t* const arena = arena_;
  while (from < top_) {
    if (from + kHeaderBytes > top_) fail(InternalError::StringSpaceCorruptDuringGc);
    const std::size_t length = arena[from];
    const std::uint32_t field = arena[from + 1] | std::uint32_t{arena[from + 2]} << 8;
    if (length == 0) {
      // A dead run: its field is its size, which is at least one smallest block.
      if (field < kHeaderBytes + 1 || from + field > top_) {
        fail(InternalError::StringSpaceCorruptDuringGc);
      }
      from += field;
      continue;
    }
    const std::size_t end = from + kHeaderBytes + length;
    const std::uint32_t slot = field - 1;
    // A stored text always names its descriptor, and the descriptor names it back.
    if (field == 0 || end > top_ || slot >= descriptors_.size() ||
        descriptors_[slot].offset != from ||
        descriptors_[slot].header != headerWord(static_cast<std::uint32_t>(length), field)) {
      fail(InternalError::StringSpaceCorruptDuringGc);
    }
    if (to != from) std::memmove(arena + to, arena + from, end - from);
    descriptors_[slot].offset = static_cast<std::uint16_t>(to);
    descriptors_[slot].text = arena + to + kHeaderBytes;
    to += end - from;
    ++liveBlocks;
    from = end;
  }
  // Every live descriptor must have been met as the owner of exactly one block.
  if (liveBlocks != liveTexts_) fail(InternalError::StringSpaceCorruptDuringGc);
  top_ = to;
  deadBytes_ = 0;
}

void TextStorage::releaseAll() {
  // The handles of the texts outlive them, so their descriptors stay taken, reading as empty
  // texts, until the handles give them back.
  for (Descriptor& d : descriptors_) {
    if (d.inUse()) {
      d.text = nullptr;
      d.header = kOrphanHeader;
    }
  }
  top_ = 0;
  deadBytes_ = 0;
  runStart_ = kNoRun;
  runEnd_ = kNoRun;
  liveTexts_ = 0;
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

}  // namespace tarvelin
