#pragma once

// The functions of libcups the CUPS printer targets call, taken from the library when such a
// target is opened. Each member has the name and the exact type of the library's function,
// so a call through the table reads as the call it stands for.

#include <cups/cups.h>

namespace tarvelin::host {

// The list names each function once; the member and the name looked up are both made from
// it, so they cannot differ.
#define TARVELIN_CUPS_FUNCTIONS(F) \
  F(cupsCancelJob2)                \
  F(cupsCreateJob)                 \
  F(cupsEncryption)                \
  F(cupsFinishDocument)            \
  F(cupsFreeDests)                 \
  F(cupsGetNamedDest)              \
  F(cupsGetOption)                 \
  F(cupsServer)                    \
  F(cupsStartDocument)             \
  F(cupsWriteRequestData)          \
  F(httpClose)                     \
  F(httpConnect2)                  \
  F(ippPort)

struct CupsLibrary {
#define TARVELIN_CUPS_MEMBER(name) decltype(&::name) name = nullptr;
  TARVELIN_CUPS_FUNCTIONS(TARVELIN_CUPS_MEMBER)
#undef TARVELIN_CUPS_MEMBER
};

}  // namespace tarvelin::host
