#pragma once

// The names given on the command line, typed at the prompt as if by the user: each name and
// Enter in turn, then Enter alone, which ends the program. The headless platform and the
// terminal share it; each decides when the prompt and the error screen wait.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/cell_grid.h"
#include "host/disk/host_disk.h"
#include "platform/pc_keys.h"

namespace tarvelin::host {

// One name to give at the prompt.
struct GivenName {
  std::string argument;  // as the command line had it, for the messages
  std::string answer;    // what is typed
  // The directory the current drive stands for while the name is listed; none for a name
  // that is looked up on the drives as they are.
  std::optional<std::filesystem::path> directory;
};

// A FILE argument as the name to give: one holding '/' is a host path, whose directory is the
// current drive and whose base name is typed (inside double quotes when the item rules of
// the prompt would change it otherwise). nullopt for a path that names no file in it.
std::optional<GivenName> givenNameFor(std::string_view argument);

// What the screen in memory shows on the status row: the error screen's code, or the line
// number of the listing's progress text, which lasts until the screen changes. The layout is
// the Driver's, so the wiring of the program reads it.
struct StatusReading {
  std::optional<int> errorCode;
  std::string_view lineNumber;
};
using StatusReader = std::function<StatusReading(const platform::CellGrid&)>;

struct ListingFailure {
  std::string argument;
  int errorCode = 0;
};

class NameTyper {
 public:
  NameTyper(HostDisk& disk, std::vector<GivenName> names, StatusReader readStatus);

  // Whether an answer is still to be typed, up to the Enter alone after the last name.
  bool typesMore() const { return !endGiven_; }
  // Whether the next key begins a new answer: the listing before it is over.
  bool startsAnswer() const { return !typing_; }
  // The next key of the answers. A new answer points the current drive at the name's
  // directory, or back at its own.
  platform::KeyPair answerKey();

  // Whether the screen shows the error screen; the first time in a listing it is noted as the
  // failure of the name listed.
  bool errorScreenShown(const platform::CellGrid& grid);
  bool errorNoted() const { return errorNoted_; }
  StatusReading readStatus(const platform::CellGrid& grid) const { return readStatus_(grid); }

  // The name being listed, nullptr before the first.
  const GivenName* listed() const { return listed_; }
  // The size of the file being listed, 0 when it is not known.
  std::uint64_t fileBytes() const { return fileBytes_; }
  // Each name whose listing ended on the error screen, in order.
  const std::vector<ListingFailure>& failures() const { return failures_; }

 private:
  void startName(const GivenName& name);

  HostDisk& disk_;
  std::vector<GivenName> names_;
  StatusReader readStatus_;
  std::optional<std::filesystem::path> homeOfCurrentDrive_;
  std::size_t nextName_ = 0;
  std::size_t typed_ = 0;  // characters of the current answer typed so far
  bool typing_ = false;
  bool endGiven_ = false;
  const GivenName* listed_ = nullptr;
  bool errorNoted_ = false;
  std::uint64_t fileBytes_ = 0;
  std::vector<ListingFailure> failures_;
};

}  // namespace tarvelin::host
