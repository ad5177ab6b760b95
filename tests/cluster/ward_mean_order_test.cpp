// The order of the slots' means through a long series of merges: always
// every active slot once, in ascending order of its rounded mean, linked
// both ways. (That the rows searched by it give the straight scan's merges
// is checked with the whole engine in ward_fast_test.cpp.)

#include "cluster/one_column/ward_mean_order.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace varscreen::ward_detail {
namespace {

TEST(WardMeanOrder, StaysSortedAndWholeThroughMerges) {
  std::mt19937_64 engine(1216);
  std::normal_distribution<double> normal(0.0, 10.0);
  for (int round = 0; round < 40; ++round) {
    const int n = 2 + static_cast<int>(engine() % 300);
    std::vector<double> t(static_cast<std::size_t>(n)), ssq(t.size()), count(t.size(), 1.0);
    for (std::size_t i = 0; i < t.size(); ++i) {
      // Ties in every other round.
      t[i] = round % 2 == 0 ? normal(engine) : static_cast<double>(engine() % 5);
      ssq[i] = t[i] * t[i];
    }
    std::vector<int> by_value(t.size());
    for (int p = 0; p < n; ++p) by_value[static_cast<std::size_t>(p)] = p;
    std::stable_sort(by_value.begin(), by_value.end(), [&](int a, int b) {
      return t[static_cast<std::size_t>(a)] < t[static_cast<std::size_t>(b)];
    });
    std::vector<double> mean(t.size());
    std::vector<int> lower(t.size()), higher(t.size());
    MeanOrder order{mean.data(), lower.data(), higher.data()};
    start_mean_order(order, t.data(), ssq.data(), by_value.data(), n, 100.0);

    std::vector<int> active;
    for (int s = 1; s <= n; ++s) active.push_back(s);
    while (active.size() > 1) {
      // Merge two active slots, chosen at random (the order must hold
      // whatever the merges).
      const std::size_t x = engine() % active.size();
      std::size_t y = engine() % (active.size() - 1);
      if (y >= x) ++y;
      const int ib = std::min(active[x], active[y]);
      const int jb = std::max(active[x], active[y]);
      const auto i = static_cast<std::size_t>(ib - 1);
      const auto j = static_cast<std::size_t>(jb - 1);
      t[i] = t[i] + t[j];
      count[i] = count[i] + count[j];
      ssq[i] = ssq[i] + ssq[j];
      merged_in_mean_order(order, ib, jb, t[i], count[i], ssq[i]);
      active.erase(std::find(active.begin(), active.end(), jb));

      // Walk from the lowest: every active slot once, means ascending.
      int start = 0;
      for (const int s : active)
        if (lower[static_cast<std::size_t>(s - 1)] == 0) start = s;
      std::vector<int> seen;
      for (int s = start; s != 0; s = higher[static_cast<std::size_t>(s - 1)]) {
        if (!seen.empty()) {
          ASSERT_EQ(lower[static_cast<std::size_t>(s - 1)], seen.back());
          ASSERT_LE(mean[static_cast<std::size_t>(seen.back() - 1)], mean[static_cast<std::size_t>(s - 1)]);
        }
        ASSERT_EQ(std::bit_cast<std::uint64_t>(mean[static_cast<std::size_t>(s - 1)]),
                  std::bit_cast<std::uint64_t>(t[static_cast<std::size_t>(s - 1)] /
                                               count[static_cast<std::size_t>(s - 1)]));
        seen.push_back(s);
        ASSERT_LE(seen.size(), active.size());
      }
      std::sort(seen.begin(), seen.end());
      ASSERT_EQ(seen, active) << "round " << round;
    }
  }
}

}  // namespace
}  // namespace varscreen::ward_detail
