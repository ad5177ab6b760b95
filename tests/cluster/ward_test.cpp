// Ward agglomeration: worked examples, tie order, masked columns, values
// of large magnitude, NaN and infinities, and input beyond the capacities.
// Every test runs against both the fast ward() and reference::ward().

#include "cluster/engines/ward.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "core/capacities.hpp"
#include "reference/routines.hpp"

namespace varscreen {
namespace {

using WardFn = void (*)(Workspace&, WardScratch&);

struct Version {
  const char* name;
  WardFn run;
};

const Version kVersions[] = {{"fast", &ward}, {"reference", &reference::ward}};

void PrintTo(const Version& version, std::ostream* out) {
  *out << version.name;
}

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
// Stands for "not written by ward": every cent entry starts with it.
constexpr double kUntouched = -0x1.23456789abcdep+77;

std::uint64_t bits(double v) {
  return std::bit_cast<std::uint64_t>(v);
}

// A workspace holding the given rows as cdata, cent filled with kUntouched.
std::unique_ptr<Workspace> workspace(const std::vector<std::vector<double>>& rows, int ncl) {
  auto ws = std::make_unique<Workspace>();
  ws->nsub = static_cast<int>(rows.size());
  ws->nobj = ws->nsub;
  ws->nvar = rows.empty() ? 1 : static_cast<int>(rows[0].size());
  ws->ncl = ncl;
  for (std::size_t i = 0; i < rows.size(); ++i)
    for (std::size_t k = 0; k < rows[i].size(); ++k)
      ws->cdata(static_cast<int>(i) + 1, static_cast<int>(k) + 1) = rows[i][k];
  ws->cent.fill(kUntouched);
  return ws;
}

// Rows 1..expected.size() of cent, columns 1..width, hold `expected` bit
// for bit; every other entry of cent is untouched.
void expect_cent(const Workspace& ws, const std::vector<std::vector<double>>& expected) {
  for (int c = 1; c <= kMaxClusters; ++c) {
    for (int k = 1; k <= kMaxVariables; ++k) {
      const bool written = c <= static_cast<int>(expected.size()) &&
                           k <= static_cast<int>(expected[static_cast<std::size_t>(c - 1)].size());
      const double want =
          written ? expected[static_cast<std::size_t>(c - 1)][static_cast<std::size_t>(k - 1)] : kUntouched;
      if (std::isnan(want)) {
        EXPECT_TRUE(std::isnan(ws.cent(c, k))) << "cent(" << c << ", " << k << ")";
      } else {
        EXPECT_EQ(bits(ws.cent(c, k)), bits(want))
            << "cent(" << c << ", " << k << ") = " << ws.cent(c, k) << ", expected " << want;
      }
    }
  }
}

class WardTest : public ::testing::TestWithParam<Version> {
 protected:
  void run(Workspace& ws) const {
    static const auto scratch = std::make_unique<WardScratch>();
    GetParam().run(ws, *scratch);
  }
};

INSTANTIATE_TEST_SUITE_P(BothVersions, WardTest, ::testing::ValuesIn(kVersions),
                         [](const auto& info) { return std::string(info.param.name); });

struct Example {
  const char* what;
  std::vector<std::vector<double>> rows;  // cdata, one row per object
  int ncl;
  std::vector<std::vector<double>> cent;  // expected rows 1..L
};

// One variable. Expected centroids are exact (sums of few integers or
// powers of two divided by small counts), written as the values whose bits
// they are.
const std::vector<Example> kOneVariable = {
    // Costs 0.5 (1,2), 2.0 (1,3), 0.5 (2,3): the tie goes to (1,2).
    {"three objects, two clusters", {{0}, {1}, {2}}, 2, {{0.5}, {2.0}}},
    {"ncl at least nsub still merges once", {{0}, {1}, {2}}, 5, {{0.5}, {2.0}}},
    {"merges (1,2) at 0.5 then (1,3) at 1.5", {{0}, {1}, {2}}, 1, {{1.0}}},
    {"merges (1,3) then (2,4), both at cost 0", {{5}, {1}, {5}, {1}}, 2, {{5.0}, {1.0}}},
    {"two objects", {{3}, {-7}}, 1, {{-2.0}}},
    // 6 and 6.5 are the closest pair; then (1,2) at 2 beats ({3,4},1..).
    {"unequal gaps", {{0}, {2}, {6}, {6.5}}, 2, {{1.0}, {6.25}}},
    // Every cost is at least 9.9e12: the least is merged anyway.
    {"costs 5e13, 4.5e14, 2e14: least merged", {{0}, {1e7}, {3e7}}, 2, {{5e6}, {3e7}}},
    {"costs 4.5e14, 6.125e14, 1.25e13: least is the last pair", {{0}, {3e7}, {3.5e7}}, 2, {{0.0}, {3.25e7}}},
    // Powers of two near 1e150: costs about 1e299, least is (2,3).
    {"magnitude 1e150", {{0}, {0x1p500}, {0x1.4p500}}, 2, {{0.0}, {0x1.2p500}}},
    // Squares overflow: ssq is infinite, every cost is inf - inf = NaN, and
    // the first active pair is merged each time: (1,2), then (1,3).
    {"every cost NaN",
     {{0x1p601}, {0x1p600}, {0x1p600}, {0x1p600}},
     2,
     {{0x1.5555555555555p+600}, {0x1p600}}},
    // Object 2 makes every cost it takes part in NaN; the others merge:
    // (1,3) at 0.5, then (1,4) at 1.5.
    {"infinite value", {{0}, {kInf}, {1}, {2}}, 2, {{1.0}, {kInf}}},
    {"NaN value", {{0}, {kNaN}, {1}, {2}}, 2, {{1.0}, {kNaN}}},
    // NaN costs beside finite ones at or above the start value.
    {"NaN and large costs", {{0}, {-kInf}, {1e7}, {3.5e7}}, 3, {{5e6}, {-kInf}, {3.5e7}}},
};

TEST_P(WardTest, OneVariableExamples) {
  for (const Example& example : kOneVariable) {
    SCOPED_TRACE(example.what);
    auto ws = workspace(example.rows, example.ncl);
    run(*ws);
    expect_cent(*ws, example.cent);
  }
}

// A pair of single objects with identical rows costs exactly 0.0: the
// pair (1,2) of identical rows ties with the pair of zero rows (3,4) and
// wins as the first in scan order, so its cost is not above 0; and placed
// after a zero-cost pair it loses to it, so its cost is not below 0.
TEST_P(WardTest, IdenticalRowsCostExactlyZero) {
  const std::vector<double> r = {0.1, 0.7, 1e-3, -3.3};
  const std::vector<double> z = {0.0, 0.0, 0.0, 0.0};
  {
    auto ws = workspace({r, r, z, z}, 3);
    run(*ws);
    expect_cent(*ws, {r, z, z});
  }
  {
    // Scan order (1,2), (1,3), (1,4) = 0.0 comes before (2,3).
    auto ws = workspace({z, r, r, z}, 3);
    run(*ws);
    expect_cent(*ws, {z, r, r});
  }
}

// The driver's masking: every column but the clustered one holds x * 0.0,
// so +0.0 or -0.0, or NaN where x was infinite or NaN.
TEST_P(WardTest, MaskedColumns) {
  constexpr double m0 = -0.0;
  {
    // Zero columns take no part: the same merges as on the live column
    // alone, (1,2) and (3,4). Their centroids are the sums of the members'
    // zeros divided by the count: -0.0 only when every member holds -0.0.
    auto ws = workspace({{m0, 0, m0}, {m0, 1, 0}, {0, 5, m0}, {m0, 6, m0}}, 2);
    run(*ws);
    expect_cent(*ws, {{m0, 0.5, 0.0}, {0.0, 5.5, m0}});

    auto alone = workspace({{0}, {1}, {5}, {6}}, 2);
    run(*alone);
    expect_cent(*alone, {{0.5}, {5.5}});
  }
  {
    // A NaN in a masked column makes every cost of object 3 NaN, so it is
    // never merged: (1,2) at 0.5, then (1,4) at 37 - 49/3 - 0.5.
    auto ws = workspace({{0, 0}, {1, 0}, {5, kNaN}, {6, 0}}, 2);
    run(*ws);
    expect_cent(*ws, {{0x1.2aaaaaaaaaaabp+1, 0.0}, {5.0, kNaN}});
  }
}

TEST_P(WardTest, LeavesOtherFieldsAlone) {
  auto ws = workspace({{4}, {1}, {-20}, {8}, {8}, {1}}, 3);
  for (int i = 1; i <= ws->lab.capacity; ++i) ws->lab(i) = 1000 - 3 * i;
  ws->rindex = 0.25;
  const auto before = std::make_unique<Workspace>(*ws);
  run(*ws);
  EXPECT_EQ(std::memcmp(&ws->lab, &before->lab, sizeof ws->lab), 0);
  EXPECT_EQ(std::memcmp(&ws->cdata, &before->cdata, sizeof ws->cdata), 0);
  EXPECT_EQ(ws->rindex, 0.25);
  EXPECT_EQ(ws->nsub, 6);
  EXPECT_EQ(ws->nvar, 1);
  EXPECT_EQ(ws->ncl, 3);
  // Merges (2,6) and (4,5) at 0, then (1,2) at 6.
  expect_cent(*ws, {{2.0}, {-20.0}, {8.0}});
}

// Distinct values in eighths, spread over 0..124.875.
std::unique_ptr<Workspace> full_run_workspace(int nsub, int nvar, int ncl) {
  auto ws = std::make_unique<Workspace>();
  ws->nsub = nsub;
  ws->nvar = nvar;
  ws->ncl = ncl;
  for (int i = 1; i <= kMaxWorkingObjects; ++i)
    for (int k = 1; k <= kMaxVariables; ++k) ws->cdata(i, k) = ((i * 7919 + k * 104729) % 1000) / 8.0;
  ws->cent.fill(kUntouched);
  return ws;
}

// Input that the driver refuses never makes ward index past a table: counts
// are held to the capacities (nsub to 500, nvar to 20, ncl to 1..20).
TEST_P(WardTest, InputBeyondTheCapacities) {
  {
    // No object: nothing is written.
    auto ws = workspace({}, 3);
    ws->nsub = 0;
    run(*ws);
    expect_cent(*ws, {});
    ws->nsub = -4;
    run(*ws);
    expect_cent(*ws, {});
  }
  {
    // One object: nothing to merge; it is its own centroid.
    auto ws = workspace({{2.5, -1}}, 3);
    run(*ws);
    expect_cent(*ws, {{2.5, -1.0}});
  }
  for (int ncl : {0, -7}) {
    // ncl below 1 merges down to one cluster.
    auto ws = workspace({{1}, {2}, {6}}, ncl);
    run(*ws);
    expect_cent(*ws, {{3.0}});
  }
  {
    // No column: merges happen, nothing is written.
    auto ws = workspace({{1}, {2}, {6}}, 2);
    ws->nvar = 0;
    run(*ws);
    expect_cent(*ws, {});
  }
  // Above the capacities, the result is the one at the capacity.
  const struct {
    const char* what;
    int nsub, nvar, ncl;
    int cap_nsub, cap_nvar, cap_ncl;
  } kBeyond[] = {
      {"ncl 21", 40, 2, 21, 40, 2, 20},
      {"ncl 1000", 40, 2, 1000, 40, 2, 20},
      {"nvar 21", 40, 21, 5, 40, 20, 5},
      {"nsub 501", 501, 1, 20, 500, 1, 20},
  };
  for (const auto& beyond : kBeyond) {
    SCOPED_TRACE(beyond.what);
    auto ws = full_run_workspace(beyond.nsub, beyond.nvar, beyond.ncl);
    auto at_capacity = full_run_workspace(beyond.cap_nsub, beyond.cap_nvar, beyond.cap_ncl);
    run(*ws);
    run(*at_capacity);
    EXPECT_EQ(std::memcmp(&ws->cent, &at_capacity->cent, sizeof ws->cent), 0);
    // All rows up to min(ncl, nsub - 1) are written.
    for (int c = 1; c <= std::min(beyond.cap_ncl, beyond.cap_nsub - 1); ++c)
      EXPECT_NE(bits(at_capacity->cent(c, 1)), bits(kUntouched)) << "row " << c;
  }
}

// A full-size call gives the same centroids again after another call in
// between: the static slot sums of one call do not reach the next.
TEST_P(WardTest, FullSizeRepeatable) {
  auto first = full_run_workspace(500, 2, 20);
  auto second = full_run_workspace(500, 2, 20);
  auto other = full_run_workspace(300, 5, 7);
  run(*first);
  run(*other);
  run(*second);
  EXPECT_EQ(std::memcmp(&first->cent, &second->cent, sizeof first->cent), 0);
  for (int c = 1; c <= 20; ++c)
    for (int k = 1; k <= 2; ++k) EXPECT_TRUE(std::isfinite(first->cent(c, k))) << c << ", " << k;
}

}  // namespace
}  // namespace varscreen
