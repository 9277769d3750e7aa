// The runtime shim's 64-bit divisions (runtime/division_win.cpp), as 32-bit code calls them: the
// quotient alone, the remainder alone and both at once, across the signs, above 32 bits and at
// the ends of the range. The operands are read through volatile so that the compiler divides at
// run time.

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

namespace {

struct Unsigned {
  std::uint64_t n, d, quotient, remainder;
};

struct Signed {
  std::int64_t n, d, quotient, remainder;
};

const Unsigned kUnsigned[] = {
    {0, 1, 0, 0},
    {5, 7, 0, 5},
    {4294967296u, 86400, 49710, 23296},
    {133485408000000000u, 10000000, 13348540800u, 0},  // a FILETIME in seconds
    {0x123456789ABCDEF0u, 0x100000000u, 0x12345678u, 0x9ABCDEF0u},
    {0xFFFFFFFFFFFFFFFFu, 1, 0xFFFFFFFFFFFFFFFFu, 0},
    {0xFFFFFFFFFFFFFFFFu, 10, 1844674407370955161u, 5},
    {0xFFFFFFFFFFFFFFFFu, 0xFFFFFFFFu, 0x100000001u, 0},
    {0x8000000000000000u, 0x7FFFFFFFFFFFFFFFu, 1, 1},
};

const std::int64_t kMin = std::numeric_limits<std::int64_t>::min();
const std::int64_t kMax = std::numeric_limits<std::int64_t>::max();

const Signed kSigned[] = {
    {7, 2, 3, 1},
    {-7, 2, -3, -1},
    {7, -2, -3, 1},
    {-7, -2, 3, -1},
    {-1, 86400, 0, -1},
    {-86401, 86400, -1, -1},
    {86401, -86400, -1, 1},
    {-86401, -86400, 1, -1},
    {-4102444800, 86400, -47482, 0},
    {-9223372036854775807, 10, -922337203685477580, -7},
    {kMin, 1, kMin, 0},
    {kMin, kMax, -1, -1},
    {kMax, kMin, 0, kMax},
};

TEST(RuntimeDivision, UnsignedQuotientsAndRemainders) {
  for (const Unsigned& c : kUnsigned) {
    volatile std::uint64_t n = c.n;
    volatile std::uint64_t d = c.d;
    EXPECT_EQ(n / d, c.quotient) << c.n << " / " << c.d;
    EXPECT_EQ(n % d, c.remainder) << c.n << " % " << c.d;
    const std::uint64_t both_n = n;
    const std::uint64_t both_d = d;
    const std::uint64_t q = both_n / both_d;
    const std::uint64_t r = both_n % both_d;
    EXPECT_EQ(q, c.quotient) << c.n << " / " << c.d << " with the remainder";
    EXPECT_EQ(r, c.remainder) << c.n << " % " << c.d << " with the quotient";
  }
}

TEST(RuntimeDivision, SignedQuotientsTruncateAndRemaindersTakeTheDividendsSign) {
  for (const Signed& c : kSigned) {
    volatile std::int64_t n = c.n;
    volatile std::int64_t d = c.d;
    EXPECT_EQ(n / d, c.quotient) << c.n << " / " << c.d;
    EXPECT_EQ(n % d, c.remainder) << c.n << " % " << c.d;
    const std::int64_t both_n = n;
    const std::int64_t both_d = d;
    const std::int64_t q = both_n / both_d;
    const std::int64_t r = both_n % both_d;
    EXPECT_EQ(q, c.quotient) << c.n << " / " << c.d << " with the remainder";
    EXPECT_EQ(r, c.remainder) << c.n << " % " << c.d << " with the quotient";
  }
}

}  // namespace
