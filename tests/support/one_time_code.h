#pragma once
// One-time codes in tests: the code of a secret at a moment, and a check of
// what shows now that allows for the clock passing a second meanwhile.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QString>
#include <ctime>
#include <string>

#include "core/totp/one_time_code.h"

namespace kwtest {

inline QString OneTimeCodeAt(const std::string& secret, std::time_t at) {
  return QString::fromStdString(keyward::ComputeOtpCode(keyward::ParseOtpSecret(secret), at).code);
}

// read() is what shows now; expected(t) what should show at t. The code of
// either second around the read matches.
template <typename Read, typename Expected>
void ExpectOfNow(Read read, Expected expected) {
  const std::time_t before = std::time(nullptr);
  const auto shown = read();
  const std::time_t after = std::time(nullptr);
  EXPECT_THAT(shown, testing::AnyOf(expected(before), expected(after)));
}

}  // namespace kwtest
