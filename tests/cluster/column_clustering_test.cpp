// The column engine against the straight routines: within the batch
// program's capacity, reference::ward and reference::kmeans on the batch
// program's masked workspace (the column among zeroed others); beyond it,
// the straight column version, itself checked against them here. Labels
// must agree at every Ward width this processor runs. The data lean on
// what could separate the versions: ties hidden in the last bit (tenths),
// exact ties (grids, Likert and binary values, duplicates), magnitudes
// whose costs pass the start values, and counts of clusters at or above
// the number of objects.

#include "cluster/engines/column_clustering.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "cluster/engines/column_clustering_internal.hpp"
#include "cluster/kernels/ward_costs.hpp"
#include "core/capacities.hpp"
#include "core/workspace.hpp"
#include "reference/routines.hpp"
#include "support/case_count.hpp"

namespace varscreen {
namespace {

using test_support::case_count;
using Labels = std::vector<std::int32_t>;

enum class Kind { kContinuous, kNormal, kLikert, kBinary, kGrid, kTenths, kTenthsGrid, kTwoValues, kCount };

const char* name(Kind kind) {
  switch (kind) {
    case Kind::kContinuous:
      return "continuous";
    case Kind::kNormal:
      return "normal";
    case Kind::kLikert:
      return "likert";
    case Kind::kBinary:
      return "binary";
    case Kind::kGrid:
      return "grid";
    case Kind::kTenths:
      return "tenths";
    case Kind::kTenthsGrid:
      return "tenths grid";
    default:
      return "two values";
  }
}

struct Shape {
  std::int32_t n;
  std::int32_t ncl;
  Kind kind;
  double scale;       // 1, or large enough that costs reach the start values
  double duplicates;  // share of objects copied from an earlier one
};

std::string describe(const Shape& s) {
  std::ostringstream out;
  out << "n " << s.n << ", ncl " << s.ncl << ", " << name(s.kind) << ", scale " << s.scale << ", duplicates "
      << s.duplicates;
  return out.str();
}

class Generator {
 public:
  explicit Generator(std::uint64_t seed) : rng_(seed) {}

  int uniform_int(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng_); }
  double uniform(double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(rng_); }

  Shape shape(std::int32_t n) {
    Shape s{};
    s.n = n;
    // Mostly 1..20, now and then at or above n.
    s.ncl =
        uniform_int(0, 9) < 8 ? uniform_int(1, kMaxClusters) : std::min(kMaxClusters, n + uniform_int(0, 2));
    s.kind = static_cast<Kind>(uniform_int(0, static_cast<int>(Kind::kCount) - 1));
    const int scale = uniform_int(0, 9);
    s.scale = scale < 7 ? 1.0 : scale < 9 ? 1e7 : 1e150;
    s.duplicates = uniform_int(0, 2) == 0 ? uniform(0.0, 0.6) : 0.0;
    return s;
  }

  std::vector<double> values(const Shape& s) {
    std::vector<double> x(static_cast<std::size_t>(s.n));
    for (std::size_t i = 0; i < x.size(); ++i) {
      x[i] = value(s.kind, static_cast<int>(i)) * s.scale;
      if (i > 0 && uniform(0.0, 1.0) < s.duplicates)
        x[i] = x[static_cast<std::size_t>(uniform_int(0, static_cast<int>(i) - 1))];
    }
    return x;
  }

 private:
  double value(Kind kind, int i) {
    switch (kind) {
      case Kind::kContinuous:
        return uniform(-10.0, 10.0);
      case Kind::kNormal:
        return std::normal_distribution<double>(3.0, 2.0)(rng_);
      case Kind::kLikert:
        return uniform_int(1, 5);
      case Kind::kBinary:
        return uniform_int(0, 1);
      case Kind::kGrid:
        return i;
      case Kind::kTenths:
        return uniform_int(1, 7) * 0.1;
      case Kind::kTenthsGrid:
        return i * 0.1;
      default:
        return uniform_int(0, 1) == 0 ? -2.5 : 4.0;
    }
  }

  std::mt19937_64 rng_;
};

// The widths this processor runs, the generic one first.
std::vector<ward_detail::Width> widths() {
  std::vector<ward_detail::Width> all;
  for (const auto width : {ward_detail::Width::k2, ward_detail::Width::k4, ward_detail::Width::k8})
    if (ward_detail::runs(width)) all.push_back(width);
  return all;
}

// The column engine at every width, from one scratch that is reused (and
// so holds the previous case's tables), against `expected`.
::testing::AssertionResult engine_gives(const double* values, std::ptrdiff_t stride, const Shape& s,
                                        const Labels& expected, ColumnScratch& scratch) {
  for (const auto width : widths()) {
    Labels labels(static_cast<std::size_t>(s.n), -1);
    column_internal::cluster_column_at_width(values, stride, s.n, s.ncl, scratch, labels.data(), width);
    for (std::size_t i = 0; i < labels.size(); ++i) {
      if (labels[i] != expected[i]) {
        return ::testing::AssertionFailure() << "object " << i << ": engine (" << static_cast<int>(width)
                                             << " lanes) " << labels[i] << ", straight " << expected[i];
      }
    }
  }
  return ::testing::AssertionSuccess();
}

// The batch program's own steps on the workspace: the variable `live` of
// nvar, the others multiplied by 0, cent cleared, the straight ward and
// kmeans.
Labels batch_labels(const std::vector<double>& x, const Shape& s, int nvar, int live, Workspace& ws,
                    WardScratch& scratch) {
  ws.nobj = s.n;
  ws.nsub = s.n;
  ws.nvar = nvar;
  ws.ncl = s.ncl;
  for (int i = 1; i <= s.n; ++i)
    for (int k = 1; k <= nvar; ++k)
      ws.cdata(i, k) = x[static_cast<std::size_t>(i - 1)] * (k == live ? 1.0 : 0.0) - 0.0 * (k % 2);
  ws.cent.fill(0.0);
  reference::ward(ws, scratch);
  reference::kmeans(ws);
  Labels labels(static_cast<std::size_t>(s.n));
  for (int i = 1; i <= s.n; ++i) labels[static_cast<std::size_t>(i - 1)] = ws.lab(i);
  return labels;
}

Labels straight_column(const std::vector<double>& x, const Shape& s) {
  Labels labels(static_cast<std::size_t>(s.n), -1);
  reference::cluster_column(x.data(), 1, s.n, s.ncl, labels.data());
  return labels;
}

// Within the batch capacity: the engine, reading the column in place in
// the workspace (a stride of 20), and the straight column version both
// give the batch program's labels.
TEST(ColumnClustering, GivesTheBatchProgramsLabelsOnItsMaskedData) {
  Generator gen(0xc01a0001);
  auto ws = std::make_unique<Workspace>();
  auto ward_scratch = std::make_unique<WardScratch>();
  ColumnScratch scratch;
  const int cases = case_count(600, 60);
  for (int c = 0; c < cases; ++c) {
    // Now and then up to the capacity, with few masked columns to keep
    // the straight routines quick.
    const bool large = c % 20 == 0;
    const Shape s = gen.shape(large ? gen.uniform_int(101, kMaxWorkingObjects) : gen.uniform_int(2, 60));
    const std::vector<double> x = gen.values(s);
    const int nvar = gen.uniform_int(1, large ? 3 : kMaxVariables);
    const int live = gen.uniform_int(1, nvar);
    const Labels batch = batch_labels(x, s, nvar, live, *ws, *ward_scratch);
    ASSERT_EQ(straight_column(x, s), batch) << "straight column, case " << c << ": " << describe(s);
    ASSERT_TRUE(engine_gives(ws->cdata.row(1) + (live - 1), kMaxVariables, s, batch, scratch))
        << "case " << c << ": " << describe(s);
  }
}

// Beyond the batch capacity, against the straight column version (cubic
// in n, so a few sizes only).
TEST(ColumnClustering, GivesTheStraightLabelsBeyondTheBatchCapacity) {
  Generator gen(0xc01a0002);
  ColumnScratch scratch;
  const std::vector<std::int32_t> sizes = test_support::reduced_cases()
                                              ? std::vector<std::int32_t>{501}
                                              : std::vector<std::int32_t>{501, 640, 777, 1000, 1234};
  for (const std::int32_t n : sizes) {
    Shape s = gen.shape(n);
    s.ncl = gen.uniform_int(2, kMaxClusters);
    const std::vector<double> x = gen.values(s);
    ASSERT_TRUE(engine_gives(x.data(), 1, s, straight_column(x, s), scratch)) << describe(s);
  }
  // Each kind once at one size (under an emulator, one within the batch
  // capacity), with many clusters.
  for (int k = 0; k < static_cast<int>(Kind::kCount); ++k) {
    const Shape s{test_support::reduced_cases() ? 300 : 700, 20, static_cast<Kind>(k), 1.0, 0.2};
    const std::vector<double> x = gen.values(s);
    ASSERT_TRUE(engine_gives(x.data(), 1, s, straight_column(x, s), scratch)) << describe(s);
  }
}

// Worked cases whose labels are known by hand, and the smallest ones.
TEST(ColumnClustering, SmallCasesByHand) {
  const struct {
    std::vector<double> x;
    std::int32_t ncl;
    Labels labels;
  } kCases[] = {
      // Ward merges (1, 2) (the first of two equal costs): centroids 0.5
      // and 2.0.
      {{0.0, 1.0, 2.0}, 2, {1, 1, 2}},
      // ncl at or above n: the same single merge; rows 3 and up stay 0.0,
      // and object 1 (at 0.0) is nearest to row 3.
      {{0.0, 1.0, 2.0}, 5, {3, 1, 2}},
      {{0.0, 1.0, 2.0}, 1, {1, 1, 1}},
      // The cluster of object 1 comes first.
      {{5.0, 1.0, 5.0, 1.0}, 2, {1, 2, 1, 2}},
      // n = 2: one merge leaves one cluster whatever ncl is; the rows of
      // 0.0 beyond it take an object nearer to them.
      {{3.0, 7.0}, 1, {1, 1}},
      {{3.0, 7.0}, 2, {1, 1}},
      {{-3.0, 7.0}, 20, {2, 1}},
      {{4.0, 4.0}, 2, {1, 1}},
      // Every value the same; zeros of both signs, a column whose costs
      // take the path for no live column.
      {{2.0, 2.0, 2.0, 2.0, 2.0}, 3, {1, 1, 1, 1, 1}},
      {{0.0, -0.0, 0.0, 0.0}, 2, {1, 1, 1, 1}},
  };
  ColumnScratch scratch;
  for (const auto& c : kCases) {
    const Shape s{static_cast<std::int32_t>(c.x.size()), c.ncl, Kind::kContinuous, 1.0, 0.0};
    const Labels straight = straight_column(c.x, s);
    EXPECT_EQ(straight, c.labels) << describe(s);
    EXPECT_TRUE(engine_gives(c.x.data(), 1, s, c.labels, scratch)) << describe(s);
    Labels labels(c.x.size(), -1);
    cluster_column(c.x.data(), 1, s.n, s.ncl, scratch, labels.data());
    EXPECT_EQ(labels, c.labels) << describe(s);
  }
}

// A scratch grown for a large column and then used for small ones gives
// what a fresh scratch gives, and so does the large column again.
TEST(ColumnClustering, ReusedScratchGivesFreshResults) {
  Generator gen(0xc01a0003);
  const std::vector<Shape> shapes = {{1200, 7, Kind::kNormal, 1.0, 0.0},
                                     {30, 4, Kind::kLikert, 1.0, 0.3},
                                     {2, 20, Kind::kContinuous, 1.0, 0.0},
                                     {1200, 7, Kind::kNormal, 1.0, 0.0}};
  std::vector<std::vector<double>> data;
  for (const Shape& s : shapes) data.push_back(gen.values(s));
  data[3] = data[0];
  ColumnScratch reused;
  for (std::size_t c = 0; c < shapes.size(); ++c) {
    const Shape& s = shapes[c];
    Labels fresh(static_cast<std::size_t>(s.n), -1);
    ColumnScratch own;
    cluster_column(data[c].data(), 1, s.n, s.ncl, own, fresh.data());
    Labels again(static_cast<std::size_t>(s.n), -1);
    cluster_column(data[c].data(), 1, s.n, s.ncl, reused, again.data());
    EXPECT_EQ(again, fresh) << describe(s);
    for (const std::int32_t label : fresh) {
      ASSERT_GE(label, 1);
      ASSERT_LE(label, s.ncl);
    }
  }
}

// At the exact engine's length (the most objects whose merges are the
// batch program's; longer columns take the long-column rule, which has no
// widths: ward_long_test.cpp), too slow for the straight version: every
// width gives the same labels, each in 1..ncl, and the partition is
// stable: with the centroids rebuilt from the labels (sums in object
// order, as a pass does), a pass by its rule (a later cluster must be
// nearer by more than 1e-8) leaves every object where it is.
TEST(ColumnClustering, AtTheExactLengthEveryWidthGivesOneStablePartition) {
  ASSERT_GE(column_exact_objects(), 10000);
  ASSERT_GE(column_capacity(), column_exact_objects());
  Generator gen(0xc01a0004);
  const std::int32_t n = test_support::reduced_cases() ? 3000 : column_exact_objects();
  for (const Kind kind : {Kind::kNormal, Kind::kLikert}) {
    const Shape s{n, 20, kind, 1.0, 0.0};
    const std::vector<double> x = gen.values(s);
    ColumnScratch scratch;
    Labels labels(static_cast<std::size_t>(n), -1);
    cluster_column(x.data(), 1, n, s.ncl, scratch, labels.data());
    ASSERT_TRUE(engine_gives(x.data(), 1, s, labels, scratch)) << describe(s);

    std::vector<double> cent(kMaxClusters, 0.0);
    std::vector<int> size(kMaxClusters, 0);
    for (std::size_t i = 0; i < labels.size(); ++i) {
      ASSERT_GE(labels[i], 1);
      ASSERT_LE(labels[i], s.ncl);
      const auto j = static_cast<std::size_t>(labels[i] - 1);
      size[j] += 1;
      cent[j] = cent[j] + x[i];
    }
    for (std::size_t j = 0; j < cent.size(); ++j)
      if (size[j] != 0) cent[j] = cent[j] / size[j];
    for (std::size_t i = 0; i < labels.size(); ++i) {
      std::int32_t nearest = 0;
      double threshold = 990000000.0 - 1.0e-8;
      for (std::int32_t j = 1; j <= s.ncl; ++j) {
        const double diff = x[i] - cent[static_cast<std::size_t>(j - 1)];
        if (diff * diff < threshold) {
          nearest = j;
          threshold = diff * diff - 1.0e-8;
        }
      }
      ASSERT_EQ(nearest, labels[i]) << "object " << i << ", " << describe(s);
    }
  }
}

}  // namespace
}  // namespace varscreen
