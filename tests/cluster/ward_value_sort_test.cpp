// The sort of a column's values against a stable comparison sort, on
// columns whose keys differ in the top bits only, tie in their leading bits
// (a few keys or most of them: the moves into place and the sort of every
// digit), tie outright, or hold zeros of both signs, at sizes on either
// side of where the counts are split into quarters.

#include "cluster/one_column/ward_value_sort.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <numeric>
#include <random>
#include <string>
#include <vector>

namespace varscreen::ward_detail {
namespace {

std::vector<int> stable_order(const std::vector<double>& t) {
  std::vector<int> order(t.size());
  std::iota(order.begin(), order.end(), 0);
  std::stable_sort(order.begin(), order.end(), [&t](int a, int b) {
    return t[static_cast<std::size_t>(a)] < t[static_cast<std::size_t>(b)];
  });
  return order;
}

std::vector<int> radix_order(const std::vector<double>& t) {
  const std::size_t n = t.size();
  std::vector<int> by_value(n + 1), sorting(n + 1), lower(n + 1), higher(n + 1);
  std::vector<std::uint64_t> keys0(n + 1), keys1(n + 1);
  std::vector<double> next_larger(n + 1);
  const FirstBestScratch scratch{by_value.data(), sorting.data(), {keys0.data(), keys1.data()},
                                 lower.data(),    higher.data(),  next_larger.data()};
  const int* order = sort_by_value(t.data(), static_cast<int>(n), scratch);
  return {order, order + n};
}

TEST(WardValueSort, SameOrderAsAStableComparisonSort) {
  using Draw = std::function<double(std::mt19937_64&, int)>;
  struct Kind {
    std::string name;
    Draw draw;
  };
  std::normal_distribution<double> normal(0.0, 10.0);
  std::uniform_int_distribution<int> likert(1, 5);
  std::uniform_int_distribution<int> small(0, 2000);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  const std::vector<Kind> kinds = {
      {"continuous", [&](std::mt19937_64& g, int) { return normal(g); }},
      {"likert", [&](std::mt19937_64& g, int) { return static_cast<double>(likert(g)); }},
      {"one value", [](std::mt19937_64&, int) { return 3.25; }},
      {"zeros of both signs among values",
       [&](std::mt19937_64& g, int) {
         const int pick = likert(g);
         return pick == 1 ? 0.0 : pick == 2 ? -0.0 : pick == 3 ? -1.5 : normal(g);
       }},
      // The sign, the exponent and the leading fraction bits shared: only
      // the lowest bits tell the keys apart.
      {"offset with a tiny spread", [&](std::mt19937_64& g, int) { return 1e9 + normal(g) * 1e-3; }},
      // A few keys that tie in their top 24 bits among many that do not.
      {"close pairs",
       [&](std::mt19937_64& g, int i) {
         const double x = normal(g);
         return i % 50 == 0 ? std::nextafter(x, 0.0) : x;
       }},
      // Most keys tie in their top 24 bits, with a far value setting them.
      {"ties in the leading bits",
       [&](std::mt19937_64& g, int i) { return i % 7 == 0 ? -2.0 : 1.0 + small(g) * 0x1p-52; }},
      {"subnormal and huge",
       [&](std::mt19937_64& g, int) {
         const double u = unit(g);
         return u < 0.3 ? u * 0x1p-1060 : u < 0.6 ? -u * 0x1p900 : u * 0x1p-1074 * 3;
       }},
      {"infinities among values",
       [&](std::mt19937_64& g, int i) {
         return i % 9 == 0   ? std::numeric_limits<double>::infinity()
                : i % 9 == 1 ? -std::numeric_limits<double>::infinity()
                             : normal(g);
       }},
  };
  std::mt19937_64 rng(20261217);
  for (const Kind& kind : kinds) {
    for (const int n : {0, 1, 2, 3, 17, 255, 256, 257, 500, 1003, 20000}) {
      std::vector<double> t(static_cast<std::size_t>(n));
      for (int i = 0; i < n; ++i) t[static_cast<std::size_t>(i)] = kind.draw(rng, i);
      EXPECT_EQ(radix_order(t), stable_order(t)) << kind.name << ", " << n << " values";
    }
  }
}

}  // namespace
}  // namespace varscreen::ward_detail
