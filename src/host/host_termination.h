#pragma once

namespace tarvelin::host {

// A signal that ends the program in order arrived (SIGTERM, SIGHUP, SIGUSR1 and the others of
// endingSignals), or the terminal went away. Thrown from the next platform call,
// it is none of the run-time's own ways out, so it unwinds past the Driver level to the entry,
// which gives the terminal back and exits with 128 + `signal`.
struct HostTermination {
  int signal = 0;
};

}  // namespace tarvelin::host
