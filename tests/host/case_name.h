#pragma once

#include <gtest/gtest.h>

#include <string>

namespace tarvelin::host::testing {

// Names the instances of a table of cases after the cases' `name`.
struct CaseName {
  template <typename Case>
  std::string operator()(const ::testing::TestParamInfo<Case>& test) const {
    return test.param.name;
  }
};

}  // namespace tarvelin::host::testing
