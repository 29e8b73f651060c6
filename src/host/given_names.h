#pragma once

// The names given on the command line, each handed to the prompt as the whole answer in
// turn, then the empty answer, which ends the program; and what became of each of them. The
// headless platform and the terminal share it: each hears the Driver's listing events and
// passes them on here.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/disk/host_disk.h"
#include "platform/bytes.h"

namespace tarvelin::host {

// The longest name a FILE may give, the longest answer the prompt takes.
inline constexpr std::size_t kLongestGivenName = 255;

// The FILE that stands for standard input.
inline constexpr std::string_view kStandardInputArgument = "-";

// One name to give at the prompt.
struct GivenName {
  std::string argument;  // as the command line had it, for the messages
  std::string answer;    // what is given at the prompt, whole
  // The directory the current drive stands for while the name is listed; none for a name
  // that is looked up on the drives as they are.
  std::optional<std::filesystem::path> directory;
  // False for a FILE that cannot name a file (empty, blanks only, a control byte, too long):
  // it fails on its own and is never given at the prompt.
  bool possible = true;
  // The FILE `-`: its answer opens standard input, whatever the drive holds.
  bool standardInput = false;
};

// A FILE argument as the name to give: one holding '/' is a host path, whose directory is the
// current drive and whose base name is given. nullopt for a path that names no file in it.
std::optional<GivenName> givenNameFor(std::string_view argument);

// A name that did not give its whole listing: the error screen's code, or, when that is 0,
// what else went wrong.
struct ListingFailure {
  std::string argument;
  int errorCode = 0;
  std::string reason;
};

class GivenNames {
 public:
  GivenNames(HostDisk& disk, std::vector<GivenName> names);
  GivenNames(const GivenNames&) = delete;
  GivenNames& operator=(const GivenNames&) = delete;

  // The next answer: each possible name in turn (a name that cannot be one fails here, on
  // its own), then the empty answer once; nullopt after that. A name points the current
  // drive at its directory, or back at its own.
  std::optional<Bytes> nextAnswer();

  // The Driver's news of the listing of the name last given.
  void listingBegan();
  void errorShown(std::uint8_t code);
  // The output of the listing last begun did not all reach the printer, as the printer found
  // once the listing was over.
  void listingLost(std::string_view reason);

  // The name being listed, or listed last; nullptr before the first.
  const GivenName* listed() const { return listed_; }
  // The size of the file being listed, 0 when it is not known.
  std::uint64_t fileBytes() const { return fileBytes_; }
  // Each name that did not give its whole listing, in order.
  const std::vector<ListingFailure>& failures() const { return failures_; }

 private:
  void startName(const GivenName& name);
  void fail(const GivenName& name, int errorCode, std::string_view reason);

  HostDisk& disk_;
  std::vector<GivenName> names_;
  std::optional<std::filesystem::path> homeOfCurrentDrive_;
  std::size_t nextName_ = 0;
  bool endGiven_ = false;
  const GivenName* given_ = nullptr;   // the name given last, not yet begun
  const GivenName* listed_ = nullptr;  // the name whose listing began last
  bool listedFailed_ = false;
  std::uint64_t fileBytes_ = 0;
  std::vector<ListingFailure> failures_;
};

}  // namespace tarvelin::host
