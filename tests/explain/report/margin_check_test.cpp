// The margin check against a straight statement of it: an object is
// undecided when some other non-empty cluster's mean is nearer than its
// own by at most the margin, each mean recomputed at every use. Compared
// on generated partitions where the margin matters (values a few margins
// apart, empty clusters, objects without a cluster, NaN) and on an
// ordinary scale, where it warns of nothing.

#include "explain/report/margin_check.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "explain/report/explanation.hpp"

namespace varscreen::explain {
namespace {

// The check for one variable as it reads, without sharing anything.
bool straight_undecided(const Explanation& e, std::size_t k) {
  const std::size_t n = e.working();
  const auto clusters = static_cast<std::size_t>(e.clusters);
  std::vector<double> sum(clusters + 1, 0.0);
  std::vector<std::size_t> size(clusters + 1, 0);
  for (std::size_t i = 0; i < n; ++i) {
    const auto label = static_cast<std::size_t>(e.label(i, k));
    if (label < 1 || label > clusters) continue;
    sum[label] += e.value(i, k);
    size[label] += 1;
  }
  for (std::size_t i = 0; i < n; ++i) {
    const auto own = static_cast<std::size_t>(e.label(i, k));
    if (own < 1 || own > clusters || size[own] == 0) continue;
    const double x = e.value(i, k);
    const double own_mean = sum[own] / static_cast<double>(size[own]);
    for (std::size_t c = 1; c <= clusters; ++c) {
      if (c == own || size[c] == 0) continue;
      const double mean = sum[c] / static_cast<double>(size[c]);
      const double distance = (x - mean) * (x - mean);
      const double own_distance = (x - own_mean) * (x - own_mean);
      if (distance < own_distance && own_distance - distance <= kRelocationMargin) return true;
    }
  }
  return false;
}

// One variable of n working objects: an object without a cluster at 0,
// so that the values span far more than the margin, and the others on a
// grid of `step` near 1 with labels drawn from 0..clusters (0 is no
// cluster; the upper half of the labels left empty when asked), a few of
// them NaN or infinite when asked.
Explanation generated(std::mt19937_64& random, std::size_t n, int clusters, double step, bool empty_clusters,
                      bool with_nan, bool with_infinite = false) {
  Explanation e;
  e.clusters = clusters;
  e.result.variables.push_back(0);
  e.result.working_rows.push_back(0);
  e.result.labels.push_back(0);
  e.working_values.push_back(0.0);
  const int used = empty_clusters ? std::max(1, clusters / 2) : clusters;
  for (std::size_t i = 1; i < n; ++i) {
    e.result.working_rows.push_back(static_cast<std::int64_t>(i));
    const auto label = static_cast<std::int32_t>(1 + random() % static_cast<std::uint64_t>(used));
    e.result.labels.push_back(random() % 10 == 0 ? 0 : label);
    double value = 1.0 + step * static_cast<double>(random() % 7);
    if (with_nan && random() % 20 == 0) value = std::numeric_limits<double>::quiet_NaN();
    if (with_infinite && random() % 30 == 0) value = (random() % 2 == 0 ? 1.0 : -1.0) * INFINITY;
    e.working_values.push_back(value);
  }
  return e;
}

TEST(MarginCheck, FindsTheUndecidedObjectsAsTheStraightCheckDoes) {
  std::mt19937_64 random(21);
  int warned = 0;
  int quiet = 0;
  for (int trial = 0; trial < 4000; ++trial) {
    // Steps near the square root of the margin put differences of squared
    // distances on either side of it.
    const double step = std::sqrt(kRelocationMargin) * (0.2 + 0.05 * static_cast<double>(trial % 40));
    const Explanation e = generated(random, 4 + static_cast<std::size_t>(trial % 40), 2 + trial % 7, step,
                                    trial % 3 == 0, trial % 5 == 0, trial % 7 == 3);
    const bool expected = straight_undecided(e, 0);
    const std::vector<std::string> warnings = margin_warnings(e);
    ASSERT_EQ(warnings.size(), expected ? 1U : 0U) << trial;
    if (expected) {
      EXPECT_NE(warnings.front().find("variable 1: an object is nearer another cluster's mean"),
                std::string::npos);
    }
    ++(expected ? warned : quiet);
  }
  // Both outcomes were compared, each many times.
  EXPECT_GT(warned, 400);
  EXPECT_GT(quiet, 400);
}

// Two clusters with the very same mean, and a third beyond them that an
// object of either is nearer by less than the margin. Whichever of the
// two sorts first, the object's neighbour in the order of the means is
// the other, exactly as near as its own: the check must look past it.
TEST(MarginCheck, LooksPastAClusterWithTheSameMeanAsTheObjectsOwn) {
  const double h = std::ldexp(1.0, -14);
  const double epsilon = std::ldexp(1.0, -20);  // nearer by 4 h epsilon = 2^-32, within the margin
  for (const auto& [own, twin] : {std::pair{1, 2}, std::pair{2, 1}}) {
    Explanation e;
    e.clusters = 3;
    e.result.variables = {0};
    // An object without a cluster at 0 keeps the span ordinary; the own
    // cluster and its twin both have the mean 1 exactly, the third 1 + 2h.
    e.result.labels = {0, own, own, twin, twin, 3, 3};
    e.working_values = {0.0,     1.0 - h - epsilon, 1.0 + h + epsilon, 1.0 - h,
                        1.0 + h, 1.0 + 2 * h,       1.0 + 2 * h};
    e.result.working_rows = {0, 1, 2, 3, 4, 5, 6};
    ASSERT_TRUE(straight_undecided(e, 0)) << own;
    const std::vector<std::string> warnings = margin_warnings(e);
    ASSERT_EQ(warnings.size(), 1U) << own;
    EXPECT_EQ(warnings.front().rfind("variable 1: an object is nearer another cluster's mean", 0), 0U)
        << warnings.front();
  }
}

// An object nearer another cluster's mean by exactly the margin stays
// where it is (the relocation moves it only when nearer by more), so the
// margin decided it; one nearer by a hair more than the margin would have
// moved. Cluster 1 is {-d, d}, mean 0; cluster 2 is {d, d}, mean d; the
// object at d in cluster 1 is nearer cluster 2 by d * d.
TEST(MarginCheck, AnObjectNearerByExactlyTheMarginIsUndecided) {
  const double d = 1e-4;
  ASSERT_EQ(d * d, kRelocationMargin);  // the fixture's premise
  const struct {
    double d;
    bool undecided;
  } cases[] = {
      {d, true},
      {std::nextafter(d, 0.0), true},
      {std::nextafter(d, 1.0), false},
  };
  for (const auto& c : cases) {
    Explanation e;
    e.clusters = 2;
    e.result.variables = {0};
    // An object without a cluster at 10 keeps the span ordinary.
    e.result.labels = {0, 1, 1, 2, 2};
    e.working_values = {10.0, -c.d, c.d, c.d, c.d};
    e.result.working_rows = {0, 1, 2, 3, 4};
    EXPECT_EQ(straight_undecided(e, 0), c.undecided) << c.d;
    EXPECT_EQ(margin_warnings(e).size(), c.undecided ? 1U : 0U) << c.d;
  }
}

TEST(MarginCheck, NamesTheVariablesOfSmallScaleAndWarnsOfNothingOnAnOrdinaryScale) {
  Explanation e;
  e.clusters = 2;
  e.result.variables = {0, 1};
  e.result.working_rows = {0, 1, 2, 3};
  // Variable 1 spans 1e-5 (its square below 1e4 margins); variable 2 has
  // two clusters far apart.
  e.result.labels = {1, 1, 2, 2, 1, 1, 2, 2};
  e.working_values = {0.0, 1e-6, 9e-6, 1e-5, 0.0, 1.0, 10.0, 11.0};
  const std::vector<std::string> warnings = margin_warnings(e);
  ASSERT_EQ(warnings.size(), 1U);
  EXPECT_EQ(warnings.front().rfind("variable 1: the values span so little", 0), 0U) << warnings.front();
}

}  // namespace
}  // namespace varscreen::explain
