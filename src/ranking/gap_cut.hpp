#pragma once
// The largest-gap cut over the ordered totals: where the totals drop the
// most, the variables above the drop are the ones worth clustering on.

#include <cstdint>

#include "core/workspace.hpp"
#include "ranking/ranking.hpp"

namespace varscreen {

// Finds the largest drop topri(q) - topri(q + 1), q = 1..nvar-1 (a NaN drop
// never counts), then the first drop that comes within 1.0e-4 of it, and
// keeps the variables ranked down to there: kept(order(1..q)) = 1.0, every
// other kept(v), v = 1..nvar, 0.0. Returns q, the number kept: 0 when
// there are fewer than two variables or no drop qualifies. nvar at most 20.
std::int32_t cut_at_largest_gap(std::int32_t nvar, const Ranking& ranking, VariableVector& kept);

}  // namespace varscreen
