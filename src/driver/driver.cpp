/*
 * Runs one listing from the file-name prompt to the closing form feed, as numbered steps that each
 * pass through step(). The error trap is armed first, so later failures have a screen to go to.
 * Screen and printer share one printing service, so a begin call on the wanted device comes before
 * the text meant for it. The texts a step leaves in vars_ are what later steps work from. Control
 * leaves the listing loop through finishListing, which ends in a restart.
 */
#include "driver/driver.h"

#include <algorithm>
#include <optional>

#include "platform/control_codes.h"

namespace tarvelin {

namespace {

namespace control = platform::control;

// The index of the first blank of `bytes`, or their size when there is none. The line number
// before it is short, so the search ends after a few bytes.
std::size_t firstBlank(Bytes bytes) {
  // With no blank, std::find gives end(), so the difference is the size: "120 PRINT" gives 3,
  // "120" also gives 3.
  return static_cast<std::size_t>(std::find(bytes.begin(), bytes.end(), control::kBlank) -
                                  bytes.begin());
}

}  // namespace

void Driver::step(LineNumber line) {
  // Each step is where a fault the text storage found while releasing texts surfaces, and
  // the line a report names.
  s_.storage.reportPendingFault();
  // Entered only after the pending fault is reported, so a fault left by step 140 surfaces before
  // the trap is given 150.
  s_.trap.enterStep(line);
}

void Driver::runDriver() {
  step(10);
  // The handler holds this Driver by pointer, so the Driver must outlive the armed trap.
  s_.trap.armErrorTrap([this] { showErrorScreen(); });
  step(20);
  s_.screen.clearScreen();
  step(30);
  showStartupScreen();
  step(40);
  askFileName();
  step(50);
  if (vars_.fileToList.empty()) s_.control.endProgram(ExitKind::Normal);
  printListing();
}

void Driver::showStartupScreen() {
  for (std::string_view line : kStartupLines) {
    s_.screen.beginScreenPrint();
    s_.printing.printText(bytesOf(line), ItemEnd::LineEnd);
  }
}

void Driver::askFileName() {
  s_.events.promptWaits();
  const std::optional<Bytes> given =
      s_.givenAnswers != nullptr ? s_.givenAnswers->takeGivenAnswer() : std::nullopt;
  if (given) {
    s_.lineEntry.answerPrompt(kFileNamePrompt, kNoQuestionMark, *given);
  } else {
    s_.lineEntry.promptForLine(kFileNamePrompt, kNoQuestionMark);
    // A typed line is split into its one item before takeTextItem fetches it; a given answer is
    // already whole.
    s_.lineEntry.splitAnswer(1);
  }
  s_.lineEntry.takeTextItem(vars_.fileToList);
}

void Driver::printListing() {
  s_.events.listingBegan(vars_.fileToList.bytes());
  step(100);
  s_.devices.setDeviceWidth(kPrinterDevice, kListingWidth);
  step(110);
  s_.printer.beginPrinterPrint();
  // Shift-in selects condensed print; Stay keeps it from ending a line on the paper.
  s_.printing.printText(s_.printer.makeCharText(control::kShiftIn), ItemEnd::Stay);
  step(120);
  s_.channels.openChannel(vars_.fileToList, kListingChannel, ChannelMode::Input);

  for (;;) {
    step(130);
    // Tested before each read, so an empty file prints no lines. The loop relies on finishListing
    // not coming back.
    if (s_.channels.isEndOfFile(kListingChannel) != 0) {
      listingEnd_ = platform::ListingEnd::Finished;
      finishListing();
    }
    step(140);
    s_.lineReader.selectInputChannel(kListingChannel);
    vars_.currentLine = s_.lineReader.readLine();
    step(150);
    const Bytes line = vars_.currentLine.bytes();
    const std::size_t blank = firstBlank(line);
    // Counted from 1, with 0 for no blank: in "120 PRINT" the index 3 becomes 4, so the prefix is
    // "120 " with its blank. Without a blank the prefix is empty.
    vars_.blankPosition = blank == line.size() ? 0 : static_cast<std::uint8_t>(blank + 1);
    step(160);
    vars_.lineNumberPrefix = TextView(vars_.currentLine, 0, vars_.blankPosition);
    step(170);
    s_.screen.locateCursor(kStatusRow, kStatusColumn);
    s_.screen.beginScreenPrint();
    s_.printing.printText(bytesOf(kProgressText), ItemEnd::Stay);
    const Bytes lineNumber = vars_.lineNumberPrefix.bytes();
    s_.printing.printText(lineNumber, ItemEnd::LineEnd);
    s_.events.lineShown(lineNumber);
    step(180);
    vars_.lineLength = static_cast<std::uint8_t>(vars_.currentLine.size());
    step(190);
    // 132 characters print whole; 133 are split into 130 and 3.
    if (vars_.lineLength > kListingWidth) {
      vars_.firstPart = TextView(vars_.currentLine, 0, kFirstPartLength);
      vars_.restPart = TextView(vars_.currentLine, kFirstPartLength, kMaxTextLength);
      s_.printer.beginPrinterPrint();
      s_.printing.printText(vars_.firstPart.bytes(), ItemEnd::LineEnd);
      s_.printer.beginPrinterPrint();
      s_.printing.printText(vars_.restPart.bytes(), ItemEnd::LineEnd);
    } else {
      s_.printer.beginPrinterPrint();
      s_.printing.printText(vars_.currentLine, ItemEnd::LineEnd);
    }
    step(200);
    // Polled once per listed line, without waiting, so a stop takes effect after the current line
    // is printed.
    vars_.pressedKey = s_.keyboard.pollKey();
    if (vars_.pressedKey.equals("x") || vars_.pressedKey.equals("X")) {
      listingEnd_ = platform::ListingEnd::Stopped;
      finishListing();
    }
  }
}

void Driver::finishListing() {
  step(300);
  s_.channels.closeAllChannels();
  step(310);
  s_.printer.beginPrinterPrint();
  s_.printing.printText(s_.printer.makeCharText(control::kFormFeed), ItemEnd::Stay);
  // Reads listingEnd_, which the caller must set before calling.
  s_.events.listingEnded(listingEnd_);
  step(320);
  s_.control.restartProgram();
}

void Driver::showErrorScreen() {
  step(370);
  s_.screen.locateCursor(kStatusRow, kStatusColumn);
  s_.screen.beginScreenPrint();
  s_.printing.printText(bytesOf(kErrorWord), ItemEnd::Stay);
  s_.printing.printNumber(s_.trap.lastErrorCode(), ItemEnd::Stay);
  s_.printing.printText(bytesOf(kCorrectAndPressEnter), ItemEnd::LineEnd);
  s_.events.errorScreenShown(static_cast<std::uint8_t>(s_.trap.lastErrorCode()));
  step(380);
  // An empty result means no key yet, so this polls until one arrives.
  do {
    vars_.pressedKey = s_.keyboard.pollKey();
  } while (vars_.pressedKey.empty());
  step(390);
  s_.control.restartProgram();
}

}  // namespace tarvelin
