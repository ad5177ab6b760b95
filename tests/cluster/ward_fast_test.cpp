// The fast ward() against reference::ward() on generated workspaces: every
// bit of cent must agree. Inputs come from a fixed-seed generator, so every
// run checks the same cases; they lean on what could separate the two:
// tied costs (integer and Likert values, constant columns, duplicated
// objects), the driver's masked layouts with signed zeros and NaN, NaN and
// infinite data, and magnitudes whose costs reach the start value or
// overflow.

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <limits>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "cluster/engines/ward.hpp"
#include "cluster/engines/ward_internal.hpp"
#include "core/capacities.hpp"
#include "reference/routines.hpp"
#include "support/case_count.hpp"

namespace varscreen {
namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

enum class Values {
  kContinuous,
  kNormal,
  kLikert,
  kBinary,
  kSmallIntegers,
  kGrid,
  kTenths,
  kTenthsGrid,
  kConstant,
  kCount
};
enum class Scale { kOne, kTenMillion, kHuge, kOverflowing, kCount };

const char* name(Values v) {
  switch (v) {
    case Values::kContinuous:
      return "continuous";
    case Values::kNormal:
      return "normal";
    case Values::kLikert:
      return "likert";
    case Values::kBinary:
      return "binary";
    case Values::kSmallIntegers:
      return "small integers";
    case Values::kConstant:
      return "constant";
    default:
      return "?";
  }
}

struct CaseShape {
  int nsub;
  int nvar;
  int ncl;
  Values values;
  Scale scale;
  bool masked;        // the driver's layout: one live column, the others x * 0.0
  double duplicates;  // share of objects copied from an earlier object
  double specials;    // share of entries replaced by NaN, +-inf or +-0
};

std::string describe(const CaseShape& s) {
  std::ostringstream out;
  out << "nsub " << s.nsub << ", nvar " << s.nvar << ", ncl " << s.ncl << ", " << name(s.values) << ", scale "
      << static_cast<int>(s.scale) << (s.masked ? ", masked" : ", all columns live") << ", duplicates "
      << s.duplicates << ", specials " << s.specials;
  return out.str();
}

class Generator {
 public:
  explicit Generator(std::uint64_t seed) : rng_(seed) {}

  int uniform_int(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng_); }
  double uniform(double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(rng_); }
  bool chance(double p) { return uniform(0.0, 1.0) < p; }

  CaseShape shape(int nsub) {
    CaseShape s{};
    s.nsub = nsub;
    s.nvar = chance(0.5) ? uniform_int(1, 3) : uniform_int(1, kMaxVariables);
    // Mostly 1..20, sometimes at or above nsub, rarely outside 1..20.
    const int roll = uniform_int(0, 19);
    s.ncl = roll < 16   ? uniform_int(1, kMaxClusters)
            : roll < 18 ? nsub + uniform_int(0, 3)
                        : uniform_int(-2, 25);
    s.values = static_cast<Values>(uniform_int(0, static_cast<int>(Values::kCount) - 1));
    const int scale = uniform_int(0, 9);
    s.scale = scale < 6   ? Scale::kOne
              : scale < 8 ? Scale::kTenMillion
              : scale < 9 ? Scale::kHuge
                          : Scale::kOverflowing;
    s.masked = chance(0.6);
    s.duplicates = chance(0.3) ? uniform(0.0, 0.6) : 0.0;
    s.specials = chance(0.15) ? uniform(0.0, 0.1) : 0.0;
    return s;
  }

  // kGrid gives object i the value i: evenly spaced, so that clusters of
  // equal size merge at equal cost, level after level. The tenths are not
  // exact in binary: costs that are equal in exact arithmetic differ in
  // their last bits, and the merges follow the rounding of every step.
  double value(Values v, int i, double constant) {
    switch (v) {
      case Values::kContinuous:
        return uniform(-10.0, 10.0);
      case Values::kNormal:
        return std::normal_distribution<double>(3.0, 2.0)(rng_);
      case Values::kLikert:
        return uniform_int(1, 5);
      case Values::kBinary:
        return uniform_int(0, 1);
      case Values::kSmallIntegers:
        return uniform_int(-3, 3);
      case Values::kGrid:
        return i;
      case Values::kTenths:
        return uniform_int(1, 7) * 0.1;
      case Values::kTenthsGrid:
        return i * 0.1;
      default:
        return constant;
    }
  }

  double special() {
    switch (uniform_int(0, 4)) {
      case 0:
        return kNaN;
      case 1:
        return kInf;
      case 2:
        return -kInf;
      case 3:
        return -0.0;
      default:
        return 0.0;
    }
  }

  // Fills cdata as the driver would from a working matrix made to `s`.
  void fill(const CaseShape& s, Workspace& ws) {
    ws.nobj = s.nsub;
    ws.nsub = s.nsub;
    ws.nvar = s.nvar;
    ws.ncl = s.ncl;
    const double factor = s.scale == Scale::kTenMillion    ? 1e7
                          : s.scale == Scale::kHuge        ? 1e150
                          : s.scale == Scale::kOverflowing ? 1e160
                                                           : 1.0;
    const int rows = std::clamp(s.nsub, 0, kMaxWorkingObjects);
    const int cols = std::clamp(s.nvar, 0, kMaxVariables);
    const int live = uniform_int(1, std::max(cols, 1));
    for (int k = 1; k <= cols; ++k) {
      // Columns of one case differ in kind now and then.
      const Values kind =
          chance(0.8) ? s.values : static_cast<Values>(uniform_int(0, static_cast<int>(Values::kCount) - 1));
      const double constant = uniform_int(-2, 2) * 0.5;
      for (int i = 1; i <= rows; ++i) {
        double x = value(kind, i, constant) * factor;
        if (chance(s.specials)) x = special();
        if (i > 1 && chance(s.duplicates)) x = ws.cdata(uniform_int(1, i - 1), k);
        ws.cdata(i, k) = x;
      }
    }
    // Duplicated objects: whole rows copied.
    for (int i = 2; i <= rows; ++i)
      if (chance(s.duplicates / 2))
        std::memcpy(ws.cdata.row(i), ws.cdata.row(uniform_int(1, i - 1)), sizeof(double) * kMaxVariables);
    if (s.masked) {
      for (int i = 1; i <= rows; ++i)
        for (int k = 1; k <= cols; ++k) ws.cdata(i, k) = ws.cdata(i, k) * (k == live ? 1.0 : 0.0);
    }
    // What ward must leave alone is not all zero here, to be seen.
    for (int c = 1; c <= kMaxClusters; ++c)
      for (int k = 1; k <= kMaxVariables; ++k) ws.cent(c, k) = uniform(-1.0, 1.0);
    for (int i = 1; i <= kMaxWorkingObjects; ++i) ws.lab(i) = uniform_int(1, 20);
  }

 private:
  std::mt19937_64 rng_;
};

bool same_bits(double a, double b) {
  return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b);
}

// True when ward left everything but cent as it was in `input`: the
// labels, every bit of cdata (NaN included) and the counts.
bool only_cent_changed(const Workspace& after, const Workspace& input) {
  for (int i = 1; i <= kMaxWorkingObjects; ++i) {
    if (after.lab(i) != input.lab(i)) return false;
    for (int k = 1; k <= kMaxVariables; ++k) {
      if (!same_bits(after.cdata(i, k), input.cdata(i, k))) return false;
    }
  }
  return after.nsub == input.nsub && after.nvar == input.nvar && after.ncl == input.ncl;
}

// Runs the straight version and the fast one at every vector width this
// processor runs, from identical workspaces; true when they leave the same
// bits in cent and change nothing else that they read.
::testing::AssertionResult same_result(const Workspace& input) {
  // Kept between calls: a fresh 90 kB pair per case costs more than ward.
  static const auto fast = std::make_unique<Workspace>();
  static const auto straight = std::make_unique<Workspace>();
  static const auto scratch = std::make_unique<WardScratch>();
  *straight = input;
  reference::ward(*straight, *scratch);
  if (!only_cent_changed(*straight, input))
    return ::testing::AssertionFailure() << "reference changed a field besides cent";
  for (const ward_detail::Width width :
       {ward_detail::Width::k2, ward_detail::Width::k4, ward_detail::Width::k8}) {
    if (!ward_detail::runs(width)) continue;
    *fast = input;
    ward_detail::ward_at_width(*fast, *scratch, width);
    const int lanes = static_cast<int>(width);
    for (int c = 1; c <= kMaxClusters; ++c) {
      for (int k = 1; k <= kMaxVariables; ++k) {
        if (!same_bits(fast->cent(c, k), straight->cent(c, k))) {
          return ::testing::AssertionFailure()
                 << "cent(" << c << ", " << k << "): fast (" << lanes << " lanes) " << fast->cent(c, k)
                 << ", reference " << straight->cent(c, k);
        }
      }
    }
    if (!only_cent_changed(*fast, input))
      return ::testing::AssertionFailure() << "fast (" << lanes << " lanes) changed a field besides cent";
  }
  return ::testing::AssertionSuccess();
}

void check_cases(std::uint64_t seed, int cases, int min_nsub, int max_nsub) {
  Generator gen(seed);
  auto ws = std::make_unique<Workspace>();
  for (int n = 0; n < cases; ++n) {
    const CaseShape shape = gen.shape(gen.uniform_int(min_nsub, max_nsub));
    gen.fill(shape, *ws);
    ASSERT_TRUE(same_result(*ws)) << "case " << n << " of seed " << seed << ": " << describe(shape);
  }
}

TEST(WardFast, SmallCases) {
  check_cases(0x5eed0001, test_support::case_count(4000, 800), 2, 30);
}

TEST(WardFast, MediumCases) {
  check_cases(0x5eed0002, test_support::case_count(200, 40), 31, 120);
}

TEST(WardFast, FullSizeCases) {
  Generator gen(0x5eed0003);
  auto ws = std::make_unique<Workspace>();
  const CaseShape shapes[] = {
      {500, 1, 20, Values::kLikert, Scale::kOne, true, 0.0, 0.0},
      {500, 4, 20, Values::kContinuous, Scale::kOne, true, 0.0, 0.0},
      {500, 3, 20, Values::kBinary, Scale::kOne, true, 0.0, 0.01},
      {500, 2, 7, Values::kSmallIntegers, Scale::kOne, false, 0.3, 0.0},
      {500, 2, 20, Values::kNormal, Scale::kTenMillion, true, 0.1, 0.0},
  };
  // Under an emulator the first two, one masked and one not.
  const int count = test_support::case_count(static_cast<int>(std::size(shapes)), 2);
  for (int c = 0; c < count; ++c) {
    const CaseShape& shape = shapes[c];
    gen.fill(shape, *ws);
    ASSERT_TRUE(same_result(*ws)) << describe(shape);
  }
}

// Every cost of a pair taking in certain objects is NaN, and large data put
// every cost at or above the start value: the merges then follow the least
// cost, or the first active pair, the same in both versions.
TEST(WardFast, NoCostBelowStartValue) {
  Generator gen(0x5eed0004);
  auto ws = std::make_unique<Workspace>();
  for (int n = 0; n < 300; ++n) {
    CaseShape shape = gen.shape(gen.uniform_int(2, 40));
    shape.scale = n % 2 == 0 ? Scale::kTenMillion : Scale::kOverflowing;
    shape.specials = n % 3 == 0 ? 0.3 : 0.0;
    gen.fill(shape, *ws);
    ASSERT_TRUE(same_result(*ws)) << "case " << n << ": " << describe(shape);
  }
}

// Data on which rows lose their best partner at most merges and their
// cached bests stand only as lower bounds, searched again when they come
// out least; every merge leaves a hole, closed up from time to time:
//   - evenly spaced values (the driver's layout, and in tenths, whose
//     equal costs differ in their last bits), where every pair of
//     neighbours ties at every level;
//   - duplicated objects and Likert values: exact ties and zero costs;
//   - large offsets with tiny spreads, where the cost formula subtracts
//     nearly equal sums and the costs are mostly rounding: merged clusters
//     can come out cheaper than the pairs they came from, so a row's new
//     cost to a merged slot falls below a bound it holds;
//   - a single cluster left, so that merging runs to the last two slots.
TEST(WardFast, RowsThatLoseTheirPartner) {
  enum class Kind { kGrid, kTenthsGrid, kDuplicates, kLikert, kOffset, kOffsetGrid };
  const struct {
    const char* what;
    Kind kind;
    double offset;
    double spread;
  } kData[] = {
      {"evenly spaced", Kind::kGrid, 0.0, 1.0},
      {"evenly spaced tenths", Kind::kTenthsGrid, 0.0, 1.0},
      {"duplicates", Kind::kDuplicates, 0.0, 1.0},
      {"Likert", Kind::kLikert, 0.0, 1.0},
      {"offset 1e4, spread 1e-3", Kind::kOffset, 1e4, 1e-3},
      {"offset 1e8, spread 1e-6", Kind::kOffset, 1e8, 1e-6},
      {"offset 1e15, spread 1", Kind::kOffset, 1e15, 1.0},
      {"evenly spaced at offset 1e9", Kind::kOffsetGrid, 1e9, 1.0},
  };
  const struct {
    int nsub;
    int ncl;
    int live;  // columns holding values; the others hold +-0.0
  } kSizes[] = {{40, 1, 1}, {40, 5, 3}, {131, 20, 1}, {131, 1, 2}, {500, 20, 1}, {500, 1, 1}};
  std::mt19937_64 rng(0x5eed0005);
  auto ws = std::make_unique<Workspace>();
  for (const auto& data : kData) {
    for (const auto& size : kSizes) {
      ws->nsub = size.nsub;
      ws->nobj = size.nsub;
      ws->nvar = 4;
      ws->ncl = size.ncl;
      for (int k = 1; k <= ws->nvar; ++k) {
        for (int i = 1; i <= ws->nsub; ++i) {
          double x = 0.0;
          switch (data.kind) {
            case Kind::kGrid:
              x = i * k;
              break;
            case Kind::kTenthsGrid:
              x = i * k * 0.1;
              break;
            case Kind::kDuplicates:
              x = i > 1 && rng() % 2 == 0 ? ws->cdata(static_cast<int>(rng() % (i - 1)) + 1, k)
                                          : std::uniform_real_distribution<double>(-1.0, 1.0)(rng);
              break;
            case Kind::kLikert:
              x = static_cast<double>(rng() % 5 + 1);
              break;
            case Kind::kOffset:
              x = data.offset + std::uniform_real_distribution<double>(0.0, data.spread)(rng);
              break;
            case Kind::kOffsetGrid:
              x = data.offset + i;
              break;
          }
          ws->cdata(i, k) = k <= size.live ? x : (i % 3 == 0 ? -0.0 : 0.0);
        }
      }
      ws->cent.fill(0.0);
      ASSERT_TRUE(same_result(*ws)) << data.what << ", nsub " << size.nsub << ", ncl " << size.ncl << ", "
                                    << size.live << " live";
    }
  }
}

// The least cached best is found from the least of each block of rows:
// data that put NaN rows, +inf costs or equal leasts in several blocks.
//   - leading objects holding NaN: their rows (and every cost with them)
//     are NaN, so the first blocks hold no value at all;
//   - values +-1e160 after NaN objects: a pair of opposite signs costs
//     +inf (its sum is 0, its sum of squares overflows), a pair of equal
//     signs NaN, so the least is +inf behind blocks holding only NaN;
//   - each object's value repeated 250 positions later: zero costs, equal,
//     in many blocks at once, where the first must win;
//   - a few objects with values far apart among many equal ones, so that
//     the rows holding the least come and go within one block.
TEST(WardFast, LeastAcrossBlocks) {
  enum class Kind { kLeadingNaN, kInfiniteAfterNaN, kRepeatedFarOn, kFewApart };
  const struct {
    const char* what;
    Kind kind;
  } kData[] = {
      {"leading NaN objects", Kind::kLeadingNaN},
      {"infinite costs after NaN objects", Kind::kInfiniteAfterNaN},
      {"values repeated 250 positions on", Kind::kRepeatedFarOn},
      {"few values apart among equal ones", Kind::kFewApart},
  };
  const struct {
    int nsub;
    int ncl;
    int live;
  } kSizes[] = {{500, 20, 1}, {500, 1, 1}, {131, 7, 1}, {131, 3, 2}, {70, 20, 1}, {70, 1, 3}};
  std::mt19937_64 rng(0x5eed0006);
  std::uniform_real_distribution<double> unit(-1.0, 1.0);
  auto ws = std::make_unique<Workspace>();
  for (const auto& data : kData) {
    for (const auto& size : kSizes) {
      ws->nsub = size.nsub;
      ws->nobj = size.nsub;
      ws->nvar = 3;
      ws->ncl = size.ncl;
      for (int k = 1; k <= ws->nvar; ++k) {
        for (int i = 1; i <= ws->nsub; ++i) {
          double x = 0.0;
          switch (data.kind) {
            case Kind::kLeadingNaN:
              x = i <= 70 ? kNaN : unit(rng);
              break;
            case Kind::kInfiniteAfterNaN:
              x = i <= 40 ? kNaN : (rng() % 2 == 0 ? 1e160 : -1e160);
              break;
            case Kind::kRepeatedFarOn:
              x = i > 250 ? ws->cdata(i - 250, k) : unit(rng);
              break;
            case Kind::kFewApart:
              x = rng() % 16 == 0 ? unit(rng) * 1e3 : 0.5;
              break;
          }
          ws->cdata(i, k) = k <= size.live ? x : 0.0;
        }
      }
      ws->cent.fill(0.0);
      ASSERT_TRUE(same_result(*ws)) << data.what << ", nsub " << size.nsub << ", ncl " << size.ncl << ", "
                                    << size.live << " live";
    }
  }
}

// Inputs, in tenths, on which versions that differ from the reference in a
// detail were seen to merge differently: subtracting a row's two ess terms
// in the other order; letting an equal cost to the merged slot take over a
// row's best that took no part in the merge; keeping a row's best against
// an equal cost to the merged slot of lower number; the first of these with
// a single live column. Such inputs are rare
// among random ones, since only a last-bit difference at a tie shows.
TEST(WardFast, LastBitCases) {
  const struct {
    const char* what;
    int ncl;
    std::vector<std::vector<int>> tenths;  // cdata rows, in tenths
  } kCases[] = {
      {"ess order",
       1,
       {{1, 4}, {1, 2}, {0, 1}, {0, 3}, {3, 0}, {0, 1}, {3, 3}, {0, 1}, {0, 3}, {4, 2}, {2, 1}}},
      {"equal cost to the merged slot, best not merged",
       2,
       {{1, 1}, {2, 0}, {3, 2}, {2, 2}, {1, 1}, {0, 2}, {2, 1}, {4, 4}, {1, 1}, {1, 2}, {3, 4}, {4, 2}}},
      {"equal cost to the merged slot of lower number",
       2,
       {{1, 0, 3}, {1, 2, 1}, {1, 2, 0}, {2, 4, 1}, {2, 3, 1}, {1, 1, 0}, {4, 2, 3}, {1, 3, 2},
        {1, 2, 1}, {0, 4, 1}, {2, 0, 2}, {4, 2, 3}, {0, 4, 2}, {2, 2, 2}, {0, 4, 1}, {3, 4, 3},
        {0, 1, 3}, {3, 2, 3}, {3, 1, 2}, {1, 2, 0}, {2, 3, 4}, {3, 3, 2}, {2, 3, 1}, {3, 2, 2},
        {4, 1, 0}, {1, 1, 2}, {1, 3, 2}, {1, 3, 0}, {4, 4, 3}, {4, 2, 3}, {3, 4, 3}, {0, 2, 4}}},
      // One live column, as the driver masks the data: the costs are
      // formed by the one-column kernels.
      {"ess order, one column", 2, {{1}, {4}, {3}, {12}, {10}, {18}, {14}, {8}, {27}}},
      {"ess order, one live column of three",
       4,
       {{0, 2, 0},
        {0, 6, 0},
        {0, 3, 0},
        {0, 4, 0},
        {0, 15, 0},
        {0, 18, 0},
        {0, 7, 0},
        {0, 16, 0},
        {0, 27, 0},
        {0, 30, 0},
        {0, 11, 0},
        {0, 36, 0}}},
  };
  auto ws = std::make_unique<Workspace>();
  for (const auto& c : kCases) {
    ws->nsub = static_cast<int>(c.tenths.size());
    ws->nobj = ws->nsub;
    ws->nvar = static_cast<int>(c.tenths[0].size());
    ws->ncl = c.ncl;
    for (int i = 1; i <= ws->nsub; ++i)
      for (int k = 1; k <= ws->nvar; ++k)
        ws->cdata(i, k) = c.tenths[static_cast<std::size_t>(i - 1)][static_cast<std::size_t>(k - 1)] * 0.1;
    ws->cent.fill(0.0);
    EXPECT_TRUE(same_result(*ws)) << c.what;
  }
}

}  // namespace
}  // namespace varscreen
