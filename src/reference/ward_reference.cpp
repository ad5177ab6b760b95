// The straight Ward agglomeration: every merge rescans all pairs of active
// slots and computes each cost afresh from the slot sums. It is slow
// (cubic in nsub) and kept as the reference that ward() must match bit for
// bit.
//
// No pair below the start value: when a scan finds no cost below 9.9e12
// (costs of large magnitude, or costs that are NaN), the pair of least cost
// is merged anyway, the first in scan order among equal costs, and when
// every cost is NaN the first active pair in scan order. Where some cost is
// below the start value this is the pair the scan found, so defined input
// is not affected; merging always goes on until min(ncl, nsub - 1) clusters
// are left. Bounds for input beyond the capacities: see ward_limits.hpp.

#include <cmath>
#include <cstdint>

#include "cluster/kernels/ward_limits.hpp"
#include "reference/routines.hpp"

namespace varscreen::reference {

void ward(Workspace& ws, WardScratch& scratch) {
  const auto [nsub, nvar, target] = ward_detail::ward_limits(ws);

  // Column sums and member counts of each slot; every call writes rows
  // 1..nsub before reading them.
  auto& t = scratch.t;
  auto& nmem = scratch.nmem;               // members; 0 marks a retired slot
  Table1<double, kMaxWorkingObjects> ssq;  // sum of squared values of the members
  Table1<double, kMaxWorkingObjects> ess;  // error sum of squares

  int nleft = nsub;
  for (int i = 1; i <= nsub; ++i) {
    nmem(i) = 1;
    ssq(i) = 0.0;
    ess(i) = 0.0;
    for (int k = 1; k <= nvar; ++k) {
      t(i, k) = ws.cdata(i, k);
      ssq(i) = ssq(i) + ws.cdata(i, k) * ws.cdata(i, k);
    }
  }

  if (nsub >= 2) {
    // The test comes after the merge, so one merge is made even when
    // ncl >= nsub; target >= 1 keeps two active slots at every scan.
    do {
      double dbest = ward_detail::kStartCost;
      int ib = 0;
      int jb = 0;
      // The least non-NaN cost of the scan, first in scan order, or the
      // first pair when every cost is NaN: used only when no cost is below
      // the start value.
      double dleast = 0.0;
      int il = 0;
      int jl = 0;

      for (int i = 1; i <= nsub - 1; ++i) {
        if (nmem(i) == 0) continue;
        for (int j = i + 1; j <= nsub; ++j) {
          if (nmem(j) == 0) continue;
          double s = 0.0;
          for (int k = 1; k <= nvar; ++k) s = s + (t(i, k) + t(j, k)) * (t(i, k) + t(j, k));
          const double n = static_cast<double>(nmem(i) + nmem(j));
          const double d = (((ssq(i) + ssq(j)) - s / n) - ess(i)) - ess(j);
          if (d < dbest) {
            dbest = d;
            ib = i;
            jb = j;
          }
          if (il == 0 || (std::isnan(dleast) && !std::isnan(d)) || d < dleast) {
            dleast = d;
            il = i;
            jl = j;
          }
        }
      }
      if (ib == 0) {
        ib = il;
        jb = jl;
      }

      // Merge slot jb into slot ib.
      nmem(ib) = nmem(ib) + nmem(jb);
      ssq(ib) = ssq(ib) + ssq(jb);
      for (int k = 1; k <= nvar; ++k) t(ib, k) = ward_detail::merged_sum(t(ib, k), t(jb, k));
      double s = 0.0;
      for (int k = 1; k <= nvar; ++k) s = s + t(ib, k) * t(ib, k);
      s = s / static_cast<double>(nmem(ib));
      ess(ib) = ssq(ib) - s;
      nmem(jb) = 0;

      nleft = nleft - 1;
    } while (nleft > target);
  }

  // Centroids of the clusters left, numbered by their smallest member.
  int c = 0;
  for (int i = 1; i <= nsub; ++i) {
    if (nmem(i) == 0) continue;
    c = c + 1;
    for (int k = 1; k <= nvar; ++k) ws.cent(c, k) = t(i, k) / static_cast<double>(nmem(i));
  }
}

}  // namespace varscreen::reference
