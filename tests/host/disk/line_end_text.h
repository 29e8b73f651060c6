#pragma once

// Text with Unix line ends as it must read once each LF is given as CR LF, made a byte at a
// time so that it does not share the translation under test.

#include <string>
#include <string_view>

namespace tarvelin::test_text {

inline std::string withCrBeforeEachLf(std::string_view bytes) {
  std::string result;
  for (const char c : bytes) {
    if (c == '\n') result.push_back('\r');
    result.push_back(c);
  }
  return result;
}

}  // namespace tarvelin::test_text
