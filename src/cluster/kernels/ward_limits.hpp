#pragma once
// Loop bounds and constants shared by the two ward versions, so that both
// treat every workspace, sensible or not, in the same way.
//
// The driver refuses headers outside the capacities, so the clamping below
// is defensive: whatever nsub, nvar and ncl hold, no table is indexed past
// its capacity.
//   - nsub is held to 0..500 and nvar to 0..20 (only the first 500 rows and
//     20 columns of cdata exist);
//   - merging stops once `target` clusters are left, ncl held to 1..20: ncl
//     below 1 merges down to a single cluster, ncl above 20 stops at 20,
//     since cent has 20 rows;
//   - with fewer than two slots there is nothing to merge: a single object
//     is written as its own centroid, no object writes nothing.

#include <algorithm>
#include <cmath>

#include "core/capacities.hpp"
#include "core/workspace.hpp"

namespace varscreen::ward_detail {

// Start value of the best cost in a pair scan.
inline constexpr double kStartCost = 9900000000000.0;

// A merged slot's column sum, into + from (t(ib, k) + t(jb, k)). IEEE
// addition leaves open which NaN comes out when both are NaN, and the
// compilers swap the operands of an addition freely (a vectorised loop
// may do so where the scalar one does not), so the choice is written out:
// into's NaN, as an add instruction with the operands in this order
// gives. Every other sum gives the same bits in either order, so the two
// versions' centroids agree to the sign of a NaN whatever the compiler.
inline double merged_sum(double into, double from) {
  return std::isnan(into) ? into : into + from;
}

struct WardLimits {
  int nsub;    // slots in use
  int nvar;    // columns in use
  int target;  // clusters left when merging stops (when nsub exceeds it)
};

inline WardLimits ward_limits(const Workspace& ws) {
  return WardLimits{std::clamp(ws.nsub, 0, kMaxWorkingObjects), std::clamp(ws.nvar, 0, kMaxVariables),
                    std::clamp(ws.ncl, 1, kMaxClusters)};
}

}  // namespace varscreen::ward_detail
