// kmeans() against reference::kmeans() on generated inputs shaped like the
// driver's: one live column, the others masked by multiplying with 0 (so
// negative values give -0.0 and infinite ones NaN), starting rows as ward
// leaves them (means of groups, then rows of 0.0), and also arbitrary
// starting rows. Every bit of lab, cent and the number of passes must agree.

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <random>

#include "cluster/engines/kmeans.hpp"
#include "cluster/engines/kmeans_internal.hpp"
#include "reference/routines.hpp"
#include "support/case_count.hpp"

namespace varscreen {
namespace {

using kmeans_internal::kMaxRelocationPasses;

// The same bits, or both NaN: which NaN an operation on two NaN operands
// passes on depends on the order in which the compiler puts the operands,
// and no result of the program depends on it.
bool same_entry(double a, double b) {
  if (std::isnan(a) && std::isnan(b)) return true;
  return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b);
}

class Generator {
 public:
  explicit Generator(std::uint64_t seed) : rng_(seed) {}

  int uniform(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng_); }
  double real(double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(rng_); }
  bool chance(double p) { return std::bernoulli_distribution(p)(rng_); }

  // One variable's values for nsub objects, of a randomly chosen kind.
  void column(Table2<double, kMaxWorkingObjects, kMaxVariables>& x, int nsub, int k) {
    const int kind = uniform(0, 7);
    const double scale = std::pow(10.0, uniform(-3, 3));
    for (int i = 1; i <= nsub; ++i) {
      double v = 0.0;
      switch (kind) {
        case 0:
          v = std::normal_distribution<double>(0.0, scale)(rng_);
          break;  // continuous
        case 1:
          v = uniform(1, 5);
          break;  // Likert
        case 2:
          v = uniform(0, 1);
          break;  // binary
        case 3:
          v = -2.5;
          break;  // constant
        case 4:
          v = uniform(-3, 3) * 0.1;
          break;  // many duplicates
        case 5:
          v = real(-1.0, 1.0) * 1e7;
          break;  // beyond the start values
        case 6:
          v = real(-1.0, 1.0) * 1e150;
          break;  // huge
        default:
          v = std::round(real(-50.0, 50.0)) * scale;
          break;  // clustered grid
      }
      if (chance(0.01)) {
        const int special = uniform(0, 2);
        v = special == 0 ? std::numeric_limits<double>::quiet_NaN()
                         : (special == 1 ? std::numeric_limits<double>::infinity()
                                         : -std::numeric_limits<double>::infinity());
      }
      x(i, k) = v;
    }
  }

  std::mt19937_64& engine() { return rng_; }

 private:
  std::mt19937_64 rng_;
};

// Fills the workspace for one generated case.
void generate(Generator& g, Workspace& ws) {
  ws = Workspace{};
  ws.nsub = g.chance(0.3) ? g.uniform(2, 30) : g.uniform(2, kMaxWorkingObjects);
  ws.nvar = g.uniform(1, kMaxVariables);
  ws.ncl = g.uniform(1, kMaxClusters);
  auto x = std::make_unique<Table2<double, kMaxWorkingObjects, kMaxVariables>>();
  for (int k = 1; k <= ws.nvar; ++k) g.column(*x, ws.nsub, k);
  if (g.chance(0.2)) {
    // Duplicated rows.
    for (int i = 2; i <= ws.nsub; ++i) {
      if (g.chance(0.5)) {
        const int from = g.uniform(1, i - 1);
        for (int k = 1; k <= ws.nvar; ++k) (*x)(i, k) = (*x)(from, k);
      }
    }
  }
  const int live = g.uniform(1, ws.nvar);
  for (int i = 1; i <= ws.nsub; ++i) {
    for (int k = 1; k <= ws.nvar; ++k) ws.cdata(i, k) = (*x)(i, k) * (k == live ? 1.0 : 0.0);
  }

  const int start_kind = g.uniform(0, 3);
  if (start_kind <= 1) {
    // As ward leaves them: L rows of group means (summed from the first
    // member, so a single -0.0 stays -0.0), the other rows 0.0.
    const int filled = std::min(ws.ncl, ws.nsub - 1);
    for (int j = 1; j <= filled; ++j) {
      const int members = g.uniform(1, std::max(1, ws.nsub / std::max(1, filled)));
      const int first = g.uniform(1, ws.nsub);
      for (int k = 1; k <= ws.nvar; ++k) ws.cent(j, k) = ws.cdata(first, k);
      for (int m = 2; m <= members; ++m) {
        const int i = g.uniform(1, ws.nsub);
        for (int k = 1; k <= ws.nvar; ++k) ws.cent(j, k) = ws.cent(j, k) + ws.cdata(i, k);
      }
      for (int k = 1; k <= ws.nvar; ++k) ws.cent(j, k) = ws.cent(j, k) / members;
    }
  } else if (start_kind == 2) {
    // Copies of objects' rows.
    for (int j = 1; j <= ws.ncl; ++j) {
      const int i = g.uniform(1, ws.nsub);
      for (int k = 1; k <= ws.nvar; ++k) ws.cent(j, k) = ws.cdata(i, k);
    }
  } else {
    // Anything, masked columns included.
    for (int j = 1; j <= ws.ncl; ++j) {
      for (int k = 1; k <= ws.nvar; ++k) ws.cent(j, k) = g.chance(0.5) ? 0.0 : g.real(-10.0, 10.0);
    }
  }
  for (int i = 1; i <= kMaxWorkingObjects; ++i) ws.lab(i) = g.uniform(-5, 30);
}

TEST(KmeansFast, SameBitsAsTheReference) {
  Generator g(20260515);
  auto input = std::make_unique<Workspace>();
  auto fast = std::make_unique<Workspace>();
  auto straight = std::make_unique<Workspace>();
  int max_passes = 0;
  for (int trial = 0; trial < test_support::case_count(4000, 400); ++trial) {
    generate(g, *input);
    *fast = *input;
    *straight = *input;
    const std::int32_t fast_passes = kmeans_internal::kmeans_limited(*fast, kMaxRelocationPasses);
    const std::int32_t straight_passes = reference::kmeans_limited(*straight, kMaxRelocationPasses);
    ASSERT_EQ(fast_passes, straight_passes) << "trial " << trial;
    ASSERT_EQ(std::memcmp(&fast->lab, &straight->lab, sizeof fast->lab), 0) << "trial " << trial;
    for (int j = 1; j <= kMaxClusters; ++j) {
      for (int k = 1; k <= kMaxVariables; ++k) {
        ASSERT_PRED2(same_entry, fast->cent(j, k), straight->cent(j, k))
            << "trial " << trial << " cent(" << j << ", " << k << ")";
      }
    }
    for (int i = 1; i <= input->nsub; ++i) {
      ASSERT_GE(fast->lab(i), 1);
      ASSERT_LE(fast->lab(i), input->ncl);
    }
    max_passes = std::max(max_passes, fast_passes);
  }
  EXPECT_LT(max_passes, kMaxRelocationPasses);
  RecordProperty("max_passes", max_passes);
}

}  // namespace
}  // namespace varscreen
