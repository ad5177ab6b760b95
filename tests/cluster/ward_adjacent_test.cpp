// The Ward merges of neighbours in the order of the means against the
// straight agglomeration, bit for bit, on columns chosen to take each of
// its ways: every merge proven at once, merges proven only after the
// search around the cheapest pairs, equal values gathered first (whole
// numbers at zero cost, others in the order their costs give), and the
// try given up (the engine then searches every row). The way each column
// took is checked too, so that a column cannot pass on the fall-back
// alone.

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include "cluster/engines/column_clustering.hpp"
#include "cluster/engines/ward_engine.hpp"
#include "cluster/kernels/ward_costs.hpp"
#include "core/capacities.hpp"
#include "core/workspace.hpp"
#include "reference/routines.hpp"
#include "support/case_count.hpp"

namespace varscreen::ward_detail {
namespace {

using Rng = std::mt19937_64;

// What a column of 500 values into 20 clusters must do.
enum class Way { kProven, kProvenAfterSearch, kGivenUp, kEither };

struct Kind {
  const char* name;
  std::function<std::vector<double>(int n, Rng& rng)> values;
  Way way;
};

std::vector<double> normal(int n, Rng& rng, double mean, double sd) {
  std::normal_distribution<double> d(mean, sd);
  std::vector<double> v(static_cast<std::size_t>(n));
  for (double& x : v) x = d(rng);
  return v;
}

std::vector<double> shuffled_grid(int n, Rng& rng, double step) {
  std::vector<double> v(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) v[static_cast<std::size_t>(i)] = i * step;
  std::shuffle(v.begin(), v.end(), rng);
  return v;
}

// Gives `share` of the values, in groups of `copies` at random places, one
// value a group.
std::vector<double> with_copies(std::vector<double> v, Rng& rng, double share, int copies) {
  std::vector<std::size_t> at(v.size());
  std::iota(at.begin(), at.end(), std::size_t{0});
  std::shuffle(at.begin(), at.end(), rng);
  const auto groups =
      static_cast<std::size_t>(static_cast<double>(v.size()) * share) / static_cast<std::size_t>(copies);
  for (std::size_t g = 0; g < groups; ++g) {
    for (std::size_t c = 1; c < static_cast<std::size_t>(copies); ++c)
      v[at[g * copies + c]] = v[at[g * copies]];
  }
  return v;
}

std::vector<double> tenths(std::vector<double> v) {
  for (double& x : v) x = std::round(x * 10.0) / 10.0;
  return v;
}

std::vector<double> whole_numbers(int n, Rng& rng, int lo, int hi) {
  std::uniform_int_distribution<int> d(lo, hi);
  std::vector<double> v(static_cast<std::size_t>(n));
  for (double& x : v) x = d(rng);
  return v;
}

const std::vector<Kind>& kinds() {
  static const std::vector<Kind> all = {
      {"normal", [](int n, Rng& r) { return normal(n, r, 0.0, 10.0); }, Way::kProven},
      // Every neighbour pair of single objects costs exactly 0.5: the scan's
      // order alone picks among them, level after level.
      {"shuffled integers", [](int n, Rng& r) { return shuffled_grid(n, r, 1.0); }, Way::kProven},
      {"integers in position order",
       [](int n, Rng&) {
         std::vector<double> v(static_cast<std::size_t>(n));
         std::iota(v.begin(), v.end(), -250.0);
         return v;
       },
       Way::kProven},
      {"integers in reverse position order",
       [](int n, Rng&) {
         std::vector<double> v(static_cast<std::size_t>(n));
         for (int i = 0; i < n; ++i) v[static_cast<std::size_t>(i)] = n - i;
         return v;
       },
       Way::kProven},
      // Equal in exact arithmetic, not in their last bits.
      {"shuffled tenths", [](int n, Rng& r) { return shuffled_grid(n, r, 0.1); }, Way::kEither},
      // Pairs of equal values cost 0, which nothing proves from afar: the
      // copies are gathered first, in the scan's order.
      {"normal with equal pairs",
       [](int n, Rng& r) { return with_copies(normal(n, r, 0.0, 10.0), r, 0.2, 2); }, Way::kProven},
      // Merged pairs next to their third copies would have means that
      // rounding cannot order, were the copies not gathered first.
      {"normal with equal triples",
       [](int n, Rng& r) { return with_copies(normal(n, r, 0.0, 10.0), r, 0.15, 3); }, Way::kProven},
      // Close values: the search around the cheapest pairs, merge by merge.
      {"normal with close pairs",
       [](int n, Rng& r) {
         std::vector<double> v = normal(n, r, 0.0, 10.0);
         for (std::size_t i = 1; i < v.size(); i += 5) v[i] = v[i - 1] + 1e-9;
         return v;
       },
       Way::kProvenAfterSearch},
      // The rounding of every cost swamps the spread.
      {"far from zero", [](int n, Rng& r) { return normal(n, r, 1e9, 1e-3); }, Way::kGivenUp},
      // Values rounded to one decimal (zeros of both signs among them):
      // copies whose merged sums round, so that costs among copies are
      // rounding noise of either sign; gathered in the scan's order.
      {"one decimal", [](int n, Rng& r) { return tenths(normal(n, r, 0.0, 1.0)); }, Way::kProven},
      {"one decimal near 1e4", [](int n, Rng& r) { return tenths(normal(n, r, 1e4, 1.0)); }, Way::kProven},
      // The rounding of sums near 1e12 reaches the costs between distinct
      // tenths: left to the engine's rows.
      {"one decimal near 1e6", [](int n, Rng& r) { return tenths(normal(n, r, 1e6, 1.0)); }, Way::kGivenUp},
      {"one decimal in three clusters",
       [](int n, Rng& r) {
         std::vector<double> v = normal(n, r, 0.0, 1.0);
         std::uniform_int_distribution<int> centre(-1, 1);
         for (double& x : v) x += 40.0 * centre(r);
         return tenths(v);
       },
       Way::kProven},
      {"one decimal times 2^460",
       [](int n, Rng& r) {
         std::vector<double> v = tenths(normal(n, r, 0.0, 1.0));
         for (double& x : v) x *= 0x1p460;
         return v;
       },
       Way::kProven},
      // Values too close to zero for the bound between them to clear the
      // smallest results: not gathered, left to the engine's rows.
      {"one decimal times 2^-1000",
       [](int n, Rng& r) {
         std::vector<double> v = tenths(normal(n, r, 0.0, 1.0));
         for (double& x : v) x *= 0x1p-1000;
         return v;
       },
       Way::kGivenUp},
      // One value: every merge is among copies, down to the last cluster.
      {"copies of one tenth",
       [](int n, Rng&) { return std::vector<double>(static_cast<std::size_t>(n), 0.3); }, Way::kProven},
      {"near the largest allowed", [](int n, Rng& r) { return normal(n, r, 0.0, 0x1p470); }, Way::kProven},
      {"subnormal", [](int n, Rng& r) { return normal(n, r, 0.0, 0x1p-1050); }, Way::kEither},
      {"mixed magnitudes",
       [](int n, Rng& r) {
         std::vector<double> v = normal(n, r, 0.0, 1.0);
         for (std::size_t i = 0; i < v.size(); i += 2) v[i] *= 1e6;
         return v;
       },
       Way::kEither},
      // Whole numbers: every value gathered into its first object, in the
      // order of those objects, before any two values merge.
      {"Likert", [](int n, Rng& r) { return whole_numbers(n, r, 1, 5); }, Way::kProven},
      {"whole numbers from -20 to 20, then merged by neighbours",
       [](int n, Rng& r) { return whole_numbers(n, r, -20, 20); }, Way::kProven},
      {"zeros of both signs and ones",
       [](int n, Rng& r) {
         std::vector<double> v = whole_numbers(n, r, -1, 1);
         for (double& x : v) x = x < 0 ? -0.0 : x;
         return v;
       },
       Way::kProven},
      // Too large for the sums to stay exact: gathered by the costs.
      {"large whole numbers", [](int n, Rng& r) { return whole_numbers(n, r, 5000, 5009); }, Way::kProven},
      {"half at one value", [](int n, Rng& r) { return with_copies(normal(n, r, 0.0, 1.0), r, 0.5, n / 2); },
       Way::kEither},
  };
  return all;
}

struct Outcome {
  std::vector<std::uint64_t> centroids;  // bits, by cluster
  AdjacentRun way;
};

// The fast engine on one column, with the centroids as ward() forms them.
Outcome fast(const std::vector<double>& v, int target, Width width, WardScratch& scratch) {
  WardTables tables = fixed_tables(scratch);
  const int n = static_cast<int>(v.size());
  Outcome out;
  out.way = agglomerate({v.data(), 1, 1, n, 1, target}, tables, width);
  for (int i = 1; i <= n; ++i) {
    if (tables.members(i) == 0) continue;
    out.centroids.push_back(std::bit_cast<std::uint64_t>(tables.t_at(i, 1) / tables.members(i)));
  }
  return out;
}

std::vector<std::uint64_t> straight(const std::vector<double>& v, int target, Workspace& ws,
                                    WardScratch& scratch) {
  ws.nsub = static_cast<int>(v.size());
  ws.nvar = 1;
  ws.ncl = target;
  for (int i = 1; i <= ws.nsub; ++i) ws.cdata(i, 1) = v[static_cast<std::size_t>(i - 1)];
  ws.cent.fill(0.0);
  reference::ward(ws, scratch);
  std::vector<std::uint64_t> bits;
  // At least one merge is made.
  const int clusters = ws.nsub >= 2 ? std::min(target, ws.nsub - 1) : ws.nsub;
  for (int c = 1; c <= clusters; ++c) bits.push_back(std::bit_cast<std::uint64_t>(ws.cent(c, 1)));
  return bits;
}

TEST(WardAdjacent, SameCentroidsAsTheStraightAgglomerationWhicheverWayTaken) {
  auto ws = std::make_unique<Workspace>();
  auto scratch = std::make_unique<WardScratch>();
  auto reference_scratch = std::make_unique<WardScratch>();
  const int sizes[] = {2, 3, 17, 120, kMaxWorkingObjects};
  const int targets[] = {1, 4, kMaxClusters};
  const int rounds = test_support::case_count(2, 1);
  for (const Kind& kind : kinds()) {
    for (int round = 0; round < rounds; ++round) {
      for (const int n : sizes) {
        Rng rng(static_cast<std::uint64_t>(n * 7919 + round));
        const std::vector<double> v = kind.values(n, rng);
        for (const int target : targets) {
          // The straight agglomeration of 500 objects takes a while: only
          // into the most clusters there, where the way is checked.
          if (n == kMaxWorkingObjects && target != kMaxClusters) continue;
          const std::vector<std::uint64_t> expected = straight(v, target, *ws, *reference_scratch);
          for (const Width width : {Width::k2, Width::k4, Width::k8}) {
            if (!runs(width)) continue;
            const Outcome got = fast(v, target, width, *scratch);
            SCOPED_TRACE(::testing::Message()
                         << kind.name << ", " << n << " objects into " << target << ", round " << round
                         << ", width " << static_cast<int>(width));
            ASSERT_EQ(got.centroids, expected);
            if (n != kMaxWorkingObjects || target != kMaxClusters) continue;
            switch (kind.way) {
              case Way::kProven:
                EXPECT_TRUE(got.way.done);
                break;
              case Way::kProvenAfterSearch:
                EXPECT_TRUE(got.way.done);
                EXPECT_GT(got.way.checks, 0);
                break;
              case Way::kGivenUp:
                EXPECT_FALSE(got.way.done);
                break;
              case Way::kEither:
                break;
            }
          }
        }
      }
    }
  }
}

// Past the batch program's 500 objects, the column clustering's labels
// against the straight column version's (cubic in the objects, so one
// size), on the kinds whose copies are gathered.
TEST(WardAdjacent, GatheredCopiesGiveTheStraightLabelsBeyondTheBatchCapacity) {
  const int n = test_support::case_count(1000, 600);
  ColumnScratch scratch;
  for (const Kind& kind : kinds()) {
    const std::string name = kind.name;
    if (name.find("decimal") == std::string::npos && name.find("equal") == std::string::npos) continue;
    Rng rng(static_cast<std::uint64_t>(n));
    const std::vector<double> v = kind.values(n, rng);
    std::vector<std::int32_t> got(v.size());
    std::vector<std::int32_t> expected(v.size());
    cluster_column(v.data(), 1, n, kMaxClusters, scratch, got.data());
    reference::cluster_column(v.data(), 1, n, kMaxClusters, expected.data());
    EXPECT_EQ(got, expected) << kind.name;
  }
}

}  // namespace
}  // namespace varscreen::ward_detail
