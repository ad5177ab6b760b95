// The long-column rule (ward_long.hpp) against the straight version of it
// (reference::long_ward_centroids): the same
// centroids, bit for bit, on random, tie-heavy, offset, clustered and
// extreme-magnitude columns; and the column clustering past the exact
// engine's length, which takes the rule.

#include "cluster/one_column/ward_long.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <random>
#include <vector>

#include "cluster/engines/column_clustering.hpp"
#include "reference/routines.hpp"
#include "support/case_count.hpp"

namespace varscreen::ward_detail {
namespace {

using Rng = std::mt19937_64;

// The rule itself, on tables of its own.
struct LongRoom {
  // Sized once for columns of n values; the same room can then serve several runs with different
  // targets.
  explicit LongRoom(int n)
      : a(static_cast<std::size_t>(n)),
        b(a.size()),
        next(a.size()),
        gathered(a.size()),
        k0(a.size()),
        k1(a.size()),
        nodes(long_ward_nodes(n)) {}

  // Takes the length from the tables, so values must hold a.size() entries, stride apart. The
  // target may not exceed 20, the room in cent.
  std::vector<double> centroids(const double* values, std::ptrdiff_t stride, int target) {
    // Three tables are passed as null, so the long rule has to do its work without them.
    LongWardTables tables{
        {a.data(), b.data(), {k0.data(), k1.data()}, nullptr, nullptr, nullptr}, next.data(), nodes.data()};
    std::vector<double> cent(20);
    const int clusters = long_ward_centroids(values, stride, static_cast<int>(a.size()), target, tables,
                                             gathered.data(), cent.data());
    // Fewer clusters than the target come back when the column is shorter, so the result is cut to
    // the count returned.
    cent.resize(static_cast<std::size_t>(clusters));
    return cent;
  }

  // a must stay declared before the other members: they are built in this order, and most take
  // their length from a.size().
  std::vector<int> a, b, next;
  std::vector<double> gathered;
  std::vector<std::uint64_t> k0, k1;
  std::vector<LongWardNode> nodes;
};

std::vector<double> draw(int n, Rng& rng, const std::function<double(Rng&)>& value) {
  std::vector<double> v(static_cast<std::size_t>(n));
  for (double& x : v) x = value(rng);
  return v;
}

struct Kind {
  const char* name;
  std::function<double(Rng&)> value;
};

// The order matters: the stride test takes entry 0 as its plain column, and the bit-for-bit test
// draws all kinds from one generator. The near ties are four adjacent doubles from 1.0 up, so a
// column of 300 is full of exact ties and last-bit differences.
const std::vector<Kind>& kinds() {
  static const std::vector<Kind> all = {
      {"plain", [](Rng& r) { return std::normal_distribution<double>(0.0, 1.0)(r); }},
      {"one_decimal",
       [](Rng& r) { return std::round(std::normal_distribution<double>(0.0, 1.0)(r) * 10.0) / 10.0; }},
      {"offset", [](Rng& r) { return 1e6 + std::normal_distribution<double>(0.0, 1.0)(r); }},
      {"clustered",
       [](Rng& r) {
         // Group centres lie 50 apart, from 0 to 200, with a spread of 1, so the groups hardly
         // ever touch.
         const int group = std::uniform_int_distribution<int>(0, 4)(r);
         return group * 50.0 + std::normal_distribution<double>(0.0, 1.0)(r);
       }},
      {"near_ties", [](Rng& r) { return 1.0 + std::uniform_int_distribution<int>(0, 3)(r) * 0x1p-52; }},
      {"all_equal", [](Rng&) { return -0.1; }},
      {"zeros_of_both_signs", [](Rng& r) { return std::bernoulli_distribution(0.5)(r) ? 0.0 : -0.0; }},
      {"extreme_magnitudes",
       [](Rng& r) {
         // Squares leave the range of a double at both ends: 2^600 squares to infinity and 2^-600
         // to zero.
         const double sign = std::bernoulli_distribution(0.5)(r) ? 1.0 : -1.0;
         return sign * std::ldexp(1.0, std::uniform_int_distribution<int>(-1000, 1023)(r));
       }},
      {"near_overflow",
       [](Rng& r) {
         // Here even a plain sum can overflow, as with two values of 0.9 times the maximum.
         return std::numeric_limits<double>::max() * std::uniform_real_distribution<double>(-1.0, 1.0)(r);
       }},
  };
  return all;
}

// Going by bits tells 0.0 from -0.0 and lets a NaN match the same NaN, which == would not do.
bool same_bits(const std::vector<double>& a, const std::vector<double>& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (std::bit_cast<std::uint64_t>(a[i]) != std::bit_cast<std::uint64_t>(b[i])) return false;
  }
  return true;
}

TEST(WardLong, EqualsTheStraightRuleBitForBit) {
  const std::vector<int> lengths = {2, 3, 17, 300, test_support::case_count(2000, 400)};
  const std::vector<int> targets = {1, 2, 7, 20};
  Rng rng(20261218);
  for (const Kind& kind : kinds()) {
    for (const int n : lengths) {
      const std::vector<double> v = draw(n, rng, kind.value);
      // One room serves all four targets, so each later run starts on tables filled by the one
      // before and must not depend on what they hold.
      LongRoom room(n);
      for (const int target : targets) {
        const std::vector<double> expected = reference::long_ward_centroids(v, target);
        // A column cannot give more clusters than it has objects: 3 objects into 20 leave 3
        // centroids.
        EXPECT_EQ(static_cast<int>(expected.size()), std::min(n, target));
        EXPECT_TRUE(same_bits(room.centroids(v.data(), 1, target), expected))
            << kind.name << ", " << n << " objects into " << target;
      }
    }
  }
}

TEST(WardLong, ReadsStridedValuesAsContiguousOnes) {
  Rng rng(7);
  const int n = 1000;
  const std::vector<double> v = draw(n, rng, kinds()[0].value);
  // The gaps hold NaN, so a read that misses the stride would most likely show up in the
  // centroids.
  std::vector<double> strided(3 * static_cast<std::size_t>(n), std::numeric_limits<double>::quiet_NaN());
  for (std::size_t i = 0; i < v.size(); ++i) strided[3 * i] = v[i];
  LongRoom room(n);
  EXPECT_TRUE(same_bits(room.centroids(strided.data(), 3, 5), room.centroids(v.data(), 1, 5)));
}

// Past the exact engine's length: three groups far apart, each labelled
// as one cluster, whatever the order of the rows; and the same labels
// from a scratch that served a short column before.
TEST(WardLong, ColumnClusteringPastTheExactLengthFindsSeparatedGroups) {
  // Taken from the engine's own limit, so the column stays past it if that limit changes.
  const int n = column_exact_objects() + 1001;
  Rng rng(11);
  std::normal_distribution<double> noise(0.0, 1.0);
  std::vector<double> v(static_cast<std::size_t>(n));
  std::vector<int> group(v.size());
  for (std::size_t i = 0; i < v.size(); ++i) {
    group[i] = static_cast<int>(rng() % 3);
    // The centres are 1e6, 1e6 + 100 and 1e6 + 200 with noise of spread 1, so the right grouping
    // is beyond doubt.
    v[i] = 1e6 + group[i] * 100.0 + noise(rng);
  }
  ColumnScratch scratch;
  std::vector<std::int32_t> short_labels(500);
  // Run only to leave the scratch in a used state; its labels are not looked at.
  cluster_column(v.data(), 1, 500, 3, scratch, short_labels.data());
  std::vector<std::int32_t> labels(v.size());
  cluster_column(v.data(), 1, n, 3, scratch, labels.data());
  std::vector<std::int32_t> label_of_group(3, 0);
  for (std::size_t i = 0; i < v.size(); ++i) {
    std::int32_t& seen = label_of_group[static_cast<std::size_t>(group[i])];
    // Labels start at 1, so 0 means the group has not been met. Its first object sets the label:
    // if that is 2, every later object of the group must have 2 as well.
    if (seen == 0) seen = labels[i];
    ASSERT_EQ(labels[i], seen) << "object " << i;
  }
  // Which group gets which number is left open, so the labels are sorted before comparing. Two
  // groups sharing a label would give something like 1, 1, 2 and fail. Sorting loses the link to
  // the groups, so it has to follow the loop.
  std::sort(label_of_group.begin(), label_of_group.end());
  EXPECT_EQ(label_of_group, (std::vector<std::int32_t>{1, 2, 3}));

  ColumnScratch fresh;
  std::vector<std::int32_t> fresh_labels(v.size());
  cluster_column(v.data(), 1, n, 3, fresh, fresh_labels.data());
  EXPECT_EQ(fresh_labels, labels);
}

}  // namespace
}  // namespace varscreen::ward_detail
