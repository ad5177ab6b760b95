#include "ranking/gap_cut.hpp"

#include <algorithm>

namespace varscreen {

std::int32_t cut_at_largest_gap(std::int32_t nvar, const Ranking& ranking, VariableVector& kept) {
  const int n = std::clamp(nvar, 0, kMaxVariables);
  for (int v = 1; v <= n; ++v) kept(v) = 0.0;
  // Each drop is formed afresh in both loops, so the second compares the
  // very values the first took the largest of.
  double largest = 0.0;
  for (int q = 1; q <= n - 1; ++q) {
    if (ranking.topri(q) - ranking.topri(q + 1) > largest) largest = ranking.topri(q) - ranking.topri(q + 1);
  }
  for (int q = 1; q <= n - 1; ++q) {
    if (ranking.topri(q) - ranking.topri(q + 1) > largest - 1.0e-4) {
      for (int rank = 1; rank <= q; ++rank) kept(ranking.order(rank)) = 1.0;
      return q;
    }
  }
  return 0;
}

}  // namespace varscreen
