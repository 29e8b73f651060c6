/*
 * Compile-time constants that give each error number a name and the ErrorCode type.
 */
#pragma once

// The run-time error codes that the files and devices raise.

#include "runtime/unwind.h"

namespace tarvelin::device_error {

inline constexpr ErrorCode kIllegalFunctionCall = 5;
inline constexpr ErrorCode kOutOfMemory = 7;
inline constexpr ErrorCode kDeviceTimeout = 24;
inline constexpr ErrorCode kDeviceFault = 25;
inline constexpr ErrorCode kOutOfPaper = 27;
// Opening a channel answers an unparsable name with this too, while setting a device width answers
// it with kBadFileName.
inline constexpr ErrorCode kBadFileNumber = 52;
inline constexpr ErrorCode kFileNotFound = 53;
inline constexpr ErrorCode kBadFileMode = 54;
inline constexpr ErrorCode kFileAlreadyOpen = 55;
// For a line read that finds no byte left; data ending mid-line still yields that line.
inline constexpr ErrorCode kInputPastEnd = 62;
inline constexpr ErrorCode kBadFileName = 64;
inline constexpr ErrorCode kDeviceUnavailable = 68;

}  // namespace tarvelin::device_error
