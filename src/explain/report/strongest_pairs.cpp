#include "explain/report/strongest_pairs.hpp"

#include <algorithm>
#include <cmath>

#include "explain/report/explanation.hpp"

namespace varscreen::explain {

std::vector<Pair> strongest_pairs(const Explanation& e, std::size_t count) {
  // The best `count` so far, kept sorted: a wide data set has millions of
  // pairs, and only a few are shown.
  std::vector<Pair> best;
  const auto before = [](const Pair& a, const Pair& b) { return a.agreement > b.agreement; };
  for (std::size_t q = 0; q < e.variables(); ++q) {
    for (std::size_t r = q + 1; r < e.variables(); ++r) {
      const double agreement = e.agreement(q, r);
      if (std::isnan(agreement)) continue;
      if (best.size() == count && !(agreement > best.back().agreement)) continue;
      const Pair pair{q, r, agreement};
      best.insert(std::upper_bound(best.begin(), best.end(), pair, before), pair);
      if (best.size() > count) best.pop_back();
    }
  }
  return best;
}

}  // namespace varscreen::explain
