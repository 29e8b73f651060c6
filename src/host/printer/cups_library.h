#pragma once

// The functions of libcups the CUPS printer targets call, taken from the library when such a
// target is opened. Each member has the name and the exact type of the library's function,
// so a call through the table reads as the call it stands for.

#include <cups/cups.h>

namespace tarvelin::host {

// The list names each function once; the member and the name looked up are both made from
// it, so they cannot differ.
#define TARVELIN_CUPS_FUNCTIONS(F) \
  F(cupsAddOption)                 \
  F(cupsCancelJob2)                \
  F(cupsCreateJob)                 \
  F(cupsDoRequest)                 \
  F(cupsEncryption)                \
  F(cupsFinishDocument)            \
  F(cupsFreeDests)                 \
  F(cupsFreeOptions)               \
  F(cupsGetDefault2)               \
  F(cupsGetNamedDest)              \
  F(cupsLastErrorString)           \
  F(cupsServer)                    \
  F(cupsStartDocument)             \
  F(cupsUser)                      \
  F(cupsWriteRequestData)          \
  F(httpClose)                     \
  F(httpConnect2)                  \
  F(httpSetTimeout)                \
  F(ippAddString)                  \
  F(ippAddStrings)                 \
  F(ippDelete)                     \
  F(ippFindAttribute)              \
  F(ippGetBoolean)                 \
  F(ippGetCount)                   \
  F(ippGetInteger)                 \
  F(ippGetStatusCode)              \
  F(ippGetString)                  \
  F(ippNewRequest)                 \
  F(ippPort)

struct CupsLibrary {
#define TARVELIN_CUPS_MEMBER(name) decltype(&::name) name = nullptr;
  TARVELIN_CUPS_FUNCTIONS(TARVELIN_CUPS_MEMBER)
#undef TARVELIN_CUPS_MEMBER
};

}  // namespace tarvelin::host
