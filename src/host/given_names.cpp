/*
 * Answers a prompt with file names taken from arguments, one at a time, and records which of them
 * failed. givenNameFor splits an argument into an answer and a directory, and nextAnswer points
 * the current drive at that directory before it hands the answer out. listingBegan then makes that
 * name the one that later errors count against.
 */
#include "host/given_names.h"

#include <algorithm>
#include <system_error>

namespace tarvelin::host {

namespace {

constexpr unsigned char kFirstPrintable = 0x20;
constexpr unsigned char kDelete = 0x7F;

// A control byte would act at the prompt or on the screen instead of being part of a name.
bool holdsControlByte(std::string_view text) {
  return std::any_of(text.begin(), text.end(), [](char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte < kFirstPrintable || byte == kDelete;
  });
}

// The length limit applies to the answer alone, but control bytes are looked for in the whole
// argument, directory part included.
bool canNameAFile(std::string_view argument, std::string_view answer) {
  if (answer.empty() || answer.size() > kLongestGivenName) return false;
  if (answer.find_first_not_of(' ') == std::string_view::npos) return false;
  return !holdsControlByte(argument);
}

}  // namespace

std::optional<GivenName> givenNameFor(std::string_view argument) {
  if (argument == kStandardInputArgument) {
    return GivenName{std::string(kStandardInputName), std::string(argument), std::nullopt, true,
                     true};
  }
  GivenName name{std::string(argument), std::string(argument), std::nullopt};
  // The last slash divides: "src/a.bas" gives "a.bas" in "src", "/a.bas" gives the same answer in
  // "/", and "src/" leaves no name and gives nullopt.
  const std::size_t slash = argument.rfind('/');
  if (slash != std::string_view::npos) {
    const std::string_view base = argument.substr(slash + 1);
    if (base.empty()) return std::nullopt;
    name.answer = std::string(base);
    name.directory = slash == 0 ? std::filesystem::path("/")
                                : std::filesystem::path(std::string(argument.substr(0, slash)));
  }
  name.possible = canNameAFile(argument, name.answer);
  return name;
}

GivenNames::GivenNames(HostDisk& disk, std::vector<GivenName> names)
    : disk_(disk), names_(std::move(names)) {
  const DriveMap& drives = disk_.drives();
  homeOfCurrentDrive_ = drives.directories[drives.currentDrive - 1];
}

std::optional<Bytes> GivenNames::nextAnswer() {
  given_ = nullptr;
  while (nextName_ < names_.size() && !names_[nextName_].possible) {
    fail(names_[nextName_], 0, "not a possible file name");
    ++nextName_;
  }
  // Once the names are used up, one empty answer is given, and the call after it returns nullopt.
  if (nextName_ == names_.size()) {
    if (endGiven_) return std::nullopt;
    endGiven_ = true;
    return Bytes();
  }
  const GivenName& name = names_[nextName_++];
  startName(name);
  // This points into names_, so that vector must not change while given_ or listed_ is in use.
  given_ = &name;
  return bytesOf(name.answer);
}

void GivenNames::listingBegan() {
  listed_ = given_;
  given_ = nullptr;
  listedFailed_ = false;
}

void GivenNames::errorShown(std::uint8_t code) {
  if (listed_ == nullptr || listedFailed_) return;
  fail(*listed_, code, {});
}

void GivenNames::listingLost(std::string_view reason) {
  if (listed_ == nullptr || listedFailed_) return;
  fail(*listed_, 0, reason);
}

void GivenNames::fail(const GivenName& name, int errorCode, std::string_view reason) {
  failures_.push_back({name.argument, errorCode, std::string(reason)});
  // From here errorShown and listingLost ignore further trouble, so a listing is recorded as
  // failed once, with its first error.
  if (&name == listed_) listedFailed_ = true;
}

void GivenNames::startName(const GivenName& name) {
  DriveMap& drives = disk_.drives();
  // A name without a directory gets the one the drive had at construction, which undoes what an
  // earlier name set.
  const auto& directory = name.directory ? name.directory : homeOfCurrentDrive_;
  drives.directories[drives.currentDrive - 1] = directory;
  fileBytes_ = 0;
  disk_.openStandardInputNext(name.standardInput);
  // A pipe's size is not known, so its share of the listing is never shown.
  if (directory && !name.standardInput) {
    std::error_code error;
    const auto size = std::filesystem::file_size(*directory / name.answer, error);
    if (!error) fileBytes_ = size;
  }
}

}  // namespace tarvelin::host
