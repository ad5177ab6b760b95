#include "ranking/gap_cut.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

namespace varscreen {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

TEST(GapCut, KeepsTheVariablesAboveTheFirstNearlyLargestDrop) {
  struct Row {
    std::vector<double> topri;        // by rank
    std::vector<std::int32_t> order;  // variable at each rank
    std::int32_t kept;                // number kept
  };
  const Row rows[] = {
      {{}, {}, 0},
      {{0.0}, {1}, 0},  // one variable: no drop
      {{3.0, 1.0}, {2, 1}, 1},
      {{2.9, 2.8, 2.7, 0.1, 0.0}, {4, 1, 3, 2, 5}, 3},
      {{2.0, 2.0, 2.0}, {1, 2, 3}, 1},  // no drop at all: the first counts
      {{5.0, 3.0, 1.0}, {1, 2, 3}, 1},  // equal drops: the first
      // Within 1.0e-4 of the largest counts; just beyond does not.
      {{5.0, 3.00004, 1.0}, {1, 2, 3}, 1},
      {{5.0, 3.0002, 1.0}, {1, 2, 3}, 2},
      // A NaN total: its drops never count.
      {{3.0, kNaN, 2.0, 1.0}, {3, 2, 1, 4}, 3},
      {{kNaN, kNaN}, {1, 2}, 0},
  };
  for (const Row& row : rows) {
    Ranking ranking;
    const auto nvar = static_cast<std::int32_t>(row.topri.size());
    for (int q = 1; q <= nvar; ++q) {
      ranking.topri(q) = row.topri[static_cast<std::size_t>(q - 1)];
      ranking.order(q) = row.order[static_cast<std::size_t>(q - 1)];
    }
    VariableVector kept;
    kept.fill(7.0);
    EXPECT_EQ(cut_at_largest_gap(nvar, ranking, kept), row.kept) << "nvar " << nvar;
    for (int q = 1; q <= nvar; ++q) {
      EXPECT_EQ(kept(ranking.order(q)), q <= row.kept ? 1.0 : 0.0) << "rank " << q;
    }
    for (int v = nvar + 1; v <= kMaxVariables; ++v) EXPECT_EQ(kept(v), 7.0);  // beyond nvar: untouched
  }
}

}  // namespace
}  // namespace varscreen
