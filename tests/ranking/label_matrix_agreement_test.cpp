// compare_label_columns against reference::randx pair by pair on generated
// label matrices: every index with the same bits (NaN with NaN), the
// diagonal and everything outside the q < r pairs left alone, and a label
// outside 1..20 anywhere in the compared rows and columns refused with
// nothing written.

#include "ranking/label_matrix_agreement.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <random>

#include "reference/routines.hpp"

namespace varscreen {
namespace {

constexpr double kUntouched = 12345.0;

bool same_result(double a, double b) {
  if (std::isnan(a) || std::isnan(b)) return std::isnan(a) && std::isnan(b);
  return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b);
}

struct Trial {
  std::unique_ptr<LabelMatrix> labels = std::make_unique<LabelMatrix>();
  std::unique_ptr<AgreementMatrix> agreement = std::make_unique<AgreementMatrix>();
  int nsub = 0;
  int nvar = 0;
};

// Labels 1..ncl per variable, ncl 1..20; some variables a copy or a
// relabelling of another, or one label alone.
Trial generated(std::mt19937_64& rng, int trial) {
  auto uniform = [&rng](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  Trial t;
  t.nsub = trial % 8 == 0 ? uniform(0, 3) : uniform(2, kMaxWorkingObjects);
  t.nvar = uniform(0, kMaxVariables);
  for (int l = 1; l <= kMaxVariables; ++l) {
    const int ncl = uniform(0, 4) == 0 ? 1 : uniform(1, kMaxClusters);
    const int kind = l > 1 ? uniform(0, 5) : 0;
    const int other = l > 1 ? uniform(1, l - 1) : 1;
    for (int i = 1; i <= kMaxWorkingObjects; ++i) {
      if (kind == 1) {
        (*t.labels)(i, l) = (*t.labels)(i, other);
      } else if (kind == 2) {
        (*t.labels)(i, l) = kMaxClusters + 1 - (*t.labels)(i, other);
      } else {
        (*t.labels)(i, l) = uniform(1, ncl);
      }
    }
  }
  t.agreement->fill(kUntouched);
  return t;
}

TEST(LabelMatrixAgreement, SameBitsAsRandxPairByPair) {
  std::mt19937_64 rng(20261217);
  auto ws = std::make_unique<Workspace>();
  int nan_results = 0;
  for (int trial = 0; trial < 400; ++trial) {
    const Trial t = generated(rng, trial);
    ASSERT_TRUE(compare_label_columns(*t.labels, t.nsub, t.nvar, *t.agreement)) << "trial " << trial;
    ws->nsub = t.nsub;
    for (int q = 1; q <= kMaxVariables; ++q) {
      for (int r = 1; r <= kMaxVariables; ++r) {
        const double got = (*t.agreement)(q, r);
        if (q == r || q > t.nvar || r > t.nvar) {
          ASSERT_EQ(got, kUntouched) << "trial " << trial << " q " << q << " r " << r;
          continue;
        }
        for (int i = 1; i <= t.nsub; ++i) {
          ws->part1(i) = (*t.labels)(i, std::min(q, r));
          ws->part2(i) = (*t.labels)(i, std::max(q, r));
        }
        reference::randx(*ws);
        ASSERT_PRED2(same_result, got, ws->rindex)
            << "trial " << trial << " nsub " << t.nsub << " q " << q << " r " << r;
        if (std::isnan(got)) ++nan_results;
      }
    }
  }
  EXPECT_GT(nan_results, 0);
}

// A label outside 1..20 in the compared rows and columns is refused, first
// or last or anywhere; outside those rows and columns it is never read.
TEST(LabelMatrixAgreement, RefusesLabelsOutsideTheTableWithNothingWritten) {
  std::mt19937_64 rng(7);
  const std::int32_t outside[] = {0, kMaxClusters + 1, -1, std::numeric_limits<std::int32_t>::min(),
                                  std::numeric_limits<std::int32_t>::max()};
  for (int trial = 0; trial < 60; ++trial) {
    Trial t = generated(rng, 1);
    t.nvar = std::max(t.nvar, 2);
    const int i = trial % 3 == 0 ? 1 : trial % 3 == 1 ? t.nsub : 1 + static_cast<int>(rng() % t.nsub);
    const int l = trial % 2 == 0 ? t.nvar : 1 + static_cast<int>(rng() % t.nvar);
    (*t.labels)(i, l) = outside[trial % 5];
    EXPECT_FALSE(compare_label_columns(*t.labels, t.nsub, t.nvar, *t.agreement)) << "trial " << trial;
    for (const double value : t.agreement->data) ASSERT_EQ(value, kUntouched) << "trial " << trial;

    // The same label just past the compared rows, or columns, is not theirs.
    (*t.labels)(i, l) = 1;
    if (t.nsub < kMaxWorkingObjects) (*t.labels)(t.nsub + 1, l) = outside[trial % 5];
    if (t.nvar < kMaxVariables) (*t.labels)(i, t.nvar + 1) = outside[trial % 5];
    EXPECT_TRUE(compare_label_columns(*t.labels, t.nsub, t.nvar, *t.agreement)) << "trial " << trial;
  }
}

TEST(LabelMatrixAgreement, RefusesCountsOutsideTheTables) {
  std::mt19937_64 rng(3);
  Trial t = generated(rng, 1);
  for (const auto& [nsub, nvar] :
       {std::pair{-1, 5}, {kMaxWorkingObjects + 1, 5}, {10, -1}, {10, kMaxVariables + 1}}) {
    EXPECT_FALSE(compare_label_columns(*t.labels, nsub, nvar, *t.agreement)) << nsub << " " << nvar;
  }
  for (const double value : t.agreement->data) ASSERT_EQ(value, kUntouched);
}

}  // namespace
}  // namespace varscreen
