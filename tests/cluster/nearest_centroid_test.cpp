// The vector scans for the nearest centroid against the straight scans:
// the same pick for every distance pattern (ties, distances within the
// relocation margin of each other, NaN, values beyond the start values),
// and the one-column relocation with every way of search this machine
// runs giving the same labels, centroid bits and passes.

#include "cluster/kernels/nearest_centroid.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <vector>

#include "cluster/engines/kmeans_internal.hpp"
#include "cluster/one_column/column_kmeans.hpp"
#include "support/crowded_centroids.hpp"

namespace varscreen {
namespace {

using nearest_centroid::Centroids;
using nearest_centroid::Distances;
using nearest_centroid::kLanes;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// The straight initial scan over the distances.
int straight_initial(const Distances& d, int ncl, double start) {
  int jbest = 0;
  double dmin = start;
  for (int j = 0; j < ncl; ++j) {
    if (d.value[static_cast<std::size_t>(j)] < dmin) {
      jbest = j + 1;
      dmin = d.value[static_cast<std::size_t>(j)];
    }
  }
  return jbest;
}

// The crowded centroids side by side, NaN in the lanes beyond them.
Centroids crowded_centroids(std::mt19937_64& random, int ncl, double x) {
  const std::vector<double> values = test_support::crowded_centroids(random, ncl, x);
  Centroids c;
  for (std::size_t j = 0; j < values.size(); ++j) c.value[j] = values[j];
  return c;
}

template <int W>
void expect_same_picks(std::uint64_t seed) {
  std::mt19937_64 random(seed);
  const double starts[] = {kmeans_internal::kInitialStart, kmeans_internal::kPassStart, kInf, 1e-7, 3e-8};
  for (int round = 0; round < 200000; ++round) {
    const int ncl = 1 + static_cast<int>(random() % kMaxClusters);
    const double x = random() % 10 == 0 ? kNaN : std::ldexp(static_cast<double>(random() % 1000), -5);
    const Centroids c = crowded_centroids(random, ncl, x);
    Distances d;
    const double m = nearest_centroid::distances_and_least<W>(x, c, nearest_centroid::lanes_for(ncl), d);
    for (int j = 0; j < ncl; ++j) {
      const double diff = x - c.value[static_cast<std::size_t>(j)];
      ASSERT_EQ(std::bit_cast<std::uint64_t>(d.value[static_cast<std::size_t>(j)]),
                std::bit_cast<std::uint64_t>(diff * diff));
    }
    for (const double start : starts) {
      ASSERT_EQ(nearest_centroid::pick_initial(d, m, start), straight_initial(d, ncl, start))
          << "round " << round << ", start " << start;
      ASSERT_EQ(nearest_centroid::pick_relocation(d, m, ncl, start),
                nearest_centroid::scan_relocation(d, ncl, start))
          << "round " << round << ", start " << start;
    }
  }
}

TEST(NearestCentroid, PicksWhatTheStraightScansPick) {
  expect_same_picks<2>(1);
  expect_same_picks<4>(2);
}

// A chain of wins within the margin: the last winner is not the least
// distance, so the vector pick must defer to the straight scan.
TEST(NearestCentroid, MarginChainsEndWhereTheStraightScanEnds) {
  Distances d;
  d.value.fill(kNaN);
  // 1.0, then 1.0 - 0.6e-8 (no win: within the margin), then 1.0 - 1.2e-8
  // (wins), then 1.0 - 1.5e-8, the least, within the margin of the last
  // winner: the scan ends on the third.
  const double values[] = {1.0, 1.0 - 0.6e-8, 1.0 - 1.2e-8, 1.0 - 1.5e-8};
  for (int j = 0; j < 4; ++j) d.value[static_cast<std::size_t>(j)] = values[j];
  EXPECT_EQ(nearest_centroid::scan_relocation(d, 4, kmeans_internal::kPassStart), 3);
  EXPECT_EQ(nearest_centroid::pick_relocation(d, 1.0 - 1.5e-8, 4, kmeans_internal::kPassStart), 3);
  EXPECT_EQ(nearest_centroid::pick_initial(d, 1.0 - 1.5e-8, kmeans_internal::kInitialStart), 4);
}

struct ColumnRun {
  std::vector<std::int32_t> labels;
  std::vector<std::uint64_t> centroids;
  std::int32_t passes = 0;
  bool operator==(const ColumnRun&) const = default;
};

std::uint64_t entry_bits(double v) {
  // Which NaN an operation on two NaN passes on is up to the compiler.
  return std::isnan(v) ? 0x7FF8000000000000u : std::bit_cast<std::uint64_t>(v);
}

ColumnRun run_column(const std::vector<double>& x, std::vector<double> cent, CentroidSearch search,
                     std::int32_t max_passes) {
  ColumnRun run;
  run.labels.assign(x.size(), 0);
  run.passes =
      column_kmeans(x.data(), 1, static_cast<std::int32_t>(x.size()), static_cast<std::int32_t>(cent.size()),
                    cent.data(), 1, run.labels.data(), max_passes, search);
  for (const double c : cent) run.centroids.push_back(entry_bits(c));
  return run;
}

TEST(NearestCentroid, ColumnRelocationIsTheSameAtEveryWidth) {
  std::mt19937_64 random(20261216);
  for (int round = 0; round < 3000; ++round) {
    const int n = 1 + static_cast<int>(random() % 600);
    const int ncl = 1 + static_cast<int>(random() % kMaxClusters);
    const int kind = static_cast<int>(random() % 6);
    const double scale = std::ldexp(1.0, static_cast<int>(random() % 30) - 20);
    std::vector<double> x(static_cast<std::size_t>(n));
    for (double& v : x) {
      switch (kind) {
        case 0:  // Likert
          v = static_cast<double>(1 + random() % 5);
          break;
        case 1:  // a grid finer than the margin allows to tell apart
          v = static_cast<double>(random() % 50) * 1e-5 * scale;
          break;
        case 2:  // beyond the start values
          v = static_cast<double>(static_cast<std::int64_t>(random() % 2000001) - 1000000) * 1e3;
          break;
        case 3:  // evenly spaced
          v = static_cast<double>(&v - x.data()) * scale;
          break;
        default:
          v = std::ldexp(static_cast<double>(random() % 1000000), -10) * scale;
          break;
      }
      if (random() % 200 == 0) v = random() % 2 ? kNaN : kInf;
    }
    std::vector<double> cent(static_cast<std::size_t>(ncl));
    for (double& c : cent) {
      c = random() % 3 == 0 ? 0.0 : x[static_cast<std::size_t>(random() % x.size())];
    }
    const std::int32_t max_passes =
        random() % 4 == 0 ? static_cast<std::int32_t>(random() % 3) : kmeans_internal::kMaxRelocationPasses;
    const ColumnRun straight = run_column(x, cent, CentroidSearch::Straight, max_passes);
    for (const CentroidSearch search :
         {CentroidSearch::Lanes2, CentroidSearch::Lanes4, CentroidSearch::Vector4, CentroidSearch::Vector8,
          CentroidSearch::Widest}) {
      if (!runs(search)) continue;
      ASSERT_EQ(run_column(x, cent, search, max_passes), straight)
          << "round " << round << ", search " << static_cast<int>(search);
    }
  }
}

}  // namespace
}  // namespace varscreen
