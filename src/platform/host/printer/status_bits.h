#pragma once

// The printer status bytes a host printer hands back, and which of them refuse a byte.

#include <cstdint>

#include "platform/platform.h"

namespace tarvelin::host {

namespace status = platform::printer_status;

inline constexpr std::uint8_t kReadyStatus = status::kReady;
inline constexpr std::uint8_t kTimeOutStatus = status::kTimeOut;
inline constexpr std::uint8_t kFaultStatus = status::kIoError;
inline constexpr std::uint8_t kPaperOutStatus = status::kOutOfPaper | status::kIoError;

// Only an I/O error or a time-out refuses a byte; out of paper alone does not.
inline constexpr bool refuses(std::uint8_t statusByte) {
  return (statusByte & (status::kIoError | status::kTimeOut)) != 0;
}

}  // namespace tarvelin::host
