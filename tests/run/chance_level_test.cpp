// The chance level: the exact moments of each total against every
// permutation of small partitions and against many permutations of
// partitions with copies and shared structure; the adjustment; the
// selection beyond chance and its warnings; the same bits on any thread
// count; the stability over halves.

#include "run/chance_level.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include "ranking/pair_counts.hpp"
#include "run/chance_step.hpp"
#include "run/seeded_stream.hpp"
#include "varscreen/screener.hpp"

namespace varscreen {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// The total of variable q with q's labels replaced by `own`, its
// agreements added in increasing position as the screening adds them.
double total_with(const std::vector<std::int32_t>& labels, std::size_t n, std::size_t p, std::size_t q,
                  const std::vector<std::int32_t>& own) {
  const auto objects = static_cast<std::int32_t>(n);
  const std::int32_t together_q = pairs_together(own.data(), 1, objects);
  double total = 0.0;
  for (std::size_t r = 0; r < p; ++r) {
    if (r == q) continue;
    const std::int32_t* column = labels.data() + r * n;
    total += agreement_of_pair_counts(pairs_together_in_both(own.data(), column, 1, objects), together_q,
                                      pairs_together(column, 1, objects), objects);
  }
  return total;
}

struct Observed {
  double mean = 0.0;
  double variance = 0.0;
};

Observed every_permutation(const std::vector<std::int32_t>& labels, std::size_t n, std::size_t p,
                           std::size_t q) {
  std::vector<std::size_t> order(n);
  std::iota(order.begin(), order.end(), 0);
  std::vector<std::int32_t> own(n);
  double sum = 0.0;
  double squares = 0.0;
  double count = 0.0;
  do {
    for (std::size_t i = 0; i < n; ++i) own[i] = labels[q * n + order[i]];
    const double total = total_with(labels, n, p, q, own);
    sum += total;
    squares += total * total;
    count += 1.0;
  } while (std::next_permutation(order.begin(), order.end()));
  const double mean = sum / count;
  return {mean, squares / count - mean * mean};
}

struct SmallCase {
  std::string name;
  std::size_t n;
  // Column by column (n labels each).
  std::vector<std::vector<std::int32_t>> columns;
};

TEST(ChanceLevel, MomentsEqualTheAverageOverEveryPermutation) {
  const std::vector<SmallCase> cases = {
      {"four objects", 4, {{1, 1, 2, 2}, {1, 2, 1, 2}, {1, 1, 1, 2}}},
      {"copies among the others",
       6,
       {{1, 1, 2, 2, 3, 3}, {1, 2, 2, 1, 1, 2}, {1, 2, 2, 1, 1, 2}, {2, 1, 1, 2, 2, 1}}},
      {"shared structure",
       7,
       {{1, 1, 1, 2, 2, 2, 2}, {1, 1, 2, 2, 2, 3, 3}, {1, 1, 1, 2, 2, 3, 3}, {2, 1, 2, 1, 2, 1, 2}}},
      {"eight objects, unequal sizes",
       8,
       {{1, 1, 1, 1, 1, 2, 2, 3},
        {1, 2, 1, 2, 1, 2, 1, 2},
        {1, 1, 2, 2, 3, 3, 4, 4},
        {1, 1, 1, 1, 2, 2, 2, 2},
        {3, 3, 1, 1, 1, 1, 2, 2}}},
  };
  for (const SmallCase& c : cases) {
    const std::size_t p = c.columns.size();
    std::vector<std::int32_t> labels;
    for (const auto& column : c.columns) labels.insert(labels.end(), column.begin(), column.end());
    const std::vector<TotalMoments> moments = total_moments(labels.data(), c.n, p);
    for (std::size_t q = 0; q < p; ++q) {
      const Observed exact = every_permutation(labels, c.n, p, q);
      EXPECT_NEAR(moments[q].mean, exact.mean, 1e-12) << c.name << ", variable " << q;
      EXPECT_NEAR(moments[q].variance, exact.variance, 1e-9 * std::max(1.0, exact.variance))
          << c.name << ", variable " << q;
      EXPECT_NEAR(exact.mean, 0.0, 1e-12) << c.name << ": a permuted agreement has mean 0";
    }
  }
}

// Labels of n objects in k clusters, mostly following `groups` (a planted
// structure), with a share `flip` of objects at random.
std::vector<std::int32_t> noisy_copy(const std::vector<std::int32_t>& groups, double flip, std::int32_t k,
                                     std::mt19937_64& engine) {
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  std::uniform_int_distribution<std::int32_t> label(1, k);
  std::vector<std::int32_t> out = groups;
  for (auto& value : out) {
    if (unit(engine) < flip) value = label(engine);
  }
  return out;
}

TEST(ChanceLevel, VarianceMatchesManyPermutationsWhenTheOthersAgree) {
  // A noise variable among copies of one partition and variables sharing
  // another: its agreements move together, so its total's variance is far
  // from the sum of its agreements' variances, and the exact moments must
  // follow the permutations.
  const std::size_t n = 40;
  const std::int32_t k = 3;
  std::mt19937_64 engine(7);
  std::vector<std::int32_t> groups(n);
  for (std::size_t i = 0; i < n; ++i) groups[i] = static_cast<std::int32_t>(i % 3) + 1;
  std::vector<std::vector<std::int32_t>> columns;
  columns.push_back(noisy_copy(groups, 1.0, k, engine));  // the noise variable, position 0
  const std::vector<std::int32_t> copied = noisy_copy(groups, 0.2, k, engine);
  for (int copy = 0; copy < 3; ++copy) columns.push_back(copied);
  for (int shared = 0; shared < 3; ++shared) columns.push_back(noisy_copy(groups, 0.3, k, engine));
  const std::size_t p = columns.size();
  std::vector<std::int32_t> labels;
  for (const auto& column : columns) labels.insert(labels.end(), column.begin(), column.end());

  const std::vector<TotalMoments> moments = total_moments(labels.data(), n, p);
  const int draws = 40000;
  std::vector<std::int32_t> own = columns[0];
  double sum = 0.0;
  double squares = 0.0;
  std::vector<double> pair_sums(p, 0.0);
  std::vector<double> pair_squares(p, 0.0);
  for (int draw = 0; draw < draws; ++draw) {
    std::shuffle(own.begin(), own.end(), engine);
    const double total = total_with(labels, n, p, 0, own);
    sum += total;
    squares += total * total;
    for (std::size_t r = 1; r < p; ++r) {
      const auto objects = static_cast<std::int32_t>(n);
      const std::int32_t* column = labels.data() + r * n;
      const double agreement = agreement_of_pair_counts(
          pairs_together_in_both(own.data(), column, 1, objects), pairs_together(own.data(), 1, objects),
          pairs_together(column, 1, objects), objects);
      pair_sums[r] += agreement;
      pair_squares[r] += agreement * agreement;
    }
  }
  const double mean = sum / draws;
  const double variance = squares / draws - mean * mean;
  double independent = 0.0;
  for (std::size_t r = 1; r < p; ++r) {
    const double pair_mean = pair_sums[r] / draws;
    independent += pair_squares[r] / draws - pair_mean * pair_mean;
  }
  // The variance of a variance estimate from 40,000 draws is about
  // 2 sigma^4 / 40,000: within 4 % at four standard errors.
  EXPECT_NEAR(moments[0].variance, variance, 0.04 * variance);
  EXPECT_NEAR(moments[0].mean, mean, 4.0 * std::sqrt(variance / draws));
  EXPECT_GT(moments[0].variance, 1.3 * independent) << "the copies make the agreements move together";
}

TEST(ChanceLevel, AdjustmentOfBenjaminiAndYekutieli) {
  // Three tests: factor 3 (1 + 1/2 + 1/3) = 5.5, then the running minimum
  // from the largest p-value down; the NaN is not counted and stays NaN.
  const std::vector<double> adjusted = adjust_by_yekutieli({0.01, 0.04, 0.03, kNaN});
  ASSERT_EQ(adjusted.size(), 4U);
  EXPECT_DOUBLE_EQ(adjusted[0], 0.055);
  EXPECT_DOUBLE_EQ(adjusted[1], 5.5 * 0.04 / 3.0);
  EXPECT_DOUBLE_EQ(adjusted[2], 5.5 * 0.04 / 3.0);
  EXPECT_TRUE(std::isnan(adjusted[3]));
  EXPECT_DOUBLE_EQ(adjust_by_yekutieli({0.2})[0], 0.2);
  EXPECT_DOUBLE_EQ(adjust_by_yekutieli({0.9, 0.8})[0], 1.0);
}

// n x p row-major values: the first `planted` columns share three groups
// `separation` apart, the others are noise.
std::vector<double> planted_values(std::size_t n, std::size_t p, std::size_t planted, double separation,
                                   std::uint64_t seed) {
  std::mt19937_64 engine(seed);
  std::normal_distribution<double> noise(0.0, 1.0);
  std::vector<double> values(n * p);
  for (std::size_t i = 0; i < n; ++i) {
    const double group = static_cast<double>(i % 3);
    for (std::size_t k = 0; k < p; ++k)
      values[i * p + k] = (k < planted ? separation * group : 0.0) + noise(engine);
  }
  return values;
}

ScreenOptions without_stability() {
  ScreenOptions options;
  options.stability_resamples = 0;
  return options;
}

bool has_warning(const ScreenResult& result, WarningCode code) {
  return std::any_of(result.warnings.begin(), result.warnings.end(),
                     [code](const Warning& w) { return w.code == code; });
}

TEST(ChanceLevel, PlantedStructureIsSelectedAndNoiseIsNot) {
  const std::vector<double> values = planted_values(90, 8, 3, 4.0, 11);
  const auto outcome = screen(MatrixView::row_major(values, 8), 3, without_stability());
  ASSERT_TRUE(outcome);
  std::vector<std::int64_t> selected = outcome->selected;
  std::sort(selected.begin(), selected.end());
  EXPECT_EQ(selected, (std::vector<std::int64_t>{0, 1, 2}));
  for (std::size_t k = 0; k < 8; ++k) {
    EXPECT_NEAR(outcome->z[k], (outcome->totals[k] - outcome->chance_mean[k]) / outcome->chance_sd[k], 1e-12);
    EXPECT_GE(outcome->p_adjusted[k], outcome->p_values[k]);
  }
  EXPECT_GE(outcome->permutations, automatic_permutations(8, 0.05));
  EXPECT_FALSE(has_warning(*outcome, WarningCode::nothing_beyond_chance));
}

TEST(ChanceLevel, NoiseSelectsNothingAndSaysSo) {
  int kept_something = 0;
  for (std::uint64_t seed = 1; seed <= 5; ++seed) {
    const std::vector<double> values = planted_values(100, 8, 0, 0.0, seed);
    const auto outcome = screen(MatrixView::row_major(values, 8), 3, without_stability());
    ASSERT_TRUE(outcome);
    EXPECT_TRUE(outcome->selected.empty()) << "seed " << seed;
    EXPECT_TRUE(has_warning(*outcome, WarningCode::nothing_beyond_chance)) << "seed " << seed;
    kept_something += outcome->kept.empty() ? 0 : 1;
  }
  EXPECT_GT(kept_something, 0) << "the largest gap keeps noise, which the selection must not";
}

TEST(ChanceLevel, NanTotalsAreNeverSelected) {
  // Two constant columns: their agreement is 0/0 and their totals NaN.
  std::vector<double> values = planted_values(60, 5, 3, 5.0, 3);
  for (std::size_t i = 0; i < 60; ++i) {
    values[i * 5 + 3] = 2.0;
    values[i * 5 + 4] = -1.0;
  }
  const auto outcome = screen(MatrixView::row_major(values, 5), 3, without_stability());
  ASSERT_TRUE(outcome);
  for (const std::size_t k : {3U, 4U}) {
    EXPECT_TRUE(std::isnan(outcome->totals[k]));
    EXPECT_TRUE(std::isnan(outcome->p_values[k]));
    EXPECT_TRUE(std::isnan(outcome->p_adjusted[k]));
    EXPECT_EQ(std::count(outcome->selected.begin(), outcome->selected.end(), static_cast<std::int64_t>(k)),
              0);
  }
}

// Past the budget a variable draws at most its share L, fixed by n, p and
// the budget alone; its p-value is then never below 1 / (L + 1) unless it
// is Cantelli's bound 1 / (1 + z^2), taken only where that is smaller.
TEST(ChanceLevel, PastTheBudgetThePValuesStayValidAndAreNamed) {
  // Three variables far apart, three weakly structured, four noise: some
  // take Cantelli's bound, some draw every allowed shuffle, some stop.
  std::vector<double> values = planted_values(60, 10, 3, 5.0, 5);
  const std::vector<double> weak = planted_values(60, 3, 3, 0.9, 6);
  for (std::size_t i = 0; i < 60; ++i) {
    for (std::size_t k = 0; k < 3; ++k) values[i * 10 + 3 + k] = weak[i * 3 + k];
  }
  const auto outcome = screen(MatrixView::row_major(values, 10), 3, without_stability());
  ASSERT_TRUE(outcome);
  const double visits = 10.0 * 60.0 * 9.0;  // one shuffle of every variable
  ChanceSettings unlimited;
  unlimited.permutations = 999;
  const ChanceLevel full = chance_level(outcome->labels.data(), 60, 10, outcome->totals, unlimited);
  EXPECT_TRUE(full.limited_by_budget.empty());
  // No shuffle at all (every p-value Cantelli's bound or 1), one, forty.
  for (const std::int64_t shuffles : {0, 1, 40}) {
    SCOPED_TRACE(shuffles);
    ChanceSettings settings = unlimited;
    settings.budget = visits * (static_cast<double>(shuffles) + 0.5);
    const ChanceLevel chance = chance_level(outcome->labels.data(), 60, 10, outcome->totals, settings);
    EXPECT_EQ(chance.shuffles, shuffles);
    EXPECT_LE(chance.permutations, shuffles);
    const double floor = 1.0 / static_cast<double>(shuffles + 1);
    int cantelli = 0;
    int drawn_to_the_end = 0;
    for (std::size_t q = 0; q < 10; ++q) {
      SCOPED_TRACE(q);
      const double pv = chance.p_values[q];
      // The same moments whatever the budget.
      EXPECT_EQ(chance.z[q], full.z[q]);
      const double z = chance.z[q] * (1.0 - 1.0e-9);
      const bool limited = std::count(chance.limited_by_budget.begin(), chance.limited_by_budget.end(),
                                      static_cast<std::int64_t>(q)) == 1;
      if (pv < floor) {
        EXPECT_EQ(pv, 1.0 / (1.0 + z * z)) << "below 1/(L+1) only by Cantelli's bound";
        ++cantelli;
        continue;
      }
      EXPECT_LE(pv, 1.0);
      if (limited && pv != 1.0 / (1.0 + z * z)) {
        // Every allowed shuffle drawn: (1 + G) / (1 + L), G below the stop.
        const double exceedances = pv * static_cast<double>(shuffles + 1) - 1.0;
        EXPECT_NEAR(exceedances, std::round(exceedances), 1e-9);
        EXPECT_LT(exceedances, static_cast<double>(kExceedancesToStop));
        ++drawn_to_the_end;
      } else if (!limited) {
        // Settled within the budget: the same p-value as without it.
        EXPECT_EQ(pv, full.p_values[q]);
      }
    }
    EXPECT_GE(cantelli, 3) << "the planted variables are far above chance";
    EXPECT_GT(drawn_to_the_end, 0);
    EXPECT_FALSE(chance.limited_by_budget.empty());
  }

  // Through a screening: the warning names the coarsened columns and the
  // shuffles the budget allows.
  ScreenOptions options = without_stability();
  options.permutations = 999;
  options.permutation_budget = visits * 40.5;
  const auto limited = screen(MatrixView::row_major(values, 10), 3, options);
  ASSERT_TRUE(limited);
  const auto warning = std::find_if(limited->warnings.begin(), limited->warnings.end(), [](const Warning& w) {
    return w.code == WarningCode::chance_level_approximate;
  });
  ASSERT_NE(warning, limited->warnings.end());
  EXPECT_EQ(warning->drawn, 40);
  EXPECT_FALSE(warning->variables.empty());
  EXPECT_NE(warning->message.find("1/41"), std::string::npos) << warning->message;
  options.permutation_budget = -1.0;
  EXPECT_FALSE(screen(MatrixView::row_major(values, 10), 3, options));
}

// The shuffles' draws without division give the numbers the division
// gives: the remainders of every kind of bound (small, odd, powers of two
// and their neighbours, large) for edge and random values, and the same
// stream of draws.
TEST(ChanceLevel, ShufflesDrawWithoutDivisionTheSameNumbers) {
  std::vector<std::uint64_t> bounds = {
      2, 3, 5, 7, 10, 20, 999, 1000003, 0xffffffffULL, 0x7fffffffffffffffULL, 0xffffffffffffffffULL};
  for (int k = 1; k < 64; ++k) {
    const std::uint64_t power = std::uint64_t{1} << k;
    bounds.insert(bounds.end(), {power - 1, power, power + 1});
  }
  std::mt19937_64 engine(17);
  for (int k = 0; k < 200; ++k) bounds.push_back(engine() >> (engine() % 64));
  for (const std::uint64_t bound : bounds) {
    if (bound < 2) continue;
    SCOPED_TRACE(bound);
    const FixedBound fixed(bound);
    EXPECT_EQ(fixed.limit(), (0 - bound) % bound);
    std::vector<std::uint64_t> values = {0,
                                         1,
                                         bound - 1,
                                         bound,
                                         bound + 1,
                                         2 * bound - 1,
                                         ~std::uint64_t{0},
                                         ~std::uint64_t{0} - bound,
                                         std::uint64_t{1} << 63};
    for (int k = 0; k < 500; ++k) values.push_back(engine());
    for (const std::uint64_t value : values) ASSERT_EQ(fixed.remainder(value), value % bound) << value;
  }
  for (const std::uint64_t bound :
       {std::uint64_t{2}, std::uint64_t{3}, std::uint64_t{500}, std::uint64_t{1} << 40}) {
    SeededStream dividing(5, kPermutationStreams, 3);
    SeededStream multiplying(5, kPermutationStreams, 3);
    const FixedBound fixed(bound);
    for (int k = 0; k < 1000; ++k) ASSERT_EQ(multiplying.below(fixed), dividing.below(bound));
  }
}

bool same_bits(const std::vector<double>& a, const std::vector<double>& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t k = 0; k < a.size(); ++k) {
    if (std::bit_cast<std::uint64_t>(a[k]) != std::bit_cast<std::uint64_t>(b[k])) return false;
  }
  return true;
}

TEST(ChanceLevel, SameBitsOnAnyThreadCountAndSeedMatters) {
  const std::vector<double> values = planted_values(80, 6, 2, 1.2, 9);
  ScreenOptions options;
  options.stability_resamples = 12;
  std::vector<ScreenResult> results;
  for (const int threads : {1, 2, 3}) {
    options.threads = threads;
    auto outcome = screen(MatrixView::row_major(values, 6), 3, options);
    ASSERT_TRUE(outcome);
    results.push_back(std::move(*outcome));
  }
  for (std::size_t t = 1; t < results.size(); ++t) {
    const ScreenResult& a = results[0];
    const ScreenResult& b = results[t];
    EXPECT_TRUE(same_bits(a.z, b.z));
    EXPECT_TRUE(same_bits(a.p_values, b.p_values));
    EXPECT_TRUE(same_bits(a.p_adjusted, b.p_adjusted));
    EXPECT_EQ(a.selected, b.selected);
    EXPECT_EQ(a.permutations, b.permutations);
    EXPECT_TRUE(same_bits(a.stability.selected_fraction, b.stability.selected_fraction));
    EXPECT_TRUE(same_bits(a.stability.median_rank, b.stability.median_rank));
    EXPECT_EQ(a.stability.rank_low, b.stability.rank_low);
    EXPECT_EQ(a.stability.rank_high, b.stability.rank_high);
  }
  options.threads = 1;
  options.seed = 1;
  const auto reseeded = screen(MatrixView::row_major(values, 6), 3, options);
  ASSERT_TRUE(reseeded);
  EXPECT_FALSE(same_bits(reseeded->p_values, results[0].p_values) &&
               same_bits(reseeded->stability.median_rank, results[0].stability.median_rank));
}

TEST(ChanceLevel, StabilityOfPlantedAndNoiseVariables) {
  const std::vector<double> values = planted_values(120, 6, 2, 4.0, 21);
  ScreenOptions options;
  options.stability_resamples = 30;
  const auto outcome = screen(MatrixView::row_major(values, 6), 3, options);
  ASSERT_TRUE(outcome);
  const Stability& s = outcome->stability;
  EXPECT_EQ(s.resamples, 30);
  EXPECT_EQ(s.objects, 60);
  for (std::size_t k = 0; k < 6; ++k) {
    EXPECT_LE(s.rank_low[k], s.median_rank[k]);
    EXPECT_GE(static_cast<double>(s.rank_high[k]), s.median_rank[k]);
    if (k < 2) {
      EXPECT_GE(s.selected_fraction[k], 0.9) << "planted variable " << k;
      EXPECT_LE(s.rank_high[k], 2);
    } else {
      EXPECT_LE(s.selected_fraction[k], 0.1) << "noise variable " << k;
      EXPECT_GE(s.rank_low[k], 3);
    }
  }
}

TEST(ChanceLevel, AutomaticResamplesAndRefusedOptions) {
  struct Case {
    std::size_t n;
    std::size_t p;
    std::int32_t resamples;
  };
  for (const Case c : {Case{500, 20, 100}, Case{500, 31, 100}, Case{500, 32, 0}, Case{100000, 3, 0}})
    EXPECT_EQ(automatic_resamples(c.n, c.p), c.resamples) << c.n << " x " << c.p;

  const std::vector<double> values = planted_values(30, 3, 1, 3.0, 1);
  struct Bad {
    double level;
    std::int64_t permutations;
    std::int32_t resamples;
  };
  for (const Bad bad :
       {Bad{0.0, 0, 0}, Bad{1.0, 0, 0}, Bad{kNaN, 0, 0}, Bad{0.05, -1, 0}, Bad{0.05, 0, -2}}) {
    ScreenOptions options;
    options.level = bad.level;
    options.permutations = bad.permutations;
    options.stability_resamples = bad.resamples;
    const auto outcome = screen(MatrixView::row_major(values, 3), 2, options);
    ASSERT_FALSE(outcome);
    EXPECT_EQ(outcome.refusal().code, RefusalCode::invalid_argument);
  }
}

}  // namespace
}  // namespace varscreen
