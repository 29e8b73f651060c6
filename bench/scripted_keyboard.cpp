#include "scripted_keyboard.h"

#include <stdexcept>

#include "platform/pc_keys.h"

namespace tarvelin::bench {

namespace {
constexpr std::uint8_t kEnter = 0x0D;
constexpr std::uint8_t kAnyKey = 'q';
}  // namespace

ScriptedKeyboard::ScriptedKeyboard(std::string_view fileName) {
  for (char c : fileName) keys_.push_back(platform::keyPairFor(static_cast<std::uint8_t>(c)));
  keys_.push_back(platform::keyPairFor(kEnter));
}

bool ScriptedKeyboard::keyAvailable() {
  if (phase_ == Phase::Listing && program_->driverStarts() <= 1 &&
      !program_->errorTrap().inHandler()) {
    ++polls_;
    return listening_ != nullptr && listening_->keyAvailable();
  }
  return keyAvailableOutsideListing();
}

bool ScriptedKeyboard::keyAvailableOutsideListing() {
  if (phase_ != Phase::Listing) return !keys_.empty();
  if (program_->driverStarts() > 1) {
    endListing();
    return true;
  }
  // The error screen waits for a key: the listing has failed, and the run says so.
  errorCode_ = program_->errorTrap().lastErrorCode();
  keys_.push_back(platform::keyPairFor(kAnyKey));
  endListing();
  return true;
}

void ScriptedKeyboard::endListing() {
  if (beforeWait_) beforeWait_();
  ended_ = Clock::now();
  phase_ = Phase::Answering;
  keys_.push_back(platform::keyPairFor(kEnter));
}

platform::KeyPair ScriptedKeyboard::readKey() {
  if (phase_ == Phase::Listing && listening_ != nullptr) return listening_->readKey();
  // The program reads only after a test found a key, so an empty queue is a script fault.
  if (keys_.empty()) throw std::logic_error("the benchmark's user has nothing more to type");
  const platform::KeyPair key = keys_.front();
  keys_.pop_front();
  if (phase_ == Phase::Typing && keys_.empty()) {
    phase_ = Phase::Listing;
    started_ = Clock::now();
  }
  return key;
}

double ScriptedKeyboard::listingSeconds() const {
  return std::chrono::duration<double>(ended_ - started_).count();
}

}  // namespace tarvelin::bench
