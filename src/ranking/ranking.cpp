// Agreement totals (TOPRI) and the order of the variables.

#include "ranking/ranking.hpp"

#include <algorithm>

namespace varscreen {

// nvar is clamped to 0..20 (the driver refuses larger headers).
void rank_variables(std::int32_t nvar, const AgreementMatrix& agreement, Ranking& ranking) {
  const int n = std::clamp(nvar, 0, kMaxVariables);
  // One addition at a time, r ascending: the order decides the last bit,
  // and a last bit can decide the order of two totals.
  for (int q = 1; q <= n; ++q) {
    double total = 0.0;
    for (int r = 1; r <= n; ++r) {
      if (r != q) total = total + agreement(q, r);
    }
    ranking.topri(q) = total;
  }
  order_by_total(n, ranking);
}

// The exchange sort: position q takes every later total that is strictly
// larger, in turn. Equal totals are never exchanged with each other, but an
// exchange with a larger total can carry one past another, so the order of
// ties is whatever this exact sequence leaves. A NaN total fails every
// comparison and stays at its variable's position.
void order_by_total(std::int32_t nvar, Ranking& ranking) {
  const int n = std::clamp(nvar, 0, kMaxVariables);
  for (int q = 1; q <= n; ++q) ranking.order(q) = q;
  for (int q = 1; q <= n - 1; ++q) {
    for (int r = q + 1; r <= n; ++r) {
      if (ranking.topri(r) > ranking.topri(q)) {
        std::swap(ranking.topri(q), ranking.topri(r));
        std::swap(ranking.order(q), ranking.order(r));
      }
    }
  }
}

}  // namespace varscreen
