#pragma once
// The order of a column's values for the Ward engine's set-up: a stable
// radix sort, so that equal values keep the order of their positions.

#include "cluster/one_column/ward_first_bests.hpp"

namespace varscreen::ward_detail {

// Positions 0..n-1 in ascending order of t[0..n-1], equal values (zeros of
// either sign alike) in position order, sorted in the scratch's by_value,
// sorting and keys; returns whichever of by_value and sorting holds them.
// The values must not be NaN.
const int* sort_by_value(const double* t, int n, const FirstBestScratch& scratch);

}  // namespace varscreen::ward_detail
