#include "host/disk/text_encoding.h"

#include <algorithm>
#include <optional>
#include <string_view>

#include "platform/code_page.h"

namespace tarvelin::host {

namespace {

constexpr char32_t kByteOrderMark = 0xFEFF;
constexpr std::uint8_t kReplacement = '?';
constexpr std::uint8_t kFirstUpperHalf = 0x80;

std::string_view textOf(Bytes bytes) {
  return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

bool beyondAscii(std::uint8_t byte) {
  return byte >= kFirstUpperHalf;
}

// What the bytes at a byte of 80h or above stand for.
struct Step {
  enum class Kind : std::uint8_t {
    Character,  // `codePoint`, of `length` bytes
    Cut,        // the start of a character whose other bytes are still to come
    Invalid,    // `length` bytes that stand for one '?'
  };
  Kind kind = Kind::Invalid;
  char32_t codePoint = 0;
  std::size_t length = 0;
};

// `bytes` must not be empty; `last`: no bytes follow them.
Step stepAt(std::string_view bytes, bool last) {
  const platform::Utf8Char next = platform::decodeUtf8(bytes);
  if (next.status == platform::Utf8Status::Complete) {
    return {Step::Kind::Character, next.codePoint, next.length};
  }
  if (next.status == platform::Utf8Status::Incomplete && !last) return {Step::Kind::Cut, 0, 0};
  // A start cut short, by the end of the text or by a byte that does not continue it: the
  // bytes that could still have begun a character are one invalid sequence, and what follows
  // is read afresh.
  std::size_t length = 1;
  while (length < bytes.size() && platform::decodeUtf8(bytes.substr(0, length + 1)).status ==
                                      platform::Utf8Status::Incomplete) {
    ++length;
  }
  return {Step::Kind::Invalid, 0, length};
}

// The code page's 01h..1Fh and 7Fh are control codes in a text, whatever glyph the screen
// gives them, so a character only they show is one the printer cannot print.
std::uint8_t codePageByte(char32_t codePoint) {
  const std::optional<std::uint8_t> code = platform::cp437FromUnicode(codePoint);
  return code && beyondAscii(*code) ? *code : kReplacement;
}

}  // namespace

bool isUtf8Text(Bytes head, bool wholeFile) {
  static constexpr std::array<std::uint8_t, 3> kMarkBytes{0xEF, 0xBB, 0xBF};
  if (head.size() >= kMarkBytes.size() &&
      std::ranges::equal(head.first(kMarkBytes.size()), kMarkBytes)) {
    return true;
  }
  const std::string_view text = textOf(head);
  bool multiByte = false;
  std::size_t at = 0;
  for (;;) {
    const auto next =
        std::find_if(text.begin() + static_cast<std::ptrdiff_t>(at), text.end(),
                     [](char c) { return beyondAscii(static_cast<std::uint8_t>(c)); });
    if (next == text.end()) return multiByte;
    at = static_cast<std::size_t>(next - text.begin());
    const Step step = stepAt(text.substr(at), wholeFile);
    // The sample may end inside a character; what came before it decides.
    if (step.kind == Step::Kind::Cut) return multiByte;
    if (step.kind == Step::Kind::Invalid) return false;
    multiByte = true;
    at += step.length;
  }
}

void CodePageDecoder::decode(Bytes piece, bool last, std::vector<std::uint8_t>& out) {
  const auto emit = [&](const Step& step) {
    const bool mark =
        atStart_ && step.kind == Step::Kind::Character && step.codePoint == kByteOrderMark;
    atStart_ = false;
    if (mark) return;
    out.push_back(step.kind == Step::Kind::Character ? codePageByte(step.codePoint) : kReplacement);
  };

  std::size_t at = 0;
  if (cutBytes_ > 0) {
    // The character cut at the end of the last piece, with enough of this one to end it.
    std::array<std::uint8_t, 2 * platform::kLongestUtf8> joined{};
    const std::size_t taken = std::min(piece.size(), platform::kLongestUtf8);
    std::copy_n(cut_.begin(), cutBytes_, joined.begin());
    std::copy_n(piece.begin(), taken, joined.begin() + static_cast<std::ptrdiff_t>(cutBytes_));
    const std::size_t joinedBytes = cutBytes_ + taken;
    const Step step =
        stepAt(textOf(Bytes(joined.data(), joinedBytes)), last && taken == piece.size());
    if (step.kind == Step::Kind::Cut) {
      std::copy_n(joined.begin(), joinedBytes, cut_.begin());
      cutBytes_ = joinedBytes;
      return;
    }
    // The cut bytes began a character, so the step takes them all and maybe more.
    at = step.length - cutBytes_;
    cutBytes_ = 0;
    emit(step);
  }

  const std::string_view text = textOf(piece);
  while (at < text.size()) {
    const auto next =
        std::find_if(text.begin() + static_cast<std::ptrdiff_t>(at), text.end(),
                     [](char c) { return beyondAscii(static_cast<std::uint8_t>(c)); });
    const auto run = static_cast<std::size_t>(next - text.begin()) - at;
    if (run > 0) {
      out.insert(out.end(), piece.begin() + static_cast<std::ptrdiff_t>(at),
                 piece.begin() + static_cast<std::ptrdiff_t>(at + run));
      atStart_ = false;
      at += run;
    }
    if (at == text.size()) break;
    const Step step = stepAt(text.substr(at), last);
    if (step.kind == Step::Kind::Cut) {
      cutBytes_ = text.size() - at;
      std::copy_n(piece.begin() + static_cast<std::ptrdiff_t>(at), cutBytes_, cut_.begin());
      break;
    }
    emit(step);
    at += step.length;
  }
}

}  // namespace tarvelin::host
