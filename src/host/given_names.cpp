#include "host/given_names.h"

#include <system_error>

namespace tarvelin::host {

namespace {

// The item rules of the prompt drop blanks at either end and stop at a comma; inside double
// quotes a name goes through whole, as long as it holds none itself.
std::string typedAnswer(std::string_view name) {
  const bool changed = name.find(',') != std::string_view::npos || name.starts_with(' ') ||
                       name.starts_with('\t') || name.starts_with('"') || name.ends_with(' ');
  if (!changed || name.find('"') != std::string_view::npos) return std::string(name);
  return "\"" + std::string(name) + "\"";
}

}  // namespace

std::optional<GivenName> givenNameFor(std::string_view argument) {
  GivenName name{std::string(argument), typedAnswer(argument), std::nullopt};
  const std::size_t slash = argument.rfind('/');
  if (slash == std::string_view::npos) return name;
  const std::string_view base = argument.substr(slash + 1);
  if (base.empty()) return std::nullopt;
  name.answer = typedAnswer(base);
  name.directory = slash == 0 ? std::filesystem::path("/")
                              : std::filesystem::path(std::string(argument.substr(0, slash)));
  return name;
}

NameTyper::NameTyper(HostDisk& disk, std::vector<GivenName> names, StatusReader readStatus)
    : disk_(disk), names_(std::move(names)), readStatus_(std::move(readStatus)) {
  const DriveMap& drives = disk_.drives();
  homeOfCurrentDrive_ = drives.directories[drives.currentDrive - 1];
}

platform::KeyPair NameTyper::answerKey() {
  if (!typing_) {
    // A new answer: the listing before it is over, and so is any error screen.
    errorNoted_ = false;
    if (nextName_ == names_.size()) {
      endGiven_ = true;
      return platform::keyPairFor('\r');
    }
    startName(names_[nextName_]);
    typing_ = true;
    typed_ = 0;
  }
  const std::string& answer = names_[nextName_].answer;
  if (typed_ < answer.size()) {
    return platform::keyPairFor(static_cast<std::uint8_t>(answer[typed_++]));
  }
  typing_ = false;
  ++nextName_;
  return platform::keyPairFor('\r');
}

bool NameTyper::errorScreenShown(const platform::CellGrid& grid) {
  const StatusReading status = readStatus_(grid);
  if (!status.errorCode) return false;
  if (!errorNoted_ && listed_ != nullptr)
    failures_.push_back({listed_->argument, *status.errorCode});
  errorNoted_ = true;
  return true;
}

void NameTyper::startName(const GivenName& name) {
  listed_ = &name;
  DriveMap& drives = disk_.drives();
  const auto& directory = name.directory ? name.directory : homeOfCurrentDrive_;
  drives.directories[drives.currentDrive - 1] = directory;
  fileBytes_ = 0;
  if (directory) {
    std::error_code error;
    const auto size = std::filesystem::file_size(*directory / name.answer, error);
    if (!error) fileBytes_ = size;
  }
}

}  // namespace tarvelin::host
