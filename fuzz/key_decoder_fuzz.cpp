// The terminal key decoder on arbitrary input bytes, with sequences from a terminal description
// added to its table. Decoding a stream consumes every byte exactly once, whether the bytes
// arrive all at once or a few at a time: a decision, once made, does not change with what
// comes after it. The bytes of a control sequence or a UTF-8 character that the decoder waited
// for never come back as typed keys, but an Esc among them begins a key of its own. Every key is
// what its bytes stand for: a single byte's key, a row of a table, the Esc key, or a character of
// the code page spelt in UTF-8; anything else is the meaningless key.
//
// Input: the number of candidate sequences (bits 0-1), each as a length byte (1-8), its bytes
// and a character code and scan code; then the stream of bytes the terminal sends.

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_check.h"
#include "fuzz_input.h"
#include "platform/code_page.h"
#include "host/terminal/key_decoder.h"
#include "host/terminal/key_table.h"
#include "platform/pc_keys.h"
#include "platform/utf8.h"

namespace tarvelin::fuzz {
namespace {

using host::DecodeResult;
using host::DecodeStatus;
using host::KeySequence;

constexpr char kEsc = '\x1b';

bool collides(std::string_view a, std::string_view b) {
  return a.starts_with(b) || b.starts_with(a);
}

// The rows chosen from the candidates: each usable and in the order given, and every candidate
// left out for a reason.
void checkExtraSequences(const std::vector<KeySequence>& candidates,
                         const std::vector<KeySequence>& chosen) {
  std::size_t next = 0;
  std::vector<std::string_view> taken;
  for (const KeySequence& candidate : candidates) {
    bool usable = candidate.bytes.size() >= 2 && candidate.bytes[0] == kEsc;
    for (const KeySequence& row : host::kEscapeSequences) {
      usable = usable && !collides(row.bytes, candidate.bytes);
    }
    for (std::string_view row : taken) usable = usable && !collides(row, candidate.bytes);
    if (!usable) continue;
    FUZZ_CHECK(next < chosen.size());
    FUZZ_CHECK(chosen[next].bytes == candidate.bytes);
    FUZZ_CHECK(chosen[next].key == candidate.key);
    taken.push_back(candidate.bytes);
    ++next;
  }
  FUZZ_CHECK(next == chosen.size());
  for (const KeySequence& row : chosen) {
    FUZZ_CHECK(host::decode(row.bytes, chosen) ==
               (DecodeResult{DecodeStatus::Key, row.key, row.bytes.size()}));
  }
}

bool isParameter(std::uint8_t byte) {
  return byte >= 0x20 && byte <= 0x3F;
}
bool isFinal(std::uint8_t byte) {
  return byte >= 0x40 && byte <= 0x7E;
}

// What no key stands for is given up whole: a control sequence through its final byte, or up
// to the first byte that cannot belong to it; a byte that starts no UTF-8 character; or, at
// the end of the stream, whatever was left unfinished.
void checkUnknown(std::string_view taken, std::string_view after, bool unfinished) {
  const auto at = [](std::string_view bytes, std::size_t i) {
    return static_cast<std::uint8_t>(bytes[i]);
  };
  // Left unfinished at the end of the stream, it may be the start of anything.
  if (unfinished) return;
  const bool atEnd = after.empty();
  if (taken[0] != kEsc) {
    FUZZ_CHECK(at(taken, 0) >= 0x80);
    const platform::Utf8Status status =
        platform::decodeUtf8(std::string(taken) + std::string(after)).status;
    FUZZ_CHECK(taken.size() == 1 && status == platform::Utf8Status::Invalid);
    return;
  }
  if (taken.size() >= 2 && taken[1] == '[') {
    for (std::size_t i = 2; i + 1 < taken.size(); ++i) FUZZ_CHECK(isParameter(at(taken, i)));
    const std::uint8_t last = at(taken, taken.size() - 1);
    if (taken.size() > 2 && isFinal(last)) return;
    FUZZ_CHECK(taken.size() == 2 || isParameter(last));
    FUZZ_CHECK(atEnd || !(isParameter(at(after, 0)) || isFinal(at(after, 0))));
    return;
  }
  if (taken.size() >= 2 && taken[1] == 'O') {
    if (taken.size() == 3) {
      FUZZ_CHECK(at(taken, 2) >= 0x20 && at(taken, 2) <= 0x7E);
      return;
    }
    FUZZ_CHECK(taken.size() == 2);
    FUZZ_CHECK(atEnd || at(after, 0) < 0x20 || at(after, 0) > 0x7E);
    return;
  }
  // Esc before any other byte is a key.
  FUZZ_CHECK(false);
}

// What the bytes a result consumed must stand for.
void checkMeaning(std::string_view bytes, const DecodeResult& result,
                  const std::vector<KeySequence>& extra, bool unfinished) {
  FUZZ_CHECK(result.consumed >= 1 && result.consumed <= bytes.size());
  const std::string_view taken = bytes.substr(0, result.consumed);
  if (result.status == DecodeStatus::Unknown) {
    FUZZ_CHECK(result.key == host::kMeaninglessKey);
    checkUnknown(taken, bytes.substr(result.consumed), unfinished);
    return;
  }
  const auto first = static_cast<std::uint8_t>(taken[0]);
  if (first == kEsc) {
    if (taken.size() == 1) {
      FUZZ_CHECK(result.key == platform::keyPairFor(0x1B));
      return;
    }
    const auto isRow = [&](const KeySequence& row) {
      return row.bytes == taken && row.key == result.key;
    };
    FUZZ_CHECK(std::any_of(host::kEscapeSequences.begin(), host::kEscapeSequences.end(), isRow) ||
               std::any_of(extra.begin(), extra.end(), isRow));
    return;
  }
  if (first < 0x80) {
    FUZZ_CHECK(taken.size() == 1);
    if (first == 0x7F || first == 0x08) {
      FUZZ_CHECK(result.key == platform::keyPairFor(0x08));
    } else if (first != 0) {
      FUZZ_CHECK(result.key == platform::keyPairFor(first));
    }
    return;
  }
  // A character typed in UTF-8: its code-page byte, spelt back, gives the same bytes.
  FUZZ_CHECK(result.key.scanCode == 0);
  const platform::Utf8Char typed = platform::decodeUtf8(taken);
  FUZZ_CHECK(typed.status == platform::Utf8Status::Complete && typed.length == taken.size());
  if (result.key.character == 0) {
    FUZZ_CHECK(!platform::cp437FromUnicode(typed.codePoint));
    return;
  }
  char spelt[4];
  const std::size_t length = platform::encodeUtf8(platform::kCp437[result.key.character], spelt);
  FUZZ_CHECK(std::string_view(spelt, length) == taken);
}

// Decodes `stream` as the keyboard does, with `arrive` bytes arriving at a time (0: all at
// once), and the bytes still waited for at the end decoded as unfinished.
std::vector<DecodeResult> decodeStream(std::string_view stream, std::size_t arrive,
                                       const std::vector<KeySequence>& extra) {
  std::vector<DecodeResult> results;
  std::string buffer;
  std::size_t arrived = 0;
  // Bytes at the head of the buffer that the decoder once waited for, and whether a result
  // has been taken from them since. A control sequence (Esc [ or Esc O) or a UTF-8 character
  // is given up whole; Esc before any other byte is the Esc key, and what follows is typed.
  std::size_t waited = 0;
  bool resultSinceWait = false;
  const auto givenUpWhole = [&] {
    return buffer[0] != kEsc || (buffer.size() >= 2 && (buffer[1] == '[' || buffer[1] == 'O'));
  };
  const auto take = [&](const DecodeResult& result, bool unfinished) {
    checkMeaning(buffer, result, extra, unfinished);
    // An Esc always begins a key of its own, even inside a sequence that came to nothing.
    if (buffer[0] == kEsc) waited = 0;
    if (waited > 0 && resultSinceWait) FUZZ_CHECK(result.status == DecodeStatus::Unknown);
    resultSinceWait = true;
    waited -= std::min(waited, result.consumed);
    buffer.erase(0, result.consumed);
    results.push_back(result);
  };
  while (arrived < stream.size()) {
    const std::size_t count =
        arrive == 0 ? stream.size() : std::min(arrive, stream.size() - arrived);
    buffer.append(stream.substr(arrived, count));
    arrived += count;
    while (!buffer.empty()) {
      const DecodeResult result = host::decode(buffer, extra);
      if (result.status == DecodeStatus::NeedMore) {
        FUZZ_CHECK(result.consumed == 0);
        waited = givenUpWhole() ? buffer.size() : 0;
        resultSinceWait = false;
        break;
      }
      take(result, false);
    }
  }
  if (!buffer.empty()) {
    const DecodeResult result = host::decodeUnfinished(buffer);
    FUZZ_CHECK(result.consumed == buffer.size());
    take(result, true);
  }
  return results;
}

}  // namespace
}  // namespace tarvelin::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace tarvelin;
  fuzz::FuzzInput input(data, size);
  const std::size_t candidateCount = input.takeByte() & 3;
  std::vector<std::string> candidateBytes;
  std::vector<host::KeySequence> candidates;
  candidateBytes.reserve(candidateCount);
  for (std::size_t i = 0; i < candidateCount; ++i) {
    const Bytes bytes = input.takeBytes(1 + input.takeByte() % 8);
    candidateBytes.emplace_back(bytes.begin(), bytes.end());
    const std::uint8_t character = input.takeByte();
    candidates.push_back({candidateBytes.back(), platform::KeyPair{character, input.takeByte()}});
  }
  const std::vector<host::KeySequence> extra = host::selectExtraSequences(candidates);
  fuzz::checkExtraSequences(candidates, extra);

  const Bytes rest = input.rest();
  const std::string stream(rest.begin(), rest.end());
  const std::vector<host::DecodeResult> whole = fuzz::decodeStream(stream, 0, extra);
  std::size_t consumed = 0;
  for (const host::DecodeResult& result : whole) consumed += result.consumed;
  FUZZ_CHECK(consumed == stream.size());
  FUZZ_CHECK(fuzz::decodeStream(stream, 1, extra) == whole);
  FUZZ_CHECK(fuzz::decodeStream(stream, 3, extra) == whole);
  return 0;
}
