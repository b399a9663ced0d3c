#pragma once
// A test of the library's exports as a caller reaches them: libkeyward.so
// loaded by path, each export found by name (a missing one fails the test).
#include <gtest/gtest.h>

#include <string>

#include "keyward/keyward.h"
#include "tests/support/loaded_library.h"

namespace kwtest {

class LibraryTest : public testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(library_.loaded()) << library_.error(); }
  template <typename F>
  F Find(const char* name) {
    auto f = library_.Find<F>(name);
    EXPECT_NE(f, nullptr) << name;
    return f;
  }

  kwtest::LoadedLibrary library_;
};

}  // namespace kwtest

// An export by its declared name and type.
#define KW(name) Find<decltype(&name)>(#name)
