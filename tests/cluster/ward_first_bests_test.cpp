// The set-up's first bests from the nearest values against every row
// searched whole by the kernels (themselves checked against the straight
// scan), bit for bit, on columns where the bound is tight, loose or
// useless, and its refusal of values it cannot bound.

#include "cluster/one_column/ward_first_bests.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace varscreen::ward_detail {
namespace {

// One object per value, each a cluster of its own, held as parallel arrays under a single index.
// The value 3.0 gives t 3, ssq 9, ess 0 and count 1. Positions in the arrays count from 0 and slot
// numbers from 1, so position 4 holds slot 5.
struct Column {
  std::vector<double> t, ssq, ess, count;
  std::vector<int> slot;

  explicit Column(const std::vector<double>& values) {
    for (const double x : values) {
      t.push_back(x);
      ssq.push_back(0.0 + x * x);
      ess.push_back(0.0);
      count.push_back(1.0);
      slot.push_back(static_cast<int>(slot.size()) + 1);
    }
  }
  // The pointers lead into this Column's own vectors, so the result is good only while the Column
  // lives and its vectors do not grow.
  CostInputs inputs() const { return {t.data(), ssq.data(), ess.data(), count.data()}; }
};

// Entry p belongs to row p: its least cost, and the slot number of the partner that gives it.
struct Bests {
  std::vector<double> cost;
  std::vector<std::int32_t> partner;
};

// Every row searched whole with the kernels of `width`.
Bests whole_rows(const Column& c, const CostKernels& kernels) {
  const int n = static_cast<int>(c.t.size());
  Bests b{std::vector<double>(c.t.size()), std::vector<std::int32_t>(c.t.size())};
  for (int p = 0; p < n; ++p) {
    // A row looks only at later positions, so each pair is costed once: with n = 3, row 0 searches
    // 1..2 and row 1 searches 2..2. The last row has nothing after it, and the kernel is not
    // called with an empty range.
    const Least least = p + 1 < n ? kernels.least_in_row(c.inputs(), p, p + 1, n - 1, true) : Least{};
    // A row without a partner is stored as NaN with partner 0, which cannot be mistaken for a slot
    // since slots start at 1.
    b.cost[static_cast<std::size_t>(p)] =
        least.position == kNoPosition ? std::numeric_limits<double>::quiet_NaN() : least.value;
    b.partner[static_cast<std::size_t>(p)] =
        least.position == kNoPosition ? 0 : c.slot[static_cast<std::size_t>(least.position)];
  }
  return b;
}

// Sorts the values first, then derives the bests from that order. On a refusal it returns before b
// is handed on, so b keeps its fill of -1.
bool from_nearest(const Column& c, const CostKernels& kernels, Bests& b) {
  const std::size_t n = c.t.size();
  std::vector<int> by_value(n), sorting(n), lower(n), higher(n);
  std::vector<std::uint64_t> keys0(n), keys1(n);
  std::vector<double> next_larger(n);
  b = {std::vector<double>(n, -1.0), std::vector<std::int32_t>(n, -1)};
  // The same scratch serves both calls below, so its buffers must stay alive and unmoved until
  // singleton_bests returns.
  const FirstBestScratch scratch{by_value.data(), sorting.data(), {keys0.data(), keys1.data()},
                                 lower.data(),    higher.data(),  next_larger.data()};
  const ValueOrder order = order_by_value(c.t.data(), static_cast<int>(n), scratch);
  if (order.by_value == nullptr) return false;
  singleton_bests(c.inputs(), c.slot.data(), static_cast<int>(n), order, kernels, scratch, b.cost.data(),
                  b.partner.data());
  return true;
}

TEST(WardFirstBests, SameBestsAsEveryRowSearchedWhole) {
  // The kinds share this engine, so adding or reordering kinds changes the values drawn after
  // them.
  std::mt19937_64 engine(1216);
  std::normal_distribution<double> normal(0.0, 1.0);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  struct Kind {
    const char* name;
    std::function<double(int)> value;
  };
  // Around 1e15 the squares are near 1e30, where neighbouring doubles lie about 1.4e14 apart, so a
  // cost between values 1 apart is all rounding. The multiplier 7919 is no multiple of 503, so the
  // shuffled values stay distinct up to n = 500.
  const std::vector<Kind> kinds{
      {"normal", [&](int) { return 10.0 * normal(engine); }},
      {"Likert", [&](int) { return static_cast<double>(1 + engine() % 5); }},
      {"evenly spaced, shuffled", [&](int i) { return 0.1 * static_cast<double>((i * 7919) % 503); }},
      {"ascending", [&](int i) { return static_cast<double>(i) * 0.25; }},
      {"descending", [&](int i) { return -static_cast<double>(i) * 0.25; }},
      {"duplicates", [&](int) { return std::round(3.0 * normal(engine)) / 4.0; }},
      {"offset 1e4, tiny spread", [&](int) { return 1.0e4 + 1.0e-9 * normal(engine); }},
      {"offset 1e8", [&](int) { return 1.0e8 + normal(engine); }},
      {"offset 1e15, spread 1", [&](int) { return 1.0e15 + std::round(normal(engine)); }},
      {"zeros of both signs and tiny values",
       [&](int) {
         // The squares of the two tiny kinds underflow to zero, so values that differ still share
         // the same ssq.
         const auto pick = engine() % 4;
         return pick == 0 ? 0.0 : pick == 1 ? -0.0 : pick == 2 ? 1.0e-300 * normal(engine) : 4.0e-320;
       }},
      {"near the largest bounded size", [&](int) { return 0x1p479 * unit(engine); }},
      {"mixed magnitudes",
       [&](int) { return std::ldexp(normal(engine), static_cast<int>(engine() % 80) - 40); }},
  };
  for (const Width width : {Width::k2, Width::k4, Width::k8}) {
    if (!runs(width)) continue;
    const CostKernels& kernels = cost_kernels(width);
    for (const Kind& kind : kinds) {
      for (const int n : {2, 3, 17, 64, 200, 500}) {
        std::vector<double> values;
        for (int i = 0; i < n; ++i) values.push_back(kind.value(i));
        const Column column(values);
        Bests fast;
        ASSERT_TRUE(from_nearest(column, kernels, fast)) << kind.name;
        const Bests whole = whole_rows(column, kernels);
        for (std::size_t p = 0; p < values.size(); ++p) {
          const std::string what = std::string(kind.name) + ", n " + std::to_string(n) + ", width " +
                                   std::to_string(static_cast<int>(width)) + ", row " + std::to_string(p);
          ASSERT_EQ(fast.partner[p], whole.partner[p]) << what;
          // Compared as bits because the last row's cost is NaN, which never equals itself, and
          // because 0.0 == -0.0 would hide a difference in sign.
          ASSERT_EQ(std::bit_cast<std::uint64_t>(fast.cost[p]), std::bit_cast<std::uint64_t>(whole.cost[p]))
              << what;
        }
      }
    }
  }
}

TEST(WardFirstBests, RefusesValuesItCannotBoundAndWritesNothing) {
  const CostKernels& kernels = cost_kernels(Width::k2);
  // 0x1p481 and -1.0e300 are finite, so the refusal must go by size as well; 0x1p479 times a unit
  // value is accepted in the test above.
  const double cases[] = {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                          -std::numeric_limits<double>::infinity(), 0x1p481, -1.0e300};
  for (const double bad : cases) {
    // One such value among ordinary ones is enough to refuse the whole column.
    const Column column({1.0, 2.0, bad, 3.0});
    Bests b;
    EXPECT_FALSE(from_nearest(column, kernels, b)) << bad;
    for (const double cost : b.cost) EXPECT_EQ(cost, -1.0);
    for (const std::int32_t partner : b.partner) EXPECT_EQ(partner, -1);
  }
}

}  // namespace
}  // namespace varscreen::ward_detail
