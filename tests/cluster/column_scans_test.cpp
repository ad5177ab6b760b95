// The scans over a column's objects, for every way of search this machine
// runs: the initial label and the relocation pick of each object, and the
// object a pass moves next from given labels; first on cases worked out by
// hand (ties, equal centroids, objects half way between two centroids,
// distances within the margin of each other across the vectors'
// boundaries, NaN and infinite values, values beyond the start values, 1
// and 20 clusters), then against the straight scans on crowded random
// centroids.

#include "cluster/kernels/column_scans.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "cluster/kernels/nearest_centroid.hpp"
#include "cluster/one_column/column_kmeans.hpp"
#include "core/capacities.hpp"
#include "support/crowded_centroids.hpp"

namespace varscreen {
namespace {

using nearest_centroid::Centroids;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

constexpr CentroidSearch kSearches[] = {CentroidSearch::Straight, CentroidSearch::Lanes2,
                                        CentroidSearch::Lanes4,   CentroidSearch::Vector4,
                                        CentroidSearch::Vector8,  CentroidSearch::Widest};

std::string name_of(CentroidSearch search) {
  switch (search) {
    case CentroidSearch::Straight:
      return "straight";
    case CentroidSearch::Lanes2:
      return "lanes2";
    case CentroidSearch::Lanes4:
      return "lanes4";
    case CentroidSearch::Vector4:
      return "vector4";
    case CentroidSearch::Vector8:
      return "vector8";
    case CentroidSearch::Widest:
      return "widest";
  }
  return "?";
}

Centroids centroids_of(const std::vector<double>& values) {
  Centroids c;
  for (std::size_t j = 0; j < values.size(); ++j) c.value[j] = values[j];
  return c;
}

// Each object's initial label and relocation pick (0: it stays) by one
// way of search. The labels the pick is compared with are -1, which no
// pick equals, so every object the pass would move is reported.
struct Picks {
  std::vector<std::int32_t> initial;
  std::vector<int> relocation;
};

Picks picks_of(CentroidSearch search, const std::vector<double>& x, const Centroids& c, int ncl) {
  const column_scans::Scans& scans = column_scans::scans_for(search);
  const column_scans::Column column{x.data(), 1, static_cast<std::int32_t>(x.size())};
  Picks picks;
  picks.initial.assign(x.size(), 0);
  scans.assign(column, c, ncl, picks.initial.data());
  picks.relocation.assign(x.size(), 0);
  const std::vector<std::int32_t> unplaced(x.size(), -1);
  int to = 0;
  for (std::int32_t i = scans.next_move(column, 0, c, ncl, unplaced.data(), &to); i < column.n;
       i = scans.next_move(column, i + 1, c, ncl, unplaced.data(), &to)) {
    picks.relocation[static_cast<std::size_t>(i)] = to;
  }
  return picks;
}

struct HandCase {
  const char* what;
  double x;
  std::vector<double> centroids;
  int initial;     // the initial assignment's label
  int relocation;  // a pass's pick, 0 when the object stays
};

// Distances from x = 0 to 1 - a are 1 - 2a, rounded: so 1 - 0.25e-8 lies
// 0.5e-8 nearer than 1, within the margin, and 1 - 1e-8 2e-8 nearer.
const HandCase kHandCases[] = {
    {"one cluster", 3.0, {5.0}, 1, 1},
    {"one cluster, NaN value", kNaN, {5.0}, 1, 0},
    {"equal centroids: the first", 0.0, {2.0, 2.0, 2.0}, 1, 1},
    {"equal nearest after a far one", 1.25, {3.0, 1.0, 1.0}, 2, 2},
    {"half way between two", 1.0, {0.0, 2.0}, 1, 1},
    {"half way, the other order", 1.0, {2.0, 0.0}, 1, 1},
    {"half way after a far one", 1.0, {5.0, 2.0, 0.0}, 2, 2},
    {"nearer by less than the margin", 0.0, {1.0, 1.0 - 0.25e-8}, 2, 1},
    {"nearer by more than the margin", 0.0, {1.0, 1.0 - 1e-8}, 2, 2},
    {"a chain of wins within the margin", 0.0, {1.0, 1.0 - 0.3e-8, 1.0 - 0.6e-8, 1.0 - 0.75e-8}, 4, 3},
    {"within the margin across 4 lanes", 0.0, {9.0, 9.0, 9.0, 1.0, 1.0 - 0.25e-8}, 5, 4},
    {"tie across 8 lanes", 1.0, {10, 10, 10, 10, 10, 10, 10, 1.0, 1.0}, 8, 8},
    {"within the margin across 8 lanes",
     0.0,
     {9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 1.0, 1.0 - 0.25e-8},
     17,
     16},
    {"NaN centroid first", 1.0, {kNaN, 2.0, 1.0}, 3, 3},
    {"NaN value", kNaN, {0.0, 1.0}, 1, 0},
    {"infinite value", kInf, {0.0, 1.0}, 1, 0},
    {"infinite centroid", 0.0, {kInf, 3.0}, 2, 2},
    {"only infinite centroids", 0.0, {-kInf, kInf}, 1, 0},
    {"every distance overflows", 1e160, {-1e160, 0.0, 1e159}, 1, 0},
    {"one distance does not overflow", 1e160, {-1e160, 0.0, 1e160}, 3, 3},
    {"beyond the pass's start", 1e6, {-1.0, 0.0}, 2, 2},
    {"beyond the initial start", 1e7, {-1.0, 0.0}, 2, 2},
    {"twenty clusters, the last nearest",
     20.4,
     {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20},
     20,
     20},
    {"twenty clusters, half way",
     10.5,
     {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20},
     10,
     10},
    {"twenty clusters, within the margin at the end",
     0.0,
     {9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 1.0, 1.0 - 0.25e-8},
     20,
     19},
};

TEST(ColumnScans, HandCasesAtEveryWidth) {
  for (const CentroidSearch search : kSearches) {
    if (!runs(search)) continue;
    for (const HandCase& hand : kHandCases) {
      const int ncl = static_cast<int>(hand.centroids.size());
      const Picks picks = picks_of(search, {hand.x}, centroids_of(hand.centroids), ncl);
      EXPECT_EQ(picks.initial[0], hand.initial) << name_of(search) << ": " << hand.what;
      EXPECT_EQ(picks.relocation[0], hand.relocation) << name_of(search) << ": " << hand.what;
    }
  }
}

// The widest search is one that runs, and x86 machines with the vector
// extensions do run the wider ones (a plain check that the test above
// covers them here).
TEST(ColumnScans, WidestRunsHere) {
  EXPECT_TRUE(runs(column_scans::widest_search()));
  EXPECT_NE(column_scans::widest_search(), CentroidSearch::Widest);
  EXPECT_NE(column_scans::widest_search(), CentroidSearch::Straight);
#if defined(__x86_64__)
  if (__builtin_cpu_supports("avx2")) {
    EXPECT_TRUE(runs(CentroidSearch::Vector4));
  }
  if (__builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512dq") &&
      __builtin_cpu_supports("avx512vl") && __builtin_cpu_supports("avx512bw")) {
    EXPECT_TRUE(runs(CentroidSearch::Vector8));
    EXPECT_EQ(column_scans::widest_search(), CentroidSearch::Vector8);
  }
#endif
}

TEST(ColumnScans, CrowdedCentroidsGiveTheStraightPicksAtEveryWidth) {
  std::mt19937_64 random(20261216);
  for (int round = 0; round < 20000; ++round) {
    const int ncl = 1 + round % kMaxClusters;
    const double centre = std::ldexp(static_cast<double>(random() % 1000), -5);
    const Centroids c = centroids_of(test_support::crowded_centroids(random, ncl, centre));
    // Objects at the centre the distances crowd around, near it, far
    // beyond the start values, NaN and infinite.
    std::vector<double> x = {centre, centre + 0x1p-40, centre - 1e-9, 3e6, -1e7, kNaN, kInf, -kInf};
    for (int k = 0; k < 8; ++k) x.push_back(centre + std::ldexp(static_cast<double>(random() % 64) - 32, -6));
    const Picks straight = picks_of(CentroidSearch::Straight, x, c, ncl);
    for (std::size_t i = 0; i < x.size(); ++i) {
      ASSERT_EQ(straight.initial[i], nearest_centroid::straight_initial_label(x[i], c, ncl));
      ASSERT_EQ(straight.relocation[i], nearest_centroid::straight_relocation_pick(x[i], c, ncl));
    }
    // Labels that are every object's pick already (or any label where the
    // pass picks none), then one object's label changed: a pass moves no
    // object, then that one alone.
    std::vector<std::int32_t> settled(x.size());
    for (std::size_t i = 0; i < x.size(); ++i)
      settled[i] = straight.relocation[i] == 0 ? 7 : straight.relocation[i];
    const auto changed = static_cast<std::int32_t>(random() % x.size());
    std::vector<std::int32_t> one_off = settled;
    one_off[static_cast<std::size_t>(changed)] = -1;
    const bool changed_moves = straight.relocation[static_cast<std::size_t>(changed)] != 0;
    const column_scans::Column column{x.data(), 1, static_cast<std::int32_t>(x.size())};
    for (const CentroidSearch search : kSearches) {
      if (!runs(search)) continue;
      const Picks picks = picks_of(search, x, c, ncl);
      ASSERT_EQ(picks.initial, straight.initial) << name_of(search) << ", round " << round;
      ASSERT_EQ(picks.relocation, straight.relocation) << name_of(search) << ", round " << round;
      const column_scans::Scans& scans = column_scans::scans_for(search);
      int to = 0;
      ASSERT_EQ(scans.next_move(column, 0, c, ncl, settled.data(), &to), column.n) << name_of(search);
      ASSERT_EQ(scans.next_move(column, 0, c, ncl, one_off.data(), &to), changed_moves ? changed : column.n)
          << name_of(search);
      if (changed_moves) {
        ASSERT_EQ(to, straight.relocation[static_cast<std::size_t>(changed)]);
        ASSERT_EQ(scans.next_move(column, changed + 1, c, ncl, one_off.data(), &to), column.n);
      }
    }
  }
}

}  // namespace
}  // namespace varscreen
