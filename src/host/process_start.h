#pragma once

// The process's own edges, set up by the entry before the program runs.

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

// SIGINT and the signals that end the program in order (endingSignals) are ignored from here
// on. The signal router takes them over while the program runs and gives back what it found,
// this, so that the last signals of a burst cannot end the process before its last line is
// written.
void ignoreEndingSignals();

}  // namespace tarvelin::host
