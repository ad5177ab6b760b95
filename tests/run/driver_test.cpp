#include "run/driver.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>

namespace varscreen {
namespace {

TEST(HeaderRefusal, AcceptsTheCapacitiesAndRefusesBeyond) {
  struct Row {
    std::int32_t nobj, nvar, ncl;
    const char* refusal;  // nullptr: accepted
  };
  const Row rows[] = {
      {2, 1, 1, nullptr},
      {10000, 20, 20, nullptr},
      {5, 0, 3, nullptr},  // nothing to cluster: the report is the time line
      {5, -4, 3, nullptr},
      {1, 2, 2, "Header gives 1 objects; from 2 to 10000 are allowed"},
      {-7, 2, 2, "Header gives -7 objects; from 2 to 10000 are allowed"},
      {10001, 2, 2, "Header gives 10001 objects; from 2 to 10000 are allowed"},
      {5, 21, 2, "Header gives 21 variables; at most 20 are allowed"},
      {5, 2, 0, "Header gives 0 clusters; from 1 to 20 are allowed"},
      {5, 2, 21, "Header gives 21 clusters; from 1 to 20 are allowed"},
      {5, 2, std::numeric_limits<std::int32_t>::min(),
       "Header gives -2147483648 clusters; from 1 to 20 are allowed"},
  };
  for (const Row& row : rows) {
    Workspace ws;
    ws.nobj = row.nobj;
    ws.nvar = row.nvar;
    ws.ncl = row.ncl;
    const auto refusal = header_refusal(ws);
    if (row.refusal == nullptr) {
      EXPECT_FALSE(refusal.has_value()) << *refusal;
    } else {
      ASSERT_TRUE(refusal.has_value()) << row.nobj << ' ' << row.nvar << ' ' << row.ncl;
      EXPECT_EQ(*refusal, row.refusal);
    }
  }
}

// The masking multiplies: the other variables' values reach the clustering
// as x * 0.0, so a negative one is -0.0 and an infinite one NaN.
TEST(ClusterVariables, MasksByMultiplicationAndKeepsEachVariablesLabels) {
  auto ws = std::make_unique<Workspace>();
  auto tables = std::make_unique<DriverTables>();
  ws->nsub = 4;
  ws->nvar = 2;
  ws->ncl = 2;
  const double rows[4][2] = {{-3.0, 1.0}, {-2.0, 1.0}, {5.0, 9.0}, {6.0, 9.0}};
  for (int i = 1; i <= 4; ++i)
    for (int j = 1; j <= 2; ++j) tables->x(i, j) = rows[i - 1][j - 1];

  cluster_variables(*ws, *tables);

  // The last pass clustered variable 2: column 1 holds the masked values.
  EXPECT_EQ(std::bit_cast<std::uint64_t>(ws->cdata(1, 1)), 0x8000000000000000u);  // -0.0
  EXPECT_EQ(std::bit_cast<std::uint64_t>(ws->cdata(3, 1)), 0x0000000000000000u);
  EXPECT_EQ(ws->cdata(3, 2), 9.0);
  EXPECT_EQ(tables->w(1), 0.0);
  EXPECT_EQ(tables->w(2), 1.0);
  // Both variables group {1,2} and {3,4}; each keeps its own labels, and the
  // masked -0.0 values did not set the objects apart.
  for (int l = 1; l <= 2; ++l) {
    EXPECT_EQ(tables->ebest(1, l), 1) << l;
    EXPECT_EQ(tables->ebest(2, l), 1) << l;
    EXPECT_EQ(tables->ebest(3, l), 2) << l;
    EXPECT_EQ(tables->ebest(4, l), 2) << l;
  }
}

// An infinite value of variable 1 is NaN in variable 2's pass; the object's
// costs are NaN there, yet every object still gets a label in 1..ncl.
TEST(ClusterVariables, InfiniteValueBecomesNaNInTheOtherPasses) {
  auto ws = std::make_unique<Workspace>();
  auto tables = std::make_unique<DriverTables>();
  ws->nsub = 4;
  ws->nvar = 2;
  ws->ncl = 2;
  const double inf = std::numeric_limits<double>::infinity();
  const double rows[4][2] = {{1.0, 1.0}, {inf, 1.0}, {5.0, 9.0}, {6.0, 9.0}};
  for (int i = 1; i <= 4; ++i)
    for (int j = 1; j <= 2; ++j) tables->x(i, j) = rows[i - 1][j - 1];

  cluster_variables(*ws, *tables);

  EXPECT_TRUE(std::isnan(ws->cdata(2, 1)));
  for (int i = 1; i <= 4; ++i) {
    for (int l = 1; l <= 2; ++l) {
      EXPECT_GE(tables->ebest(i, l), 1);
      EXPECT_LE(tables->ebest(i, l), 2);
    }
  }
}

TEST(ComparePartitions, FillsBothHalvesWithTheLowerVariableFirst) {
  auto ws = std::make_unique<Workspace>();
  auto tables = std::make_unique<DriverTables>();
  ws->nsub = 4;
  ws->nvar = 3;
  const int labels[3][4] = {{1, 1, 2, 2}, {2, 2, 1, 1}, {1, 2, 1, 2}};
  for (int l = 1; l <= 3; ++l)
    for (int i = 1; i <= 4; ++i) tables->ebest(i, l) = labels[l - 1][i - 1];

  compare_partitions(*ws, *tables);

  EXPECT_EQ(tables->rmat(1, 2), 1.0);
  EXPECT_EQ(tables->rmat(2, 1), 1.0);
  EXPECT_EQ(tables->rmat(1, 3), -0.5);
  EXPECT_EQ(tables->rmat(3, 1), -0.5);
  EXPECT_EQ(tables->rmat(2, 3), -0.5);
  EXPECT_EQ(tables->rmat(3, 2), -0.5);
  EXPECT_EQ(tables->rmat(1, 1), 0.0);  // the diagonal is never set
  // part1 still holds the last first variable's labels.
  for (int i = 1; i <= 4; ++i) EXPECT_EQ(ws->part1(i), labels[1][i - 1]);
}

}  // namespace
}  // namespace varscreen
