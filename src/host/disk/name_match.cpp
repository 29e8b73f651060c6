#include "host/disk/name_match.h"

#include <algorithm>
#include <vector>

#include "platform/code_page.h"
#include "platform/control_codes.h"
#include "platform/file_names.h"
#include "platform/utf8.h"

namespace tarvelin::host {

namespace {

bool sameLetters(Bytes a, std::string_view b) {
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](std::uint8_t x, char y) {
           return platform::cp437Capital(x) == platform::cp437Capital(static_cast<std::uint8_t>(y));
         });
}

bool sameBytes(Bytes a, std::string_view b) {
  return std::ranges::equal(a, bytesOf(b));
}

bool nameAllowed(Bytes typed) {
  return std::ranges::none_of(
      typed, [](std::uint8_t byte) { return byte == '/' || platform::control::isControl(byte); });
}

using EntryName = DirectoryNames::Name;

bool wholeNameMatch(Bytes typed, const EntryName& entry) {
  return sameLetters(typed, entry.raw) ||
         (entry.inCodePage && sameLetters(typed, *entry.inCodePage));
}

bool wholeNameSameCase(Bytes typed, const EntryName& entry) {
  return sameBytes(typed, entry.raw) || (entry.inCodePage && sameBytes(typed, *entry.inCodePage));
}

bool filledNameMatch(const BlankFilledName& typed, const EntryName& entry) {
  if (!entry.filled) return false;
  const std::string_view filledName(reinterpret_cast<const char*>(entry.filled->data()),
                                    entry.filled->size());
  return sameLetters(Bytes(typed), filledName);
}

std::optional<BlankFilledName> filledName(const std::optional<std::string>& inCodePage) {
  if (!inCodePage) return std::nullopt;
  const std::optional<platform::FileControlName> filled =
      platform::fillFileControlName(bytesOf(*inCodePage), 0);
  if (!filled) return std::nullopt;
  return filled->name;
}

}  // namespace

DirectoryNames::DirectoryNames(std::vector<std::string> entries) : entries_(std::move(entries)) {
  // The views point into entries_, whose strings stay where they are from here on.
  names_.reserve(entries_.size());
  for (const std::string& entry : entries_) {
    std::optional<std::string> inCodePage = hostNameInCodePage(entry);
    std::optional<BlankFilledName> filled = filledName(inCodePage);
    names_.push_back({entry, std::move(inCodePage), filled});
  }
}

std::optional<std::string> hostNameInCodePage(std::string_view hostName) {
  std::string codes;
  bool lacking = false;
  for (std::size_t at = 0; at < hostName.size();) {
    const platform::Utf8Char next = platform::decodeUtf8(hostName.substr(at));
    if (next.status != platform::Utf8Status::Complete) return std::string(hostName);
    const std::optional<std::uint8_t> code = platform::cp437FromUnicode(next.codePoint);
    // Decoding goes on past a character the code page lacks: a byte further on may still
    // show that the name is no UTF-8 at all.
    if (code) codes.push_back(static_cast<char>(*code));
    lacking = lacking || !code;
    at += next.length;
  }
  if (lacking) return std::nullopt;
  return codes;
}

std::optional<std::size_t> chooseEntry(const TypedName& typed, const DirectoryNames& directory,
                                       const std::function<bool(std::size_t)>& usable) {
  if (!nameAllowed(Bytes(typed.filled))) return std::nullopt;
  const std::vector<EntryName>& names = directory.names();

  if (nameAllowed(typed.text)) {
    std::vector<std::size_t> whole;
    for (std::size_t i = 0; i < names.size(); ++i) {
      if (wholeNameMatch(typed.text, names[i]) && usable(i)) whole.push_back(i);
    }
    if (whole.size() == 1) return whole.front();
    if (whole.size() > 1) {
      // A case-sensitive directory can hold PROG.BAS and prog.bas side by side; what the user
      // typed letter for letter is then the one meant, and anything else stays ambiguous.
      // The name with the typed bytes themselves comes before one that only spells them in
      // UTF-8.
      const auto onlyOne = [&](auto&& equal) -> std::optional<std::size_t> {
        std::optional<std::size_t> found;
        for (const std::size_t i : whole) {
          if (!equal(names[i])) continue;
          if (found) return std::nullopt;
          found = i;
        }
        return found;
      };
      const auto sameRaw = [&](const EntryName& name) { return sameBytes(typed.text, name.raw); };
      if (const std::optional<std::size_t> raw = onlyOne(sameRaw)) return raw;
      return onlyOne([&](const EntryName& name) { return wholeNameSameCase(typed.text, name); });
    }
  }

  std::optional<std::size_t> filled;
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (!filledNameMatch(typed.filled, names[i]) || !usable(i)) continue;
    if (filled) return std::nullopt;
    filled = i;
  }
  return filled;
}

}  // namespace tarvelin::host
