// Assertions on `Result` values that show the error when there is one.
#pragma once

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "base/result.h"

namespace tova::test {

// The error's text, or the empty text for a success: EXPECT_THAT(error_of(r), HasSubstr("...")).
template <typename T, typename E>
std::string error_of(const Result<T, E>& result) {
  if (result) return "";
  if constexpr (std::is_same_v<E, Error>) {
    return result.error().with_causes();
  } else {
    return fmt::format("{}", result.error());
  }
}

}  // namespace tova::test

#define ASSERT_OK(...) ASSERT_EQ(::tova::test::error_of(__VA_ARGS__), "")
#define EXPECT_OK(...) EXPECT_EQ(::tova::test::error_of(__VA_ARGS__), "")
