#include "ranking/ranking.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

namespace varscreen {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

std::uint64_t bits(double v) {
  return std::bit_cast<std::uint64_t>(v);
}

using Matrix = Table2<double, kMaxVariables, kMaxVariables>;

// rmat with NaN on the diagonal, which must never be read.
std::unique_ptr<Matrix> agreement_matrix() {
  auto rmat = std::make_unique<Matrix>();
  rmat->fill(0.0);
  for (int q = 1; q <= kMaxVariables; ++q) (*rmat)(q, q) = kNaN;
  return rmat;
}

void set_pair(Matrix& rmat, int q, int r, double index) {
  rmat(q, r) = index;
  rmat(r, q) = index;
}

TEST(OrderByTotal, ExchangeSortLeavesTiesAndNaNWhereTheSequencePutsThem) {
  struct Row {
    std::vector<double> totals;
    std::vector<int> order;
  };
  const Row rows[] = {
      {{2, 2, 3}, {3, 2, 1}},           // the tie comes out reversed
      {{2, 2, 2, 5}, {4, 2, 3, 1}},     //
      {{1, 3, 2, 2}, {2, 3, 4, 1}},     //
      {{2, kNaN, 3, 1}, {3, 2, 1, 4}},  // NaN stays at its own position
      {{kNaN, 1, 2}, {1, 3, 2}},        //
      {{5}, {1}},                       //
  };
  for (const Row& row : rows) {
    auto ranking = std::make_unique<Ranking>();
    const int nvar = static_cast<int>(row.totals.size());
    for (int q = 1; q <= nvar; ++q) ranking->topri(q) = row.totals[static_cast<std::size_t>(q - 1)];
    ranking->order.fill(-1);
    order_by_total(nvar, *ranking);
    for (int q = 1; q <= nvar; ++q) {
      const int variable = row.order[static_cast<std::size_t>(q - 1)];
      EXPECT_EQ(ranking->order(q), variable) << "rank " << q;
      EXPECT_EQ(bits(ranking->topri(q)), bits(row.totals[static_cast<std::size_t>(variable - 1)]))
          << "rank " << q;
    }
  }
}

TEST(RankVariables, ThreeVariables) {
  auto rmat = agreement_matrix();
  set_pair(*rmat, 1, 2, 0.5);
  set_pair(*rmat, 1, 3, 0.25);
  set_pair(*rmat, 2, 3, 1.0);
  auto ranking = std::make_unique<Ranking>();
  rank_variables(3, *rmat, *ranking);
  const int order[] = {2, 3, 1};
  const double totals[] = {1.5, 1.25, 0.75};
  for (int q = 1; q <= 3; ++q) {
    EXPECT_EQ(ranking->order(q), order[q - 1]);
    EXPECT_EQ(ranking->topri(q), totals[q - 1]);
  }
}

TEST(RankVariables, OneVariableHasTotalZeroAndNoVariablesWriteNothing) {
  auto rmat = agreement_matrix();
  auto ranking = std::make_unique<Ranking>();
  rank_variables(1, *rmat, *ranking);
  EXPECT_EQ(ranking->order(1), 1);
  EXPECT_EQ(bits(ranking->topri(1)), bits(0.0));

  auto untouched = std::make_unique<Ranking>();
  untouched->topri.fill(7.0);
  untouched->order.fill(7);
  rank_variables(0, *rmat, *untouched);
  for (int q = 1; q <= kMaxVariables; ++q) {
    EXPECT_EQ(untouched->topri(q), 7.0);
    EXPECT_EQ(untouched->order(q), 7);
  }
}

TEST(RankVariables, TotalsAddInAscendingOrder) {
  // Variable 2's total is ((0 + 1) + 2^-53) + 2^-53: each addition rounds
  // back to 1.0 (a tie, to even), so it ties with variable 1's total and
  // the ranking is 1, 2. Added in another order (2^-53 + 2^-53 first) it
  // would be 1 + 2^-52 and variable 2 would rank first.
  const double half_ulp = std::ldexp(1.0, -53);
  auto rmat = agreement_matrix();
  set_pair(*rmat, 1, 2, 1.0);
  set_pair(*rmat, 2, 3, half_ulp);
  set_pair(*rmat, 2, 4, half_ulp);
  auto ranking = std::make_unique<Ranking>();
  rank_variables(4, *rmat, *ranking);
  const int order[] = {1, 2, 3, 4};
  for (int q = 1; q <= 4; ++q) EXPECT_EQ(ranking->order(q), order[q - 1]) << "rank " << q;
  EXPECT_EQ(bits(ranking->topri(1)), 0x3FF0000000000000u);
  EXPECT_EQ(bits(ranking->topri(2)), 0x3FF0000000000000u);
  EXPECT_EQ(bits(ranking->topri(3)), 0x3CA0000000000000u);  // 2^-53
}

TEST(RankVariables, NaNIndexMakesTheTotalsThatHoldItNaN) {
  // Variables 1 and 2 agree with NaN (say ncl = 1 for both); 3 and 4 have
  // ordinary totals and are ordered around the NaN positions.
  auto rmat = agreement_matrix();
  set_pair(*rmat, 1, 2, kNaN);
  set_pair(*rmat, 3, 4, 0.5);
  set_pair(*rmat, 1, 4, 0.25);
  auto ranking = std::make_unique<Ranking>();
  rank_variables(4, *rmat, *ranking);
  EXPECT_TRUE(std::isnan(ranking->topri(1)));
  EXPECT_TRUE(std::isnan(ranking->topri(2)));
  EXPECT_EQ(ranking->order(1), 1);
  EXPECT_EQ(ranking->order(2), 2);
  EXPECT_EQ(ranking->order(3), 4);
  EXPECT_EQ(ranking->topri(3), 0.75);
  EXPECT_EQ(ranking->order(4), 3);
  EXPECT_EQ(ranking->topri(4), 0.5);
}

TEST(RankVariables, FullCapacityAndBeyond) {
  // Twenty variables: variable q agrees with every other by q / 64, so its
  // total is 19 q / 64 (exact) and the ranking is 20, 19, ..., 1. A count
  // above 20 (refused by the driver) is taken as 20.
  auto rmat = agreement_matrix();
  for (int q = 1; q <= kMaxVariables; ++q) {
    for (int r = 1; r <= kMaxVariables; ++r) {
      if (r != q) (*rmat)(q, r) = q / 64.0;
    }
  }
  for (const int nvar : {20, 500}) {
    auto ranking = std::make_unique<Ranking>();
    rank_variables(nvar, *rmat, *ranking);
    for (int q = 1; q <= kMaxVariables; ++q) {
      EXPECT_EQ(ranking->order(q), 21 - q);
      EXPECT_EQ(ranking->topri(q), 19.0 * (21 - q) / 64.0);
    }
  }
}

}  // namespace
}  // namespace varscreen
