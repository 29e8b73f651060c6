#pragma once

// A reporter of internal errors that turns each report into an exception, so a test sees
// which report the text storage made and the storage is not used after it.

#include "runtime/internal_error.h"

namespace tarvelin::test {

struct ThrowingReporter final : InternalErrorReporter {
  struct Reported {
    InternalError kind;
  };
  [[noreturn]] void reportInternalError(InternalError kind) override { throw Reported{kind}; }
};

}  // namespace tarvelin::test
