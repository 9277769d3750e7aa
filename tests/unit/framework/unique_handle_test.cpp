#include "framework/unique_handle.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace {

// Handles are small numbers, 0 is none; every release is recorded.
std::vector<int> released;

struct FakeTraits {
  using Type = int;
  static Type Invalid() { return 0; }
  static void Release(Type h) { released.push_back(h); }
};
using Handle = fw::UniqueHandle<FakeTraits>;

class UniqueHandleTest : public ::testing::Test {
 protected:
  void SetUp() override { released.clear(); }
};

TEST_F(UniqueHandleTest, ReleasesItsHandleOnceWhenItGoes) {
  { Handle h(7); }
  { Handle none; }
  EXPECT_EQ(released, std::vector<int>{7});
}

TEST_F(UniqueHandleTest, MovingHandsOverOwnershipWithoutARelease) {
  Handle a(1);
  Handle b(std::move(a));
  EXPECT_FALSE(a);
  EXPECT_EQ(b.Get(), 1);
  Handle c(2);
  c = std::move(b);  // 2 goes, 1 moves on
  EXPECT_EQ(released, std::vector<int>{2});
  c = std::move(c);  // a handle moved onto itself is kept
  EXPECT_EQ(c.Get(), 1);
  EXPECT_EQ(released, std::vector<int>{2});
}

TEST_F(UniqueHandleTest, ResetReleaseAndPut) {
  Handle h(3);
  h.Reset(4);
  EXPECT_EQ(released, std::vector<int>{3});
  EXPECT_EQ(h.Release(), 4);  // given up: never released by h
  EXPECT_FALSE(h);
  *h.Put() = 5;  // as a creating function hands a handle back
  h.Reset();
  EXPECT_EQ(released, (std::vector<int>{3, 5}));
}

}  // namespace
