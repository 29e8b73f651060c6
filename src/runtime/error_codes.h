/*
 * Pairs error numbers with their texts. A raised error carries its number, and errorMessage
 * searches the table for it when a report is written. Nothing ties the two lists together at
 * compile time, so a new error needs both an enumerator and a table row; without the row it gets
 * the fallback text.
 */
#pragma once

// The run-time errors the program can raise, each with its message. Every part raises them by
// these names; the message table beside them is what the reports print.

#include <array>
#include <string_view>

#include "runtime/unwind.h"

namespace tarvelin::error {

// Unscoped over ErrorCode, so a name converts to its number without a cast. The numbers have gaps,
// such as 8 and 10, and 0 stays free because ErrorTrap holds 0 until it traps an error.
enum Code : ErrorCode {
  kSyntaxError = 2,
  kReturnWithoutGosub = 3,
  kOutOfData = 4,
  kIllegalFunctionCall = 5,
  kOverflow = 6,
  kOutOfMemory = 7,
  kSubscriptOutOfRange = 9,
  kDivisionByZero = 11,
  kTypeMismatch = 13,
  kOutOfStringSpace = 14,
  kStringFormulaTooComplex = 16,
  kNoResume = 19,
  kResumeWithoutError = 20,
  kDeviceTimeout = 24,
  kDeviceFault = 25,
  kOutOfPaper = 27,
  kFieldOverflow = 50,
  kInternalError = 51,
  kBadFileNumber = 52,
  kFileNotFound = 53,
  kBadFileMode = 54,
  kFileAlreadyOpen = 55,
  kDeviceIoError = 57,
  kFileAlreadyExists = 58,
  kDiskFull = 61,
  kInputPastEnd = 62,
  kBadRecordNumber = 63,
  kBadFileName = 64,
  kTooManyFiles = 67,
  kDeviceUnavailable = 68,
  kCommunicationBufferOverflow = 69,
  kDiskWriteProtect = 70,
  kDiskNotReady = 71,
  kDiskMediaError = 72,
};

struct Message {
  Code code;
  std::string_view text;
};

// The size must match the rows: a row too many fails to compile, but a size left too large adds
// entries with code 0 and empty text, and errorMessage(0) would then return an empty text instead
// of the fallback. Row order is free while each code appears once.
inline constexpr std::array<Message, 34> kMessages{{
    {kSyntaxError, "Syntax error"},
    {kReturnWithoutGosub, "RETURN without GOSUB"},
    {kOutOfData, "Out of DATA"},
    {kIllegalFunctionCall, "Illegal function call"},
    {kOverflow, "Overflow"},
    {kOutOfMemory, "Out of memory"},
    {kSubscriptOutOfRange, "Subscript out of range"},
    {kDivisionByZero, "Division by zero"},
    {kTypeMismatch, "Type mismatch"},
    {kOutOfStringSpace, "Out of string space"},
    {kStringFormulaTooComplex, "String formula too complex"},
    {kNoResume, "No RESUME"},
    {kResumeWithoutError, "RESUME without error"},
    {kDeviceTimeout, "Device Timeout"},
    {kDeviceFault, "Device Fault"},
    {kOutOfPaper, "Out of Paper"},
    {kFieldOverflow, "FIELD overflow"},
    {kInternalError, "Internal error"},
    {kBadFileNumber, "Bad file number"},
    {kFileNotFound, "File not found"},
    {kBadFileMode, "Bad file mode"},
    {kFileAlreadyOpen, "File already open"},
    {kDeviceIoError, "Device I/O Error"},
    {kFileAlreadyExists, "File already exists"},
    {kDiskFull, "Disk full"},
    {kInputPastEnd, "Input past end"},
    {kBadRecordNumber, "Bad record number"},
    {kBadFileName, "Bad file name"},
    {kTooManyFiles, "Too many files"},
    {kDeviceUnavailable, "Device Unavailable"},
    {kCommunicationBufferOverflow, "Communication buffer overflow"},
    {kDiskWriteProtect, "Disk Write Protect"},
    {kDiskNotReady, "Disk not Ready"},
    {kDiskMediaError, "Disk Media Error"},
}};

// Code 0 gets this too, as no row carries it.
inline constexpr std::string_view kUnprintable = "Unprintable error";

}  // namespace tarvelin::error
