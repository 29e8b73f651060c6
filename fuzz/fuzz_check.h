#pragma once

// The invariant check of the fuzz targets. A broken invariant traps, so libFuzzer reports it
// and keeps the input like any crash; the message says which invariant it was.

#include <cstdio>

namespace tarvelin::fuzz {

[[noreturn]] inline void invariantBroken(const char* condition, const char* file, int line) {
  std::fprintf(stderr, "%s:%d: invariant broken: %s\n", file, line, condition);
  __builtin_trap();
}

}  // namespace tarvelin::fuzz

#define FUZZ_CHECK(condition)                                                            \
  do {                                                                                   \
    if (!(condition)) ::tarvelin::fuzz::invariantBroken(#condition, __FILE__, __LINE__); \
  } while (false)
