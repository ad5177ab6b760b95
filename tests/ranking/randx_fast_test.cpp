// randx() against reference::randx() on generated partitions: labels
// 1..ncl (counted in a table), arbitrary 32-bit labels (negative, the
// extremes, many distinct), labels just outside 1..20 and a single one
// outside among labels 1..20 (counted by hashing), nsub 0..500; the bits of
// rindex must agree (NaN with NaN).

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <random>

#include "ranking/randx.hpp"
#include "reference/routines.hpp"

namespace varscreen {
namespace {

bool same_result(double a, double b) {
  if (std::isnan(a) || std::isnan(b)) return std::isnan(a) && std::isnan(b);
  return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b);
}

TEST(RandxFast, SameBitsAsTheReference) {
  std::mt19937_64 rng(424242);
  auto uniform = [&rng](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  const std::int32_t extremes[] = {std::numeric_limits<std::int32_t>::min(),
                                   std::numeric_limits<std::int32_t>::max(), 0, -1, 1};
  auto fast = std::make_unique<Workspace>();
  auto straight = std::make_unique<Workspace>();
  int nan_results = 0;
  for (int trial = 0; trial < 5000; ++trial) {
    const int kind = trial % 6;
    const int nsub = trial % 10 == 0 ? uniform(0, 3) : uniform(0, kMaxWorkingObjects);
    const int ncl1 = uniform(1, 20);
    const int ncl2 = uniform(1, 20);
    for (int i = 1; i <= kMaxWorkingObjects; ++i) {
      std::int32_t a = uniform(1, ncl1);
      std::int32_t b = uniform(1, ncl2);
      if (kind == 1) {
        // Arbitrary values, the extremes among them.
        a = uniform(0, 3) == 0 ? extremes[uniform(0, 4)] : static_cast<std::int32_t>(rng());
        b = uniform(0, 3) == 0 ? extremes[uniform(0, 4)] : static_cast<std::int32_t>(rng());
      } else if (kind == 2) {
        // Few distinct values spread over the whole range, and part2 a
        // relabelling of part1 now and then.
        a = extremes[uniform(0, 4)] ^ (uniform(0, 1) << 20);
        b = uniform(0, 2) == 0 ? static_cast<std::int32_t>(0u - static_cast<std::uint32_t>(a))
                               : static_cast<std::int32_t>(uniform(-3, 3));
      } else if (kind == 3) {
        // Nearly every object alone, or all together.
        a = uniform(0, 1) == 0 ? i : 5;
        b = uniform(0, 9) == 0 ? 5 : -i;
      } else if (kind == 4) {
        // Labels 0..21: those just outside 1..20 among the ones inside.
        a = uniform(0, 21);
        b = uniform(0, 21);
      }
      fast->part1(i) = a;
      fast->part2(i) = b;
    }
    fast->nsub = nsub;
    if (kind == 5 && nsub > 0) {
      // Labels 1..20 but one object's label in one partition, the first,
      // the last or any, outside them.
      const int where = uniform(0, 2) == 0 ? 1 : uniform(0, 1) == 0 ? nsub : uniform(1, nsub);
      const std::int32_t outside = uniform(0, 1) == 0 ? extremes[uniform(0, 4)] : uniform(21, 23);
      (uniform(0, 1) == 0 ? fast->part1(where) : fast->part2(where)) = outside;
    }
    *straight = *fast;
    randx(*fast);
    reference::randx(*straight);
    ASSERT_PRED2(same_result, fast->rindex, straight->rindex) << "trial " << trial << " nsub " << nsub;
    if (std::isnan(fast->rindex)) ++nan_results;
  }
  EXPECT_GT(nan_results, 0);
}

}  // namespace
}  // namespace varscreen
