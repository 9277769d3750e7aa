#include "base/unique_handle.h"

#include <gtest/gtest.h>

#include <map>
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
using Handle = base::UniqueHandle<FakeTraits>;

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

// A policy whose none is -1, as INVALID_HANDLE_VALUE is for files and snapshots: 0 is then a
// handle like any other.
std::map<int, int> releasedTimes;

struct MinusOneIsNoneTraits {
  using Type = int;
  static Type Invalid() { return -1; }
  static void Release(Type h) { ++releasedTimes[h]; }
};
using FileLike = base::UniqueHandle<MinusOneIsNoneTraits>;

TEST(UniqueHandlePolicy, NoneIsWhatThePolicySaysAndNothingElse) {
  releasedTimes.clear();
  {
    FileLike failed(-1);  // what a failed CreateFile or snapshot hands back
    EXPECT_FALSE(failed);
    FileLike zero(0);
    EXPECT_TRUE(zero);
    FileLike empty;
    EXPECT_EQ(empty.Get(), -1);
  }
  EXPECT_EQ(releasedTimes, (std::map<int, int>{{0, 1}}));
}

TEST(UniqueHandlePolicy, EveryHandleIsReleasedExactlyOnceWhateverPathItTakes) {
  releasedTimes.clear();
  {
    FileLike a(10);
    FileLike b(std::move(a));  // moved: a owns nothing now
    FileLike c(11);
    c = std::move(b);          // 11 released, c owns 10
    c.Reset(12);               // 10 released
    FileLike d(13);
    *d.Put() = 14;             // 13 released first
    FileLike e(15);
    const int kept = e.Release();
    EXPECT_EQ(kept, 15);
    d = std::move(d);
    FileLike f;
    f = std::move(a);          // an empty one moved onto an empty one: nothing to release
  }
  // 15 was given up; everything else went exactly once, the moved-from ones never.
  EXPECT_EQ(releasedTimes, (std::map<int, int>{{10, 1}, {11, 1}, {12, 1}, {13, 1}, {14, 1}}));
}

// A handle of two parts, as a window's device context is with the window it is released to:
// none is by the second part alone, it moves whole and goes back once, to its own window.
struct WindowAndDC {
  int window;
  int dc;
  bool operator!=(const WindowAndDC& other) const { return dc != other.dc; }
};
std::vector<std::pair<int, int>> releasedTo;

struct WindowDCLikeTraits {
  using Type = WindowAndDC;
  static Type Invalid() { return {0, 0}; }
  static void Release(Type h) { releasedTo.emplace_back(h.window, h.dc); }
};
using WindowDCLike = base::UniqueHandle<WindowDCLikeTraits>;

TEST(UniqueHandlePolicy, AHandleWithItsWindowMovesWholeAndGoesBackOnceToThatWindow) {
  releasedTo.clear();
  {
    WindowDCLike a(WindowAndDC{1, 10});
    WindowDCLike b(std::move(a));
    EXPECT_FALSE(a);
    EXPECT_EQ(b.Get().window, 1);
    EXPECT_EQ(b.Get().dc, 10);
    WindowDCLike c(WindowAndDC{2, 20});
    c = std::move(b);  // 20 goes back to window 2; c owns window 1's 10
    EXPECT_EQ(releasedTo, (std::vector<std::pair<int, int>>{{2, 20}}));
    const WindowDCLike refused(WindowAndDC{3, 0});  // the system gave no DC for window 3
    EXPECT_FALSE(refused);
  }
  EXPECT_EQ(releasedTo, (std::vector<std::pair<int, int>>{{2, 20}, {1, 10}}));
}

}  // namespace
