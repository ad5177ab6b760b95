#pragma once
// The arithmetic of one Ward merge, shared by the engine's two ways of
// choosing the pair.

#include "cluster/kernels/ward_limits.hpp"
#include "cluster/one_column/ward_tables.hpp"

namespace varscreen::ward_detail {

// Merges the slot at position pj into the one at pb (the lower slot) with
// the reference's operations: count, every column's sum, ssq and ess, and
// the packed count and live sums at pb. The slot merged away keeps its
// packed values.
inline void merge_sums(WardTables& st, int pb, int pj, int nvar) {
  const int ib = st.slot[pb];
  const int jb = st.slot[pj];
  st.members(ib) = st.members(ib) + st.members(jb);
  const double ssq = st.ssq[pb] + st.ssq[pj];
  if (nvar == 1 && st.nlive == 1) {
    // One column, the live one: the loops below, unrolled.
    double& sum = st.t_at(ib, 1);
    sum = merged_sum(sum, st.t_at(jb, 1));
    const double s = (0.0 + sum * sum) / static_cast<double>(st.members(ib));
    st.ssq[pb] = ssq;
    st.ess[pb] = ssq - s;
    st.members(jb) = 0;
    st.count[pb] = static_cast<double>(st.members(ib));
    st.live_t[0][pb] = st.live_t[0][pb] + st.live_t[0][pj];
    return;
  }
  for (int k = 1; k <= nvar; ++k) st.t_at(ib, k) = merged_sum(st.t_at(ib, k), st.t_at(jb, k));
  // The reference sums the squares over every column; a column that is
  // not live holds zeros of either sign in every sum, whose square +0
  // leaves s as it is (s starts at +0 and only ever gains squares, so it
  // is never -0), so the live columns alone, in the same order, give the
  // same bits.
  double s = 0.0;
  for (int m = 0; m < st.nlive; ++m) {
    const double x = st.t_at(ib, st.live_column[static_cast<std::size_t>(m)]);
    s = s + x * x;
  }
  s = s / static_cast<double>(st.members(ib));
  st.ssq[pb] = ssq;
  st.ess[pb] = ssq - s;
  st.members(jb) = 0;

  st.count[pb] = static_cast<double>(st.members(ib));
  for (int m = 0; m < st.nlive; ++m) {
    double* tm = st.live_t[static_cast<std::size_t>(m)];
    tm[pb] = tm[pb] + tm[pj];
  }
}

}  // namespace varscreen::ward_detail
