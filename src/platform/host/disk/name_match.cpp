/*
 * Picks the directory entry that a blank-filled 8 + 3 name stands for, in up to two passes over
 * the entries. chooseEntry first gathers the usable entries whose stem and suffix equal the typed
 * parts, and only when there are none does it compare the names the fill rule makes of them. Both
 * passes end in sameLetters, so letters fold the same way in each. Nothing is kept between calls.
 */
#include "platform/host/disk/name_match.h"

#include <vector>

#include "platform/bytes.h"
#include "platform/control_codes.h"
#include "platform/file_names.h"

namespace tarvelin::host {

namespace {

constexpr std::size_t kNameLength = platform::kNamePositions;

// Only a to z fold; bytes from 80h up must agree exactly even in a case-blind comparison.
std::uint8_t foldCase(std::uint8_t byte) {
  return (byte >= 'a' && byte <= 'z') ? static_cast<std::uint8_t>(byte - 'a' + 'A') : byte;
}

bool sameLetters(Bytes a, std::string_view b, bool caseBlind) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    const auto c = static_cast<std::uint8_t>(b[i]);
    if (caseBlind ? foldCase(a[i]) != foldCase(c) : a[i] != c) return false;
  }
  return true;
}

// A part that is all blanks becomes empty, which is how a typed name without an extension equals
// an entry without one.
Bytes trimmedBlanks(Bytes part) {
  std::size_t length = part.size();
  while (length > 0 && part[length - 1] == ' ') --length;
  return part.first(length);
}

bool exactMatch(const BlankFilledName& typed, std::string_view entry, bool caseBlind) {
  const Bytes all(typed);
  const Bytes name = trimmedBlanks(all.first(kNameLength));
  const Bytes extension = trimmedBlanks(all.subspan(kNameLength));
  // "a.b.c" splits into "a.b" and "c". "PROG" and "PROG." both leave an empty suffix, so either
  // matches PROG typed without an extension.
  const std::size_t dot = entry.rfind('.');
  const std::string_view stem = dot == std::string_view::npos ? entry : entry.substr(0, dot);
  const std::string_view suffix =
      dot == std::string_view::npos ? std::string_view() : entry.substr(dot + 1);
  return !stem.empty() && sameLetters(name, stem, caseBlind) &&
         sameLetters(extension, suffix, caseBlind);
}

bool nameAllowed(const BlankFilledName& typed) {
  for (const std::uint8_t byte : typed) {
    if (byte == '/' || platform::control::isControl(byte)) return false;
  }
  return true;
}

}  // namespace

bool exactNameMatch(const BlankFilledName& typed, std::string_view entry) {
  return exactMatch(typed, entry, true);
}

bool filledNameMatch(const BlankFilledName& typed, std::string_view entry) {
  // The drive number plays no part here, since only the eleven name bytes are compared.
  const std::optional<platform::FileControlName> filled =
      platform::fillFileControlName(bytesOf(entry), 0);
  if (!filled) return false;
  const std::string_view filledName(reinterpret_cast<const char*>(filled->name.data()),
                                    filled->name.size());
  return sameLetters(Bytes(typed), filledName, true);
}

std::optional<std::size_t> chooseEntry(const BlankFilledName& typed,
                                       std::span<const std::string> entries,
                                       const std::function<bool(std::size_t)>& usable) {
  if (!nameAllowed(typed)) return std::nullopt;

  std::vector<std::size_t> exact;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    if (exactNameMatch(typed, entries[i]) && usable(i)) exact.push_back(i);
  }
  if (exact.size() == 1) return exact.front();
  if (exact.size() > 1) {
    // A case-sensitive directory can hold PROG.BAS and prog.bas side by side; what the user
    // typed letter for letter is then the one meant, and anything else stays ambiguous.
    std::optional<std::size_t> sameCase;
    for (const std::size_t i : exact) {
      if (!exactMatch(typed, entries[i], false)) continue;
      if (sameCase) return std::nullopt;
      sameCase = i;
    }
    return sameCase;
  }

  // Reached only when no usable entry matched exactly. The fill rule drops what follows the
  // eleventh position, so longfilename and longfilenames both become LONGFILENAM; with both in the
  // directory the second one found makes the answer nullopt.
  std::optional<std::size_t> filled;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    if (!filledNameMatch(typed, entries[i]) || !usable(i)) continue;
    if (filled) return std::nullopt;
    filled = i;
  }
  return filled;
}

}  // namespace tarvelin::host
