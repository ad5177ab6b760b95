#include "ranking/randx.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "reference/routines.hpp"

namespace varscreen {
namespace {

struct Version {
  const char* name;
  void (*run)(Workspace&);
};
void PrintTo(const Version& version, std::ostream* os) {
  *os << version.name;
}

class Randx : public ::testing::TestWithParam<Version> {
 protected:
  // The index of two partitions given as label lists of equal length.
  double index(const std::vector<std::int32_t>& first, const std::vector<std::int32_t>& second) {
    auto ws = std::make_unique<Workspace>();
    ws->nsub = static_cast<std::int32_t>(first.size());
    for (int i = 1; i <= ws->nsub; ++i) {
      ws->part1(i) = first[static_cast<std::size_t>(i - 1)];
      ws->part2(i) = second[static_cast<std::size_t>(i - 1)];
    }
    const auto before1 = ws->part1.data;
    const auto before2 = ws->part2.data;
    GetParam().run(*ws);
    EXPECT_EQ(ws->part1.data, before1);
    EXPECT_EQ(ws->part2.data, before2);
    return ws->rindex;
  }
};

std::uint64_t bits(double v) {
  return std::bit_cast<std::uint64_t>(v);
}

TEST_P(Randx, KnownIndices) {
  struct Row {
    std::vector<std::int32_t> first, second;
    std::uint64_t expected;
  };
  const Row rows[] = {
      // nboth 1, nfirst 1, nsecond 1, nneither 7: 12 / 32.
      {{1, 1, 2, 2, 3}, {1, 1, 2, 3, 3}, 0x3FD8000000000000},  // 0.375
      {{1, 1, 2, 2}, {2, 2, 1, 1}, 0x3FF0000000000000},        // 1.0: same grouping, other numbers
      {{1, 1, 2, 2}, {1, 2, 1, 2}, 0xBFE0000000000000},        // -0.5: -8 / 16
      {{1, 1, 1}, {1, 1, 2}, 0x0000000000000000},              // 0.0: 0 / 6
      // nboth 2, nfirst 4, nsecond 1, nneither 8, 15 pairs: 24 / 99 = 8 / 33,
      // rounded up (8 x 2^58 = 33 m + 25 with 2 x 25 > 33).
      {{1, 1, 1, 2, 2, 2}, {1, 1, 2, 2, 3, 3}, 0x3FCF07C1F07C1F08},
      // Labels are compared for equality only: any 32-bit values.
      {{-2147483647 - 1, -2147483647 - 1, 7, 7, 2147483647},
       {0, 0, -1, 2147483647, 2147483647},
       0x3FD8000000000000},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(bits(index(row.first, row.second)), row.expected);
    // Exchanging the partitions exchanges nfirst and nsecond only.
    EXPECT_EQ(bits(index(row.second, row.first)), row.expected);
  }
}

TEST_P(Randx, NoPairOrNothingToCompareGivesNaN) {
  const std::vector<std::int32_t> distinct = {1, 2, 3, 4, 5};
  const std::vector<std::int32_t> single = {3, 3, 3, 3, 3};
  EXPECT_TRUE(std::isnan(index(single, single)));      // one label in both, as with ncl = 1
  EXPECT_TRUE(std::isnan(index(distinct, distinct)));  // a label of its own for every object
  EXPECT_TRUE(std::isnan(index({}, {})));              // nsub = 0
  EXPECT_TRUE(std::isnan(index({4}, {9})));            // nsub = 1
  // A single label in one partition only is no such case: 0.0.
  EXPECT_EQ(bits(index(single, {1, 1, 2, 2, 2})), 0u);
}

TEST_P(Randx, FullCapacity) {
  // 500 objects: part1 in 20 runs of 25, part2 the same shifted by one
  // object (the last object wraps round to run 0). Counts by hand: 124750
  // pairs; part1 and part2 each put 20 x C(25, 2) = 6000 pairs together.
  std::vector<std::int32_t> first(500), second(500);
  for (int i = 0; i < 500; ++i) {
    first[static_cast<std::size_t>(i)] = i / 25;
    second[static_cast<std::size_t>(i)] = ((i + 1) % 500) / 25;
  }
  // Cells: run r of part1 (objects 25r..25r+24) meets part2's run r on
  // objects 25r..25r+23 (24 objects) and the next run on object 25r+24 (1), so
  // nboth = 20 x C(24, 2) = 5520; nfirst = nsecond = 480;
  // nneither = 124750 - 5520 - 960 = 118270.
  // p = 6000^2 = 36000000; q = 118750^2 = 14101562500; s = 14137562500;
  // numerator = 123790 x 124750 - s = 15442802500 - 14137562500 = 1305240000;
  // denominator = 124750^2 - s = 15562562500 - 14137562500 = 1425000000;
  // the index is 1305240000 / 1425000000 = 130524 / 142500 = 10877 / 11875.
  const double expected = 10877.0 / 11875.0;
  EXPECT_EQ(bits(index(first, second)), bits(expected));
}

INSTANTIATE_TEST_SUITE_P(BothVersions, Randx,
                         ::testing::Values(Version{"fast", &randx}, Version{"reference", &reference::randx}),
                         [](const ::testing::TestParamInfo<Version>& info) {
                           return std::string(info.param.name);
                         });

TEST(RandxBounds, CountsBeyondTheCapacityStayInTheTables) {
  // The driver never passes these; nsub is clamped to 0..500.
  for (auto* run : {&randx, &reference::randx}) {
    auto ws = std::make_unique<Workspace>();
    for (int i = 1; i <= kMaxWorkingObjects; ++i) {
      ws->part1(i) = i % 3;
      ws->part2(i) = i % 3;
    }
    ws->nsub = 100000;
    run(*ws);
    EXPECT_EQ(ws->rindex, 1.0);
    ws->nsub = -7;
    run(*ws);
    EXPECT_TRUE(std::isnan(ws->rindex));
  }
}

}  // namespace
}  // namespace varscreen
