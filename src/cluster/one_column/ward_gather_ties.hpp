#pragma once
// The first merges of one live column that holds equal values: each value's
// copies gathered into one slot, in the scan's own order, before any two
// values merge (ward_gather_ties.cpp).

#include "cluster/one_column/ward_first_bests.hpp"
#include "cluster/one_column/ward_tables.hpp"

namespace varscreen::ward_detail {

struct GatheredTies {
  int nleft = 0;         // clusters left
  bool tried = false;    // the values are far enough apart for the rule
  bool refused = false;  // a merge could not be shown to be the scan's
};

// On the set-up tables of st (singletons at positions 0..npos-1, slot =
// position + 1, one live column, at most kMaxAdjacentSlots objects),
// ordered by `order`: makes the scan's merges while some value is held by
// more than one slot, until `target` clusters are left. Not tried (no
// merge made, nleft = npos) when the distinct values lie too close
// together for their rounding to be told from the costs among copies;
// refused, having changed the slots' sums, when a merge could not be
// shown to be the scan's.
GatheredTies gather_ties(const ValueOrder& order, int nvar, int target, WardTables& st);

}  // namespace varscreen::ward_detail
