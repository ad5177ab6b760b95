#include "ranking/any_width_ranking.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <limits>
#include <random>
#include <vector>

#include "ranking/gap_cut.hpp"
#include "ranking/ranking.hpp"

namespace varscreen {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

bool same_bits(double a, double b) {
  return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b);
}

// Random symmetric matrices of up to 20 variables drawn from few values,
// so that totals tie often, with NaN agreements now and then: the any-width
// steps give the fixed ones' totals, order and cut, bit for bit.
TEST(AnyWidthRanking, MatchesTheFixedStepsUpToTwentyVariables) {
  std::mt19937_64 engine(42);
  const double pool[] = {-0.5, 0.0, 0.25, 0.5, 1.0, 0.1, 0.2, 0.3, 1.0e-5, kNaN};
  for (int round = 0; round < 3000; ++round) {
    const int n = static_cast<int>(engine() % 21);
    const std::size_t p = static_cast<std::size_t>(n);
    AgreementMatrix fixed{};
    std::vector<double> wide(p * p, kNaN);
    const std::size_t choices = round % 3 == 0 ? 10 : 9;  // NaN in a third of the rounds
    for (int q = 1; q <= n; ++q) {
      for (int r = q + 1; r <= n; ++r) {
        const double value = pool[engine() % choices];
        fixed(q, r) = fixed(r, q) = value;
        wide[static_cast<std::size_t>(q - 1) * p + static_cast<std::size_t>(r - 1)] = value;
        wide[static_cast<std::size_t>(r - 1) * p + static_cast<std::size_t>(q - 1)] = value;
      }
    }
    Ranking ranking;
    rank_variables(n, fixed, ranking);
    VariableVector kept;
    const std::int32_t kept_count = cut_at_largest_gap(n, ranking, kept);

    std::vector<double> totals(p);
    sum_agreements(wide, totals);
    std::vector<double> topri = totals;
    std::vector<std::int64_t> order(p);
    order_by_exchange(topri, order);
    const GapCut cut = cut_ordered_totals(topri);

    for (int rank = 1; rank <= n; ++rank) {
      const auto k = static_cast<std::size_t>(rank - 1);
      ASSERT_EQ(order[k] + 1, ranking.order(rank)) << "round " << round;
      ASSERT_TRUE(same_bits(topri[k], ranking.topri(rank))) << "round " << round;
      ASSERT_TRUE(same_bits(totals[static_cast<std::size_t>(ranking.order(rank) - 1)], ranking.topri(rank)));
    }
    ASSERT_EQ(cut.kept, static_cast<std::size_t>(kept_count)) << "round " << round;
  }
}

TEST(AnyWidthRanking, ExchangeOrderOfTiesAndNaN) {
  struct Row {
    std::vector<double> totals;
    std::vector<std::int64_t> order;
  };
  const Row rows[] = {
      {{}, {}},
      {{0.0}, {0}},
      {{2.0, 2.0, 3.0}, {2, 1, 0}},
      {{2.0, 2.0, 2.0, 5.0}, {3, 1, 2, 0}},
      {{1.0, 3.0, 2.0, 2.0}, {1, 2, 3, 0}},
      {{2.0, kNaN, 3.0, 1.0}, {2, 1, 0, 3}},
  };
  for (const Row& row : rows) {
    std::vector<double> topri = row.totals;
    std::vector<std::int64_t> order(topri.size());
    order_by_exchange(topri, order);
    EXPECT_EQ(order, row.order);
  }
}

TEST(AnyWidthRanking, LargestDropAndCut) {
  struct Row {
    std::vector<double> topri;
    std::size_t kept;
    double largest;
  };
  const Row rows[] = {
      {{}, 0, 0.0},
      {{1.0}, 0, 0.0},
      {{2.0, 2.0, 2.0}, 1, 0.0},  // no drop at all: the first counts
      {{5.0, 3.00004, 1.0}, 1, 3.00004 - 1.0},
      {{5.0, 3.0002, 1.0}, 2, 3.0002 - 1.0},
      {{kNaN, kNaN}, 0, 0.0},
  };
  for (const Row& row : rows) {
    const GapCut cut = cut_ordered_totals(row.topri);
    EXPECT_EQ(cut.kept, row.kept);
    EXPECT_EQ(cut.largest, row.largest);
  }
}

}  // namespace
}  // namespace varscreen
