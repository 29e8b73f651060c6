#pragma once

// The process's own edges, set up by the entry before the program runs.

#include "host/unique_fd.h"

namespace tarvelin::host {

// Which of descriptors 0, 1 and 2 the program was started without.
struct MissingStandardDescriptors {
  bool input = false;
  bool output = false;
  bool error = false;
};

// Descriptors 0, 1 and 2 that the program was started without are opened on /dev/null, so
// that a file the program opens later (the capture file, say) never becomes one of them. What
// was missing is returned: output asked for on a standard output that was closed is lost.
MissingStandardDescriptors openMissingStandardDescriptors();

// For standard input listed while the screen is drawn: a descriptor of standard input as the
// program was started with it, and the controlling terminal (/dev/tty) in its place, so that
// the keys and the screen's mode come from the terminal while the text comes from the pipe.
// Invalid, with nothing changed, when the process has no controlling terminal.
UniqueFd setStandardInputAside();

// A descriptor of standard input as it is, for a listing of it without a screen.
UniqueFd copyOfStandardInput();

// SIGINT and the signals that end the program in order (endingSignals) are ignored from here
// on. The signal router takes them over while the program runs and gives back what it found,
// this, so that the last signals of a burst cannot end the process before its last line is
// written.
void ignoreEndingSignals();

}  // namespace tarvelin::host
