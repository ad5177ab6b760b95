// The 64-bit pair counts: exact past 2^31 pairs (46,341 objects and more),
// checked against counts gathered another way (each object adds the
// objects counted before it in its label or cell); and, wherever the
// 32-bit counts of before fitted, the very bits those counts gave.

#include "ranking/pair_counts.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <functional>
#include <map>
#include <random>
#include <utility>
#include <vector>

namespace varscreen {
namespace {

bool same_result(double a, double b) {
  if (std::isnan(a) || std::isnan(b)) return std::isnan(a) && std::isnan(b);
  return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b);
}

// The pairs together in one partition and in both, object by object.
struct ObjectwiseCounts {
  std::int64_t first = 0;
  std::int64_t second = 0;
  std::int64_t both = 0;
};

ObjectwiseCounts objectwise(const std::vector<std::int32_t>& a, const std::vector<std::int32_t>& b) {
  std::map<std::int32_t, std::int64_t> seen_a;
  std::map<std::int32_t, std::int64_t> seen_b;
  std::map<std::pair<std::int32_t, std::int32_t>, std::int64_t> seen_both;
  ObjectwiseCounts counts;
  for (std::size_t i = 0; i < a.size(); ++i) {
    counts.first += seen_a[a[i]]++;
    counts.second += seen_b[b[i]]++;
    counts.both += seen_both[{a[i], b[i]}]++;
  }
  return counts;
}

std::vector<std::int32_t> labels_of(std::int64_t n, const std::function<std::int32_t(std::int64_t)>& label) {
  std::vector<std::int32_t> labels(static_cast<std::size_t>(n));
  for (std::int64_t i = 0; i < n; ++i) labels[static_cast<std::size_t>(i)] = label(i);
  return labels;
}

TEST(PairCounts, ExactPastTwoToTheThirtyOnePairs) {
  std::mt19937_64 rng(46341);
  auto random_label = [&rng](std::int32_t most) {
    return std::uniform_int_distribution<std::int32_t>(1, most)(rng);
  };
  struct Case {
    const char* name;
    std::int64_t n;
    std::function<std::int32_t(std::int64_t)> first;
    std::function<std::int32_t(std::int64_t)> second;
  };
  const Case cases[] = {
      {"one label in both, the last 32-bit size", 46340, [](std::int64_t) { return 1; },
       [](std::int64_t) { return 20; }},
      {"one label in both, one object more", 46341, [](std::int64_t) { return 1; },
       [](std::int64_t) { return 1; }},
      {"one label against twenty", 100001, [](std::int64_t) { return 1; },
       [](std::int64_t i) { return static_cast<std::int32_t>(i % 20) + 1; }},
      {"two crossed halves", 250000, [](std::int64_t i) { return static_cast<std::int32_t>(i % 2) + 1; },
       [](std::int64_t i) { return static_cast<std::int32_t>((i / 2) % 2) + 1; }},
      {"random labels", 300007, [&](std::int64_t) { return random_label(20); },
       [&](std::int64_t) { return random_label(3); }},
  };
  for (const Case& c : cases) {
    const std::vector<std::int32_t> a = labels_of(c.n, c.first);
    const std::vector<std::int32_t> b = labels_of(c.n, c.second);
    const ObjectwiseCounts expected = objectwise(a, b);
    EXPECT_EQ(pairs_together(a.data(), 1, c.n), expected.first) << c.name;
    EXPECT_EQ(pairs_together(b.data(), 1, c.n), expected.second) << c.name;
    EXPECT_EQ(pairs_together_in_both(a.data(), b.data(), 1, c.n), expected.both) << c.name;
    EXPECT_EQ(pairs_of(c.n), c.n * (c.n - 1) / 2) << c.name;
    // A partition agrees fully with itself and with a relabelling of
    // itself: 1 exactly, as the counts are exact.
    std::vector<std::int32_t> relabelled = a;
    for (std::int32_t& label : relabelled) label = 21 - label;
    const std::int64_t together = pairs_together(a.data(), 1, c.n);
    if (together != 0 && together != pairs_of(c.n)) {
      EXPECT_EQ(agreement_of_pair_counts(pairs_together_in_both(a.data(), relabelled.data(), 1, c.n),
                                         together, pairs_together(relabelled.data(), 1, c.n), c.n),
                1.0)
          << c.name;
    }
  }
}

// The index as the 32-bit counts of before formed it: every count a whole
// number in 32 bits, turned into a double only as an operand.
double index_from_32_bit_counts(std::int32_t nboth, std::int32_t together_first, std::int32_t together_second,
                                std::int32_t n) {
  const std::int32_t npairs = n * (n - 1) / 2;
  const std::int32_t nfirst = together_first - nboth;
  const std::int32_t nsecond = together_second - nboth;
  const std::int32_t nneither = npairs - nboth - nfirst - nsecond;
  const double both = nboth;
  const double first = nfirst;
  const double second = nsecond;
  const double neither = nneither;
  const double pairs = npairs;
  const double s = (both + first) * (both + second) + (second + neither) * (first + neither);
  return ((both + neither) * pairs - s) / (pairs * pairs - s);
}

TEST(PairCounts, SameBitsAsThirtyTwoBitCountsWhereTheyFit) {
  std::mt19937_64 rng(20261218);
  auto uniform = [&rng](std::int64_t lo, std::int64_t hi) {
    return std::uniform_int_distribution<std::int64_t>(lo, hi)(rng);
  };
  int nan_results = 0;
  for (int trial = 0; trial < 300; ++trial) {
    // Up to 46,340 objects, whose pairs stay below 2^31; a few tiny ones.
    const std::int64_t n = trial % 10 == 0 ? uniform(0, 3) : uniform(2, 46340);
    const auto most_first = static_cast<std::int32_t>(uniform(1, 20));
    const auto most_second = static_cast<std::int32_t>(uniform(1, 20));
    const std::vector<std::int32_t> a =
        labels_of(n, [&](std::int64_t) { return static_cast<std::int32_t>(uniform(1, most_first)); });
    const std::vector<std::int32_t> b = labels_of(n, [&](std::int64_t i) {
      // Now and then a copy of the first, for indices of 1.
      return trial % 7 == 3 ? a[static_cast<std::size_t>(i)]
                            : static_cast<std::int32_t>(uniform(1, most_second));
    });
    const std::int64_t both = pairs_together_in_both(a.data(), b.data(), 1, n);
    const std::int64_t first = pairs_together(a.data(), 1, n);
    const std::int64_t second = pairs_together(b.data(), 1, n);
    const double got = agreement_of_pair_counts(both, first, second, n);
    const double before =
        index_from_32_bit_counts(static_cast<std::int32_t>(both), static_cast<std::int32_t>(first),
                                 static_cast<std::int32_t>(second), static_cast<std::int32_t>(n));
    EXPECT_TRUE(same_result(got, before))
        << "trial " << trial << " n " << n << ": " << got << " vs " << before;
    if (std::isnan(got)) ++nan_results;
  }
  // Both sides of 0/0 were met.
  EXPECT_GT(nan_results, 0);
  EXPECT_LT(nan_results, 300);
}

}  // namespace
}  // namespace varscreen
