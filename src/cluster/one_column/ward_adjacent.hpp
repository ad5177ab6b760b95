#pragma once
// The Ward agglomeration of one live column by merges of neighbours in the
// order of the means, each one proven to be the pair the straight scan
// merges (ward_adjacent.cpp), and given up as soon as one cannot be.

#include "cluster/one_column/ward_first_bests.hpp"
#include "cluster/one_column/ward_tables.hpp"

namespace varscreen::ward_detail {

// Tried on at most this many objects: the rounding bounds hold for sums of
// up to 20,000 values, and a pair's tie key packs both positions into 30
// bits.
inline constexpr int kMaxAdjacentSlots = 20000;
static_assert(kMaxAdjacentSlots <= (1 << 15));

// Runs agglomerate()'s merges on the set-up tables of st (singletons in
// positions 0..npos-1, slot = position + 1, one live column) down to
// `target` clusters, from `order` (the positions by value; its scratch is
// not written). done: every merge was made. When a merge cannot be proven to be the scan's, stops with
// done false, having changed the slots' sums, counts, ssq and ess and the
// cached bests; otherwise the tables hold agglomerate()'s result.
AdjacentRun agglomerate_adjacent(const ValueOrder& order, int nvar, int target, WardTables& st);

}  // namespace varscreen::ward_detail
