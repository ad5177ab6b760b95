/*
 * Gathers the agreement of each unordered pair once, then sorts and cuts the list.
 */
#include "explain/strongest_pairs.hpp"

#include <algorithm>
#include <cmath>

namespace varscreen::explain {

std::vector<Pair> strongest_pairs(const Screening& result, int nvar, std::size_t count) {
  std::vector<Pair> pairs;
  for (int q = 1; q <= nvar; ++q) {
    for (int r = q + 1; r <= nvar; ++r) {
      if (!std::isnan(result.agreement(q, r))) pairs.push_back({q, r, result.agreement(q, r)});
    }
  }
  // NaN has to be gone by here, as it would break the ordering the sort relies on. Stability keeps
  // equal pairs in the order they were gathered.
  std::stable_sort(pairs.begin(), pairs.end(),
                   [](const Pair& a, const Pair& b) { return a.agreement > b.agreement; });
  if (pairs.size() > count) pairs.resize(count);
  return pairs;
}

}  // namespace varscreen::explain
