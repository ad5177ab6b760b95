#include "cluster/engines/kmeans.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "cluster/engines/kmeans_internal.hpp"
#include "reference/routines.hpp"

namespace varscreen {
namespace {

using kmeans_internal::kMaxRelocationPasses;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

using Limited = std::int32_t (*)(Workspace&, std::int32_t);

struct Version {
  const char* name;
  Limited run;
};
void PrintTo(const Version& version, std::ostream* os) {
  *os << version.name;
}

class Kmeans : public ::testing::TestWithParam<Version> {
 protected:
  std::int32_t run(Workspace& ws, std::int32_t max_passes = kMaxRelocationPasses) {
    return GetParam().run(ws, max_passes);
  }
};

// Bits equal, so that -0.0 differs from 0.0 and NaN equals NaN.
bool same_bits(double a, double b) {
  return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b);
}

// One case: objects (rows of cdata, nvar columns), starting centroid rows,
// and the expected labels, centroid rows and number of passes.
struct Case {
  std::string name;
  int nvar;
  std::vector<std::vector<double>> objects;
  std::vector<std::vector<double>> start;
  std::vector<int> labels;
  std::vector<std::vector<double>> cent;
  int passes;
};

std::unique_ptr<Workspace> load(const Case& c) {
  auto ws = std::make_unique<Workspace>();
  ws->nsub = static_cast<int>(c.objects.size());
  ws->nvar = c.nvar;
  ws->ncl = static_cast<int>(c.start.size());
  for (int i = 1; i <= ws->nsub; ++i) {
    for (int k = 1; k <= c.nvar; ++k) ws->cdata(i, k) = c.objects[i - 1][k - 1];
  }
  for (int j = 1; j <= ws->ncl; ++j) {
    for (int k = 1; k <= c.nvar; ++k) ws->cent(j, k) = c.start[j - 1][k - 1];
  }
  return ws;
}

TEST_P(Kmeans, WorkedCases) {
  const double tiny = std::ldexp(1.0, -29);  // (1 + 2^-30)^2 rounds to 1 + 2^-29
  const std::vector<Case> cases = {
      // Initial tie to cluster 1; object 3 moves and both rows are updated.
      {"worked example 1", 1, {{0}, {0}, {3}, {4}}, {{0}, {6}}, {1, 1, 2, 2}, {{0}, {3.5}}, 2},
      // All start in cluster 2; cluster 1 is rebuilt at the origin and each
      // object leaves for it at an exact tie.
      {"worked example 2", 1, {{0}, {0}, {0}}, {{1}, {0}}, {1, 1, 1}, {{0}, {0}}, 2},
      {"one cluster", 1, {{1}, {2}, {3}, {6}}, {{100}}, {1, 1, 1, 1}, {{3}}, 1},
      // Cluster 2 is empty after the initial assignment. Object 1 moves into
      // it, and the row becomes object 1's value 5; object 2 then moves
      // too, at distance 1 from that row (from the origin, 36, it would
      // have stayed with cluster 1 at 5.75^2).
      {"move into an empty cluster",
       1,
       {{5}, {6}, {12}, {12}, {12}, {12}, {13}, {13}, {14}},
       {{11}, {1000}},
       {2, 2, 1, 1, 1, 1, 1, 1, 1},
       {{88.0 / 7.0}, {5.5}},
       2},
      // Object 1 starts in cluster 1 by a tie. Cluster 2 is closer by less
      // than the margin (1 against 1 + 2^-29), so object 1 stays.
      {"own lower cluster kept within the margin",
       1,
       {{0}, {2 + tiny}, {-1}},
       {{1}, {-1}},
       {1, 1, 2},
       {{1 + tiny / 2}, {-1}},
       1},
      // The mirror: object 1 is in cluster 2, and cluster 1, farther by
      // less than the margin, takes it: the own cluster has no precedence.
      {"own higher cluster lost within the margin",
       1,
       {{0}, {-(2 + tiny)}, {1}},
       {{1}, {-0.5}},
       {1, 2, 1},
       {{0.5}, {-(2 + tiny)}},
       2},
      // A third starting row left at the origin is a centroid like any other.
      {"starting row at the origin", 1, {{-1}, {4}, {9}}, {{5}, {10}, {0}}, {3, 1, 2}, {{4}, {9}, {-1}}, 1},
      // Object 1 is at 10^14 or more from every starting row (the start value
      // is 9.9 x 10^12): it takes the nearest, cluster 3, rather than
      // cluster 1 or a label carried over.
      {"beyond the initial start value", 1, {{4e7}, {0}}, {{-3e7}, {0}, {5e7}}, {3, 1}, {{0}, {0}, {4e7}}, 2},
      // In the passes every object but the last is at least 1.1 x 10^9 from
      // every row (start value 9.9 x 10^8). Each takes the nearest cluster:
      // object 3 leaves cluster 2 for cluster 1, objects 1 and 2 stay.
      {"beyond the pass start value",
       1,
       {{0}, {2e5}, {3e5}, {9e5}},
       {{0}, {4e5}},
       {1, 1, 1, 2},
       {{5e5 / 3.0}, {9e5}},
       2},
      // Object 2 leaves cluster 1, whose row becomes (6 x 3 - 2) / 2 = 8;
      // object 4 then leaves it too (16 against 9). Had the row been
      // updated with the count after the move, it would be 5 and object 4
      // would stay.
      {"row left behind is updated with the count before the move",
       1,
       {{0}, {2}, {4}, {12}},
       {{6}, {-2}},
       {2, 2, 2, 1},
       {{12}, {2}},
       2},
      {"large magnitudes", 1, {{0}, {0}, {1e150}, {1e150}}, {{0}, {1e150}}, {1, 1, 2, 2}, {{0}, {1e150}}, 1},
      // NaN: every distance NaN, cluster 1 first, then kept. Infinity: every
      // distance infinite or NaN, the same. Cluster 1's row becomes NaN and
      // object 1 leaves it.
      {"NaN and infinity in the clustered column",
       1,
       {{0}, {kNaN}, {1}, {kInf}},
       {{0}, {1}},
       {2, 1, 2, 1},
       {{kNaN}, {0.5}},
       2},
      // A masked infinity became NaN in column 2 of object 2: its cluster's
      // row is NaN in that column, so every distance to it is NaN. Column 2
      // stays +0.0 in cluster 2 although -0.0 values were added.
      {"NaN in a masked column",
       2,
       {{0, -0.0}, {0.5, kNaN}, {10, 0.0}, {10.5, -0.0}},
       {{0, 0}, {10, 0}},
       {2, 1, 2, 2},
       {{0.5, kNaN}, {20.5 / 3.0, 0.0}},
       2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto ws = load(c);
    EXPECT_EQ(run(*ws), c.passes);
    for (int i = 1; i <= ws->nsub; ++i) EXPECT_EQ(ws->lab(i), c.labels[i - 1]) << "object " << i;
    for (int j = 1; j <= ws->ncl; ++j) {
      for (int k = 1; k <= c.nvar; ++k) {
        EXPECT_PRED2(same_bits, ws->cent(j, k), c.cent[j - 1][k - 1]) << "cent(" << j << ", " << k << ")";
      }
    }
  }
}

TEST_P(Kmeans, NoObjectsRunsOnePassThatClearsTheRows) {
  auto ws = std::make_unique<Workspace>();
  ws->nsub = 0;
  ws->nvar = 2;
  ws->ncl = 3;
  ws->lab.fill(7);
  ws->cent.fill(4.5);
  EXPECT_EQ(run(*ws), 1);
  for (int i = 1; i <= kMaxWorkingObjects; ++i) ASSERT_EQ(ws->lab(i), 7);
  for (int j = 1; j <= kMaxClusters; ++j) {
    for (int k = 1; k <= kMaxVariables; ++k) {
      const double expected = (j <= 3 && k <= 2) ? 0.0 : 4.5;
      EXPECT_PRED2(same_bits, ws->cent(j, k), expected) << "cent(" << j << ", " << k << ")";
    }
  }
}

TEST_P(Kmeans, TouchesOnlyItsRowsAndColumns) {
  auto ws = std::make_unique<Workspace>();
  ws->nsub = 4;
  ws->nvar = 1;
  ws->ncl = 2;
  ws->lab.fill(-3);
  ws->cent.fill(-9.0);
  const double values[] = {0, 0, 3, 4};
  for (int i = 1; i <= 4; ++i) ws->cdata(i, 1) = values[i - 1];
  ws->cent(1, 1) = 0.0;
  ws->cent(2, 1) = 6.0;
  run(*ws);
  for (int i = 5; i <= kMaxWorkingObjects; ++i) ASSERT_EQ(ws->lab(i), -3);
  for (int j = 1; j <= kMaxClusters; ++j) {
    for (int k = 1; k <= kMaxVariables; ++k) {
      if (j <= 2 && k == 1) continue;
      ASSERT_EQ(ws->cent(j, k), -9.0) << "cent(" << j << ", " << k << ")";
    }
  }
}

TEST_P(Kmeans, CountsBeyondTheCapacitiesAreClamped) {
  // The driver refuses these headers; the routine still stays in its tables.
  struct Row {
    int nsub, nvar, ncl, max_label;
  };
  for (const Row row : {Row{600, 1, 3, 3}, Row{10, 40, 3, 3}, Row{10, 1, 0, 1}, Row{10, 1, -5, 1},
                        Row{10, 1, 99, 20}, Row{-4, 1, 2, 2}}) {
    auto ws = std::make_unique<Workspace>();
    ws->nsub = row.nsub;
    ws->nvar = row.nvar;
    ws->ncl = row.ncl;
    for (int i = 1; i <= kMaxWorkingObjects; ++i) {
      for (int k = 1; k <= kMaxVariables; ++k) ws->cdata(i, k) = (i * 37 + k) % 11;
    }
    run(*ws);
    const int nsub = std::min(std::max(row.nsub, 0), kMaxWorkingObjects);
    for (int i = 1; i <= nsub; ++i) {
      ASSERT_GE(ws->lab(i), 1);
      ASSERT_LE(ws->lab(i), row.max_label);
    }
  }
}

// With few passes allowed, the passes stop while objects still move; cent
// then holds the means of the final labels (summed in object order), as a
// rebuild leaves them, and every label is valid. Also checked for the full
// limit, where the last pass moved nothing.
TEST_P(Kmeans, CentroidsAreTheMeansOfTheFinalLabels) {
  std::uint64_t state = 12345;
  auto next = [&state]() {
    state = state * 6364136223846793005ull + 1442695040888963407ull;
    return static_cast<std::uint32_t>(state >> 33);
  };
  int stopped_early = 0;
  for (int trial = 0; trial < 300; ++trial) {
    auto ws = std::make_unique<Workspace>();
    ws->nsub = 20 + static_cast<int>(next() % 200);
    ws->nvar = 2;
    ws->ncl = 2 + static_cast<int>(next() % 10);
    for (int i = 1; i <= ws->nsub; ++i) {
      ws->cdata(i, 1) = static_cast<double>(next() % 1000) / 7.0;
      ws->cdata(i, 2) = static_cast<double>(next() % 1000) / 3.0;
    }
    // Poor starting rows, so that several passes are needed.
    for (int j = 1; j <= ws->ncl; ++j) ws->cent(j, 1) = static_cast<double>(next() % 1000) / 9.0;
    const std::int32_t limit = (trial % 2 == 0) ? 1 : kMaxRelocationPasses;
    const std::int32_t passes = run(*ws, limit);
    if (passes == limit && limit == 1) ++stopped_early;
    for (int j = 1; j <= ws->ncl; ++j) {
      double sum[2] = {0.0, 0.0};
      int n = 0;
      for (int i = 1; i <= ws->nsub; ++i) {
        ASSERT_GE(ws->lab(i), 1);
        ASSERT_LE(ws->lab(i), ws->ncl);
        if (ws->lab(i) != j) continue;
        ++n;
        for (int k = 0; k < 2; ++k) sum[k] = sum[k] + ws->cdata(i, k + 1);
      }
      for (int k = 0; k < 2; ++k) {
        const double mean = n > 0 ? sum[k] / n : 0.0;
        ASSERT_PRED2(same_bits, ws->cent(j, k + 1), mean) << "trial " << trial << " cent(" << j << ")";
      }
    }
  }
  EXPECT_GT(stopped_early, 100);
}

INSTANTIATE_TEST_SUITE_P(BothVersions, Kmeans,
                         ::testing::Values(Version{"fast", kmeans_internal::kmeans_limited},
                                           Version{"reference", reference::kmeans_limited}),
                         [](const ::testing::TestParamInfo<Version>& info) {
                           return std::string(info.param.name);
                         });

TEST(KmeansEntryPoints, RunToTheFirstPassWithoutMove) {
  // kmeans and reference::kmeans are the limited versions with the full limit.
  for (auto* entry : {&kmeans, &reference::kmeans}) {
    auto ws = std::make_unique<Workspace>();
    ws->nsub = 4;
    ws->nvar = 1;
    ws->ncl = 2;
    const double values[] = {0, 0, 3, 4};
    for (int i = 1; i <= 4; ++i) ws->cdata(i, 1) = values[i - 1];
    ws->cent(2, 1) = 6.0;
    entry(*ws);
    EXPECT_EQ(ws->lab(3), 2);
    EXPECT_EQ(ws->cent(2, 1), 3.5);
  }
}

}  // namespace
}  // namespace varscreen
