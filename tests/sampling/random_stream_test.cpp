#include "sampling/random_stream.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <memory>

namespace varscreen {
namespace {

// The bits of s / 2^35 rounded to a 32-bit real (nearest, ties to even),
// worked out with integers alone: keep the top 24 bits of s and round on
// the bits shifted out.
std::uint32_t float_bits_of_fraction(std::uint64_t s) {
  int length = 0;
  while ((s >> length) != 0) ++length;
  if (length <= 24) {
    // Exact; normalise the mantissa to 24 bits.
    const std::uint64_t m = s << (24 - length);
    return static_cast<std::uint32_t>(((length - 1 - 35 + 127) << 23) | (m - (1u << 23)));
  }
  const int shift = length - 24;
  std::uint64_t m = s >> shift;
  const std::uint64_t rest = s & ((std::uint64_t{1} << shift) - 1);
  const std::uint64_t half = std::uint64_t{1} << (shift - 1);
  if (rest > half || (rest == half && (m & 1) != 0)) ++m;
  if (m == (std::uint64_t{1} << 24)) {
    m >>= 1;
    ++length;
  }
  return static_cast<std::uint32_t>(((length - 1 - 35 + 127) << 23) | (m - (1u << 23)));
}

TEST(RandomStream, KnownValuesAsFloatBits) {
  // s(i) from the recurrence, and the bits of s(i) / 2^35 rounded to float
  // (worked out by integer rounding of the top 24 bits).
  struct Row {
    int i;
    std::uint64_t s;
    std::uint32_t bits;
  };
  const Row rows[] = {
      {1, 27275790270, 0x3F4B3871},  {2, 2771186087, 0x3DA52CF2},    {3, 15346219004, 0x3EE4AD2E},
      {4, 11845513677, 0x3EB0830C},  {5, 5981332202, 0x3E3241F1},    {6, 30024578275, 0x3F5FB357},
      {84, 28210343549, 0x3F522EF6}, {100, 24007555949, 0x3F32DEC7}, {1000, 9419454601, 0x3E8C5C5E},
  };
  auto stream = std::make_unique<Table1<float, kStreamLength>>();
  generate_stream(*stream);
  for (const Row& row : rows) {
    EXPECT_EQ(float_bits_of_fraction(row.s), row.bits) << "i = " << row.i;
    EXPECT_EQ(std::bit_cast<std::uint32_t>((*stream)(row.i)), row.bits) << "i = " << row.i;
  }
}

TEST(RandomStream, EveryValueIsTheRealRecurrenceRoundedToFloat) {
  // The three multiplications by 3125 in 64-bit reals, each reduced mod 2^35
  // (fmod is exact), against the integer recurrence of generate_stream; and
  // every value's bits against the integer rounding of s / 2^35.
  auto stream = std::make_unique<Table1<float, kStreamLength>>();
  generate_stream(*stream);
  const double m = 34359738368.0;
  double seed = 91419377.0;
  for (int i = 1; i <= kStreamLength; ++i) {
    seed = std::fmod(seed * 3125.0, m);
    seed = std::fmod(seed * 3125.0, m);
    seed = std::fmod(1.0 + seed * 3125.0, m);
    const auto s = static_cast<std::uint64_t>(seed);
    ASSERT_EQ(static_cast<double>(s), seed);
    ASSERT_EQ(std::bit_cast<std::uint32_t>((*stream)(i)), float_bits_of_fraction(s)) << "i = " << i;
  }
}

TEST(RandomStream, SameStreamEveryTime) {
  auto first = std::make_unique<Table1<float, kStreamLength>>();
  auto second = std::make_unique<Table1<float, kStreamLength>>();
  generate_stream(*first);
  second->fill(-1.0f);
  generate_stream(*second);
  EXPECT_EQ(first->data, second->data);
}

}  // namespace
}  // namespace varscreen
