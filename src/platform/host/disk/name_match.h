#pragma once

// Which entry of a drive's directory a file-control-block name stands for. The typed name is
// only ever compared with the names the directory already holds; it never becomes part of a
// host path.

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace tarvelin::host {

using BlankFilledName = std::array<std::uint8_t, 11>;

// The entry's name, split at its last '.', is exactly the typed name and extension with
// their blanks trimmed, letters compared without regard to case. An entry needs a non-empty
// name part: a host name such as ".profile" has nothing that could have been typed for it.
bool exactNameMatch(const BlankFilledName& typed, std::string_view entry);

// The program's own fill rule, applied to the entry's name, gives the typed 8 + 3 name,
// letters compared without regard to case. This is what lets "LONGFILENAME" find
// longfilename and keeps long host names within reach of an 8 + 3 answer.
bool filledNameMatch(const BlankFilledName& typed, std::string_view entry);

// The index of the entry that `typed` names, or nullopt when none or several do.
// `usable(i)` says whether entry i may be opened at all (a regular file); it is asked only
// about entries whose name matches. An exact match wins over a fill-rule match; among
// several exact matches the one whose letters also agree in case wins, if there is exactly
// one. A typed name holding '/' or a control byte names nothing.
std::optional<std::size_t> chooseEntry(const BlankFilledName& typed,
                                       std::span<const std::string> entries,
                                       const std::function<bool(std::size_t)>& usable);

}  // namespace tarvelin::host
