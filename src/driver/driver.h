#pragma once

// The program's own sequence of steps: the start-up screen and the file-name prompt, the
// listing loop, and the error screen.

#include <array>
#include <cstdint>
#include <string_view>

#include "console/keyboard.h"
#include "console/line_entry.h"
#include "console/screen.h"
#include "devices/channel_reader.h"
#include "devices/device_table.h"
#include "devices/line_reader.h"
#include "devices/printer.h"
#include "platform/listing_events.h"
#include "runtime/errors.h"
#include "runtime/print_target.h"
#include "runtime/program_control.h"
#include "runtime/text_storage.h"

namespace tarvelin {

// Each entry is printed as one screen line, an empty one as a blank line. The count must follow
// the entries: a larger one adds blank lines at the end, a smaller one does not compile.
inline constexpr std::array<std::string_view, 15> kStartupLines{{
    "                 Tarvelin",
    "                     By Halvorin",
    "",
    "    This program will allow you to print an ASCII program listing out",
    "    in compressed (132 column) mode on an Epson printer.  That is all",
    "    it does, but has proved quite handy for me!  You may abort any",
    "    listing by typing  `X' during the listing.",
    "",
    "        If you find this program useful, don't bother sending",
    "        me any money.  Just use it and keep on telecomputing!",
    "",
    "    Compliments of the Kestrelmoor",
    "                 Users' Group, Port Alder  (555) 014-2273",
    "",
    "",
}};

inline constexpr std::string_view kFileNamePrompt =
    "  Enter filename of file to list (press ENTER to exit): ";

// Used both as the printer's width and as the longest line printed whole; 133 bytes is the first
// length that is split.
inline constexpr std::int16_t kListingWidth = 132;
// Below kListingWidth, so the first part never reaches the last column and PrinterOutput adds no
// line end of its own to the one asked for.
inline constexpr std::size_t kFirstPartLength = 130;
inline constexpr std::int16_t kStatusRow = 20;
inline constexpr std::int16_t kStatusColumn = 15;
inline constexpr ChannelNumber kListingChannel = 1;

inline constexpr std::string_view kPrinterDevice = "lpt1:";
inline constexpr std::string_view kProgressText = "Printing line #";
inline constexpr std::string_view kErrorWord = "Error ";
inline constexpr std::string_view kCorrectAndPressEnter = "  Please correct and press enter.";

struct DriverVariables {
  TextValue fileToList;
  TextValue currentLine;
  std::uint8_t blankPosition = 0;
  // Parts of currentLine, read where it stands.
  TextView lineNumberPrefix;
  std::uint8_t lineLength = 0;
  TextView firstPart;
  TextView restPart;
  TextValue pressedKey;
};

// The services the Driver's steps call.
struct DriverServices {
  TextScreen& screen;
  Printing& printing;
  Keyboard& keyboard;
  LineEntry& lineEntry;
  DeviceTable& devices;
  ChannelReader& channels;
  LineReader& lineReader;
  PrinterOutput& printer;
  TextStorage& storage;
  ErrorTrap& trap;
  ProgramControl& control;
  // Told what the steps do; and, when there is one, the source of answers given whole to the
  // prompt.
  platform::ListingEvents& events;
  platform::GivenAnswers* givenAnswers = nullptr;
};

class Driver {
 public:
  explicit Driver(DriverServices services) : s_(services) {}

  // None of these returns: each ends in a restart or the end of the program.
  [[noreturn]] void runDriver();
  // Opens the name in fileToList, so that must be filled first, as askFileName does in runDriver.
  [[noreturn]] void printListing();
  void finishListing();
  void showErrorScreen();

  void clearVariables() { vars_ = DriverVariables{}; }

 private:
  void showStartupScreen();
  void askFileName();
  void step(LineNumber line);

  DriverServices s_;
  DriverVariables vars_;
  // How the listing that finishListing ends came to its end, for the event after the form
  // feed.
  platform::ListingEnd listingEnd_ = platform::ListingEnd::Finished;
};

}  // namespace tarvelin
