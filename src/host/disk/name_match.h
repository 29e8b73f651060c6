#pragma once

// Which entry of a drive's directory a typed name stands for. The typed name is only ever
// compared with the names the directory already holds; it never becomes part of a host path.
//
// Typed names are code-page characters and host names are UTF-8, so a host name is read as
// the code-page characters it spells before the two are compared. Letter case never counts,
// for a-z and for the letters of the upper half that the code page has in both cases.

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/bytes.h"

namespace tarvelin::host {

using BlankFilledName = std::array<std::uint8_t, 11>;

// The code-page characters a host name spells: its UTF-8 characters one by one, or, for a
// name that is not UTF-8 at all, its bytes as they are. nullopt for a UTF-8 name with a
// character the code page lacks, which no typed name can spell.
std::optional<std::string> hostNameInCodePage(std::string_view hostName);

// What the user typed for a file: its 8 + 3 name after the fill rule, and the whole text
// after the drive prefix.
struct TypedName {
  BlankFilledName filled{};
  Bytes text;
};

// A directory's entries as the matching reads them: each host name, the code-page characters
// it spells and its name under the fill rule, worked out once for every name matched against
// the same reading of the directory.
class DirectoryNames {
 public:
  DirectoryNames() = default;
  explicit DirectoryNames(std::vector<std::string> entries);
  // The names look into the entries, which a move leaves where they are and a copy does not.
  DirectoryNames(const DirectoryNames&) = delete;
  DirectoryNames& operator=(const DirectoryNames&) = delete;
  DirectoryNames(DirectoryNames&&) = default;
  DirectoryNames& operator=(DirectoryNames&&) = default;

  std::span<const std::string> entries() const { return entries_; }

  struct Name {
    std::string_view raw;
    std::optional<std::string> inCodePage;
    std::optional<BlankFilledName> filled;  // none for a name the fill rule cannot make
  };
  const std::vector<Name>& names() const { return names_; }

 private:
  std::vector<std::string> entries_;
  std::vector<Name> names_;
};

// The index of the entry that `typed` names, or nullopt when none or several do.
// First the entries whose whole name is the typed text, letter case aside (read as code-page
// characters, or byte for byte); among several, the one equal letter for letter, if there is
// exactly one. Only when no entry has the whole name: the one entry whose name, under the
// fill rule, gives the typed 8 + 3 name. `usable(i)` says whether entry i may be opened at
// all (a regular file in the end); it is asked only about entries whose name matches. A
// typed name holding '/' or a control byte names nothing.
std::optional<std::size_t> chooseEntry(const TypedName& typed, const DirectoryNames& directory,
                                       const std::function<bool(std::size_t)>& usable);

}  // namespace tarvelin::host
