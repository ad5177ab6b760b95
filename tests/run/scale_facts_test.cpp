// The margin check against a straight statement of it: an object is
// undecided when some other non-empty cluster's mean is nearer than its
// own by at most the margin, each mean recomputed at every use. Compared
// on generated partitions where the margin matters (values a few margins
// apart, empty clusters, objects without a cluster, NaN) and on an
// ordinary scale, where it warns of nothing.

#include "run/scale_facts.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace varscreen {
namespace {

// One variable's values as clustered and its labels.
struct Column {
  std::int32_t clusters = 0;
  std::vector<std::int32_t> labels;
  std::vector<double> values;
};

// The warnings of one variable (input column 0) as a screening gives them.
std::vector<Warning> warnings_of(const Column& c) {
  std::vector<std::int64_t> rows;
  for (std::size_t i = 0; i < c.values.size(); ++i) rows.push_back(static_cast<std::int64_t>(i));
  return scale_warnings({scale_facts(c.values.data(), c.labels.data(), c.values.size(), c.clusters)}, {0},
                        rows);
}

// The check for one variable as it reads, without sharing anything: the
// undecided objects.
std::vector<std::size_t> straight_undecided(const Column& e) {
  const std::size_t n = e.values.size();
  const auto clusters = static_cast<std::size_t>(e.clusters);
  std::vector<double> sum(clusters + 1, 0.0);
  std::vector<std::size_t> size(clusters + 1, 0);
  for (std::size_t i = 0; i < n; ++i) {
    const auto label = static_cast<std::size_t>(e.labels[i]);
    if (label < 1 || label > clusters) continue;
    sum[label] += e.values[i];
    size[label] += 1;
  }
  std::vector<std::size_t> undecided;
  for (std::size_t i = 0; i < n; ++i) {
    const auto own = static_cast<std::size_t>(e.labels[i]);
    if (own < 1 || own > clusters || size[own] == 0) continue;
    const double x = e.values[i];
    const double own_mean = sum[own] / static_cast<double>(size[own]);
    for (std::size_t c = 1; c <= clusters; ++c) {
      if (c == own || size[c] == 0) continue;
      const double mean = sum[c] / static_cast<double>(size[c]);
      const double distance = (x - mean) * (x - mean);
      const double own_distance = (x - own_mean) * (x - own_mean);
      if (distance < own_distance && own_distance - distance <= kRelocationMargin) {
        undecided.push_back(i);
        break;
      }
    }
  }
  return undecided;
}

ScaleFacts facts_of(const Column& c) {
  return scale_facts(c.values.data(), c.labels.data(), c.values.size(), c.clusters);
}

// One variable of n working objects: an object without a cluster at 0,
// so that the values span far more than the margin, and the others on a
// grid of `step` near 1 with labels drawn from 0..clusters (0 is no
// cluster; the upper half of the labels left empty when asked), a few of
// them NaN or infinite when asked.
Column generated(std::mt19937_64& random, std::size_t n, int clusters, double step, bool empty_clusters,
                 bool with_nan, bool with_infinite = false) {
  Column e;
  e.clusters = clusters;
  e.labels.push_back(0);
  e.values.push_back(0.0);
  const int used = empty_clusters ? std::max(1, clusters / 2) : clusters;
  for (std::size_t i = 1; i < n; ++i) {
    const auto label = static_cast<std::int32_t>(1 + random() % static_cast<std::uint64_t>(used));
    e.labels.push_back(random() % 10 == 0 ? 0 : label);
    double value = 1.0 + step * static_cast<double>(random() % 7);
    if (with_nan && random() % 20 == 0) value = std::numeric_limits<double>::quiet_NaN();
    if (with_infinite && random() % 30 == 0) value = (random() % 2 == 0 ? 1.0 : -1.0) * INFINITY;
    e.values.push_back(value);
  }
  return e;
}

TEST(ScaleFacts, FindsTheUndecidedObjectsAsTheStraightCheckDoes) {
  std::mt19937_64 random(21);
  int warned = 0;
  int quiet = 0;
  for (int trial = 0; trial < 4000; ++trial) {
    // Steps near the square root of the margin put differences of squared
    // distances on either side of it.
    const double step = std::sqrt(kRelocationMargin) * (0.2 + 0.05 * static_cast<double>(trial % 40));
    const Column e = generated(random, 4 + static_cast<std::size_t>(trial % 40), 2 + trial % 7, step,
                               trial % 3 == 0, trial % 5 == 0, trial % 7 == 3);
    const std::vector<std::size_t> expected = straight_undecided(e);
    ASSERT_EQ(facts_of(e).undecided, expected) << trial;
    const std::vector<Warning> warnings = warnings_of(e);
    ASSERT_EQ(warnings.size(), expected.empty() ? 0U : 1U) << trial;
    if (!expected.empty()) {
      EXPECT_EQ(warnings.front().code, WarningCode::margin_decided_objects);
      EXPECT_EQ(warnings.front().variables, (std::vector<std::int64_t>{0}));
      EXPECT_EQ(warnings.front().rows.size(), expected.size());
      EXPECT_EQ(warnings.front().message.rfind("column 1 (counted from 1): ", 0), 0U)
          << warnings.front().message;
    }
    ++(expected.empty() ? quiet : warned);
  }
  // Both outcomes were compared, each many times.
  EXPECT_GT(warned, 400);
  EXPECT_GT(quiet, 400);
}

// Two clusters with the very same mean, and a third beyond them that an
// object of either is nearer by less than the margin. Whichever of the
// two sorts first, the object's neighbour in the order of the means is
// the other, exactly as near as its own: the check must look past it.
TEST(ScaleFacts, LooksPastAClusterWithTheSameMeanAsTheObjectsOwn) {
  const double h = std::ldexp(1.0, -14);
  const double epsilon = std::ldexp(1.0, -20);  // nearer by 4 h epsilon = 2^-32, within the margin
  for (const auto& [own, twin] : {std::pair{1, 2}, std::pair{2, 1}}) {
    Column e;
    e.clusters = 3;
    // An object without a cluster at 0 keeps the span ordinary; the own
    // cluster and its twin both have the mean 1 exactly, the third 1 + 2h.
    e.labels = {0, own, own, twin, twin, 3, 3};
    e.values = {0.0, 1.0 - h - epsilon, 1.0 + h + epsilon, 1.0 - h, 1.0 + h, 1.0 + 2 * h, 1.0 + 2 * h};
    const std::vector<std::size_t> expected = straight_undecided(e);
    ASSERT_FALSE(expected.empty()) << own;
    EXPECT_EQ(facts_of(e).undecided, expected) << own;
  }
}

// An object nearer another cluster's mean by exactly the margin stays
// where it is (the relocation moves it only when nearer by more), so the
// margin decided it; one nearer by a hair more than the margin would have
// moved. Cluster 1 is {-d, d}, mean 0; cluster 2 is {d, d}, mean d; the
// object at d in cluster 1 is nearer cluster 2 by d * d.
TEST(ScaleFacts, AnObjectNearerByExactlyTheMarginIsUndecided) {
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
    Column e;
    e.clusters = 2;
    // An object without a cluster at 10 keeps the span ordinary.
    e.labels = {0, 1, 1, 2, 2};
    e.values = {10.0, -c.d, c.d, c.d, c.d};
    EXPECT_EQ(straight_undecided(e).empty(), !c.undecided) << c.d;
    EXPECT_EQ(facts_of(e).undecided, c.undecided ? std::vector<std::size_t>{2} : std::vector<std::size_t>{})
        << c.d;
    // The warning names the object by its input row.
    const std::vector<Warning> warnings = scale_warnings({facts_of(e)}, {6}, {40, 30, 20, 10, 0});
    ASSERT_EQ(warnings.size(), c.undecided ? 1U : 0U) << c.d;
    if (c.undecided) {
      EXPECT_EQ(warnings.front().variables, (std::vector<std::int64_t>{6}));
      EXPECT_EQ(warnings.front().rows, (std::vector<std::int64_t>{20}));
      EXPECT_NE(warnings.front().message.find("column 7 (counted from 1): 1 object is"), std::string::npos)
          << warnings.front().message;
    }
  }
}

// Each kind of scale named for the variables it concerns, and nothing on
// an ordinary scale: small values (span 1e-5), values whose squared
// distances overflow, two clusters far apart.
TEST(ScaleFacts, NamesEachKindOfScaleAndNothingOnAnOrdinaryScale) {
  const struct {
    const char* name;
    std::vector<double> values;
    bool small;
    bool large;
  } cases[] = {
      {"small", {0.0, 1e-6, 9e-6, 1e-5}, true, false},
      {"ordinary", {0.0, 1.0, 10.0, 11.0}, false, false},
      {"large", {0.0, 1e154, 1e155, 1.1e155}, false, true},
      {"large, negative", {-1.2e154, -1e154, 1e154, 1.1e154}, false, true},
      {"large, but squares finite", {0.0, 1e150, 1e151, 1.1e151}, false, false},
  };
  for (const auto& c : cases) {
    Column e;
    e.clusters = 2;
    e.labels = {1, 1, 2, 2};
    e.values = c.values;
    const ScaleFacts facts = facts_of(e);
    EXPECT_EQ(facts.small_values, c.small) << c.name;
    EXPECT_EQ(facts.large_values, c.large) << c.name;
    const std::vector<Warning> warnings = warnings_of(e);
    std::vector<WarningCode> codes;
    for (const Warning& w : warnings) codes.push_back(w.code);
    std::vector<WarningCode> expected;
    if (c.small) expected.push_back(WarningCode::small_values);
    if (c.large) expected.push_back(WarningCode::large_values);
    EXPECT_EQ(codes, expected) << c.name;
  }
}

}  // namespace
}  // namespace varscreen
