#pragma once

// What the program's own steps tell the one who runs it: a run from a script learns from
// these what was listed, how far, and how each listing ended, and gives its names whole at
// the prompt. Nothing here is read back from the screen, so nothing a listed file draws can
// pass for one of them.

#include <cstdint>
#include <optional>

#include "platform/bytes.h"

namespace tarvelin::platform {

enum class ListingEnd : std::uint8_t {
  Finished,  // the end of the file
  Stopped,   // the abort key
};

// Each is told at the step that draws it, after the drawing. The views are valid only during
// the call.
class ListingEvents {
 public:
  virtual ~ListingEvents() = default;
  // A non-empty name was taken at the prompt and its listing begins: `name` as given.
  virtual void listingBegan(Bytes name) = 0;
  // The progress line of one line is shown: `lineNumber` is the line's number and the blank
  // after it, as the line holds them (empty for a line without a blank).
  virtual void lineShown(Bytes lineNumber) = 0;
  // The form feed after the listing has gone out.
  virtual void listingEnded(ListingEnd end) = 0;
  // The error screen shows `code` and waits for a key.
  virtual void errorScreenShown(std::uint8_t code) = 0;
  // The start-up screen is shown and the prompt is about to ask for a name.
  virtual void promptWaits() = 0;
};

// The interactive program's: the user at the screen sees everything already.
class NoListingEvents final : public ListingEvents {
 public:
  void listingBegan(Bytes) override {}
  void lineShown(Bytes) override {}
  void listingEnded(ListingEnd) override {}
  void errorScreenShown(std::uint8_t) override {}
  void promptWaits() override {}
};

// Answers given to the prompt whole, instead of typed: each one is shown after the prompt as
// a typed answer would be and taken as the name as it is, with no byte of it acting as an
// editing key and no item rules applied.
class GivenAnswers {
 public:
  virtual ~GivenAnswers() = default;
  // The next answer; nullopt when the prompt is to be answered from the keyboard. The view
  // stays valid until the next call.
  virtual std::optional<Bytes> takeGivenAnswer() = 0;
};

}  // namespace tarvelin::platform
