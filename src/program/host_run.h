#pragma once

// The program run on a host machine, from the command line or from a fuzz target: the
// Program built on the platform (wired to its listing events and given answers when FILEs are
// given), run, and the platform given back; and the exit status a script sees, with the line
// on standard error for each FILE that did not give its whole listing.

#include <cstdint>
#include <exception>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>

#include "host/exit_status.h"
#include "host/given_names.h"
#include "host/host_termination.h"
#include "host/stderr_text.h"
#include "program/program.h"
#include "runtime/errors.h"

namespace tarvelin {

using host::kInternalStatus;
using host::kListingFailedStatus;
using host::kSignalStatusBase;

// Where the prompt's answers come from: typed by the user, or given whole by the platform,
// which then also hears the listing events.
enum class Answers : std::uint8_t { Typed, Given };

// Runs the program on `platform` and then gives the platform back; the exit status, and in
// `failure` what went wrong inside when that is kInternalStatus.
template <typename HostMachine>
int runOnHost(HostMachine& platform, Answers answers, std::string& failure) {
  int status = 0;
  try {
    std::optional<Program> program;
    if (answers == Answers::Given) {
      program.emplace(platform, RuntimeOptions{}, platform.listingEvents(),
                      &platform.givenAnswers());
    } else {
      program.emplace(platform);
    }
    status = static_cast<int>(program->run());
  } catch (const host::HostTermination& termination) {
    status = kSignalStatusBase + termination.signal;
  } catch (const std::exception& error) {
    failure = error.what();
    status = kInternalStatus;
  } catch (...) {
    failure = "an unexpected exception";
    status = kInternalStatus;
  }
  platform.finish();
  return status;
}

// One line on `err` for each FILE that did not give its whole listing, its name escaped; the
// exit status with them.
// What a code stands for on this host, where its old message says less than a script's
// author needs; empty where the message says it all.
inline std::string_view hostMeaning(int code) {
  switch (code) {
    case 5:
      return "the keyboard named as the file";
    case 24:
      return "printer off, not connected or not ready";
    case 25:
      return "printer fault: an I/O error, or the target cannot be written";
    case 52:
      return "not a possible file name";
    case 54:
      return "a printer or the screen named as the file";
    case 68:
      return "no printer, or a serial port or cassette named";
    case 71:
      return "no such directory";
    default:
      return {};
  }
}

inline int reportFailures(const host::GivenNames& names, int status, std::ostream& err,
                          std::string_view program) {
  for (const host::ListingFailure& failed : names.failures()) {
    err << program << ": " << host::escapedForTerminal(failed.argument, host::kLongestGivenName)
        << ": ";
    if (failed.errorCode != 0) {
      err << "error " << failed.errorCode << ": "
          << errorMessage(static_cast<ErrorCode>(failed.errorCode));
      const std::string_view meaning = hostMeaning(failed.errorCode);
      if (!meaning.empty()) err << " (" << meaning << ")";
    } else {
      err << failed.reason;
    }
    err << "\n";
  }
  return status == 0 && !names.failures().empty() ? kListingFailedStatus : status;
}

}  // namespace tarvelin
