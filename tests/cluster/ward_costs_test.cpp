// The least-of kernels at every width this processor runs, against a plain
// scan: the first position whose value is strictly least, NaN never
// counting, nothing when every value is NaN.

#include "cluster/kernels/ward_costs.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace varscreen::ward_detail {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// Both ends of the range count. A later equal value fails the strict comparison, so for 5, 2, 7, 2
// the result is position 1. If nothing is found, the default-built result comes back with its
// position still kNoPosition.
Least plain_scan(const std::vector<double>& v, int lo, int hi) {
  Least least;
  for (int q = lo; q <= hi; ++q) {
    // A NaN taken as the first least would stay to the end, since no value compares less than NaN.
    if (std::isnan(v[static_cast<std::size_t>(q)])) continue;
    // The position test lets the first number in even when it is +inf: comparing against a +inf
    // start value would leave a range of only +inf without a result.
    if (least.position == kNoPosition || v[static_cast<std::size_t>(q)] < least.value)
      least = {q, v[static_cast<std::size_t>(q)]};
  }
  return least;
}

// The value is compared only when a position is expected. Comparing bits tells -0.0 from 0.0, so a
// kernel that returns the wrong zero of a tie fails.
void expect_same(const Least& got, const Least& want, const std::string& what) {
  EXPECT_EQ(got.position, want.position) << what;
  if (want.position != kNoPosition) {
    EXPECT_EQ(std::bit_cast<std::uint64_t>(got.value), std::bit_cast<std::uint64_t>(want.value)) << what;
  }
}

TEST(WardCosts, LeastOfAndLeastOfBlockAgreeWithAPlainScan) {
  struct Case {
    const char* name;
    std::vector<double> values;
  };
  const std::vector<Case> cases{
      {"one value", {3.0}},
      {"every value NaN", std::vector<double>(32, kNaN)},
      {"+inf after NaNs", {kNaN, kNaN, kNaN, kInf, kNaN, kInf}},
      {"only +inf", std::vector<double>(9, kInf)},
      {"ties: the first wins", {5.0, 2.0, 7.0, 2.0, 2.0, 9.0, 2.0, 1.0, 1.0}},
      {"zeros of both signs", {1.0, -0.0, 0.0, -0.0, 4.0}},
      {"least in the last lane of a full block",
       {9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, -1}},
      {"negative values and NaN", {kNaN, -3.0, kNaN, -7.5, -7.5, kNaN, 0.25}},
  };
  std::mt19937_64 engine(1216);
  std::vector<Case> all = cases;
  for (int round = 0; round < 300; ++round) {
    // Lengths run from 1 to 32.
    Case c{"generated", std::vector<double>(1 + engine() % 32)};
    for (double& x : c.values) {
      const auto pick = engine() % 8;
      // Finite values are only -1, 0, 1 or 2, so ties for the least are frequent and the choice of
      // the first is exercised.
      x = pick == 0 ? kNaN : pick == 1 ? kInf : static_cast<double>(engine() % 4) - 1.0;
    }
    all.push_back(c);
  }
  for (const Width width : {Width::k2, Width::k4, Width::k8}) {
    if (!runs(width)) continue;
    const CostKernels& kernels = cost_kernels(width);
    for (const Case& c : all) {
      const int n = static_cast<int>(c.values.size());
      // Every sub-range that starts at 0 or 3, so that lanes start off the
      // vector boundaries too.
      for (const int lo : {0, 3}) {
        // With lo at 3, arrays of three values or fewer give no range at all.
        for (int hi = lo; hi < n; ++hi) {
          const std::string what = std::string(c.name) + ", width " +
                                   std::to_string(static_cast<int>(width)) + ", " + std::to_string(lo) +
                                   ".." + std::to_string(hi);
          const Least want = plain_scan(c.values, lo, hi);
          expect_same(kernels.least_of(c.values.data(), lo, hi), want, "least_of: " + what);
          // hi is inclusive, so this admits ranges of up to kBlockSize values; longer ones go to
          // least_of alone.
          if (hi - lo < kBlockSize) {
            expect_same(kernels.least_of_block(c.values.data(), lo, hi), want, "least_of_block: " + what);
          }
        }
      }
    }
  }
}

}  // namespace
}  // namespace varscreen::ward_detail
