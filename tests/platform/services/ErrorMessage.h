#pragma once
// The message of the error a call must throw; a test failure when it throws none.
#include <functional>
#include <string>

#include <gtest/gtest.h>

namespace gloam::testing {

template <class Error>
std::string MessageOf(const std::function<void()>& fn) {
  try {
    fn();
  } catch (const Error& e) {
    return e.what();
  }
  ADD_FAILURE() << "no " << ::testing::internal::GetTypeName<Error>();
  return {};
}

}  // namespace gloam::testing
