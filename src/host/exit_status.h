#pragma once

// The exit statuses the program ends with: one list, from which the usage text is made and
// the entry takes its values. The run-time's own ending kinds must match the list's
// (the entry checks that they do).

#include <array>
#include <string_view>

namespace tarvelin::host {

struct ExitStatusRow {
  int status;
  std::string_view shown;    // as the usage text and the manuals write it
  std::string_view meaning;  // the rest of a sentence after the status
};

inline constexpr int kDoneStatus = 0;
inline constexpr int kListingFailedStatus = 1;
inline constexpr int kUsageStatus = 2;
inline constexpr int kBreakStatus = 3;
inline constexpr int kInternalStatus = 4;
// A signal that ends the program ends it with this plus the signal's number.
inline constexpr int kSignalStatusBase = 128;

inline constexpr std::array kExitStatuses{
    ExitStatusRow{kDoneStatus, "0", "every listing finished, or the empty answer"},
    ExitStatusRow{kListingFailedStatus, "1", "a listing ended on an error"},
    ExitStatusRow{kUsageStatus, "2",
                  "a bad option or config file, a printer target or drive that cannot be\n"
                  "used, no usable terminal, or help that could not be written"},
    ExitStatusRow{kBreakStatus, "3", "after *Break* or a fatal error report"},
    ExitStatusRow{kInternalStatus, "4", "an internal error"},
    ExitStatusRow{kSignalStatusBase, "128+N", "ended by signal N (SIGTERM, SIGHUP, ...)"},
};

}  // namespace tarvelin::host
