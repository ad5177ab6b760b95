// Ward agglomeration with cached pair costs; the same merges and the same
// bits in cent as reference::ward, on every input.
//
// Why the results are identical:
//   - A pair's cost depends only on the two slots, so a cost computed once
//     stays valid until one of its slots takes part in a merge. After
//     merging jb into ib only the costs (x, ib) are recomputed; pairs with
//     jb disappear. Each cost is formed by the same operations, in the same
//     order, as in the full scan.
//   - Columns whose values are all zero (of either sign) are left out of
//     the pair costs. Their slot sums are zeros, so each left-out term is
//     (+-0 + +-0)^2 = +0, and adding +0 to the running sum s changes
//     nothing: s starts at +0 and only ever has squares (never -0) added,
//     and x + +0 == x for every x other than -0. A NaN is not zero, so a
//     column holding one is kept. The merge itself, ssq, ess and the
//     centroids still use every column, so t keeps the right sign of zero.
//   - The scan order picks the first pair of least cost: smallest i, then
//     smallest j, strict comparison, NaN never chosen. Each slot caches its
//     best later partner under exactly that rule (a smaller cost, or an
//     equal cost at a lower-numbered partner); the overall choice is the
//     first slot, in ascending order, whose cached best is strictly
//     smaller. Nearest-neighbour chains or heaps would not keep this order
//     on tied data.
//   - No pair below the start value: as in the reference, the least-cost
//     pair is merged anyway (which the cached bests already give), and when
//     every cost is NaN the first two active slots. Whenever some cost is
//     below 9.9e12 the least-cost pair is the pair the documented scan
//     finds, so no start-value comparison is needed.
//
// Costs: nsub(nsub-1)/2 pair costs to start, then per merge one row of
// costs (O(nsub * live columns)) and an O(nsub) rescan of each slot whose
// cached partner was ib or jb. The cost table takes 2 MB of static storage.

#include <array>
#include <cmath>
#include <cstdint>

#include "cluster/ward.hpp"
#include "cluster/ward_limits.hpp"
#include "run/capacities.hpp"
#include "run/tables.hpp"

namespace varscreen {

namespace {

constexpr int kSlots = kMaxWorkingObjects;
constexpr int kNoPartner = 0;

struct WardState {
  // Slot sums, as in the reference: rows 1..nsub rewritten by every call.
  Table2<double, kSlots, kMaxVariables> t;
  Table1<std::int32_t, kSlots> nmem;
  Table1<double, kSlots> ssq;
  Table1<double, kSlots> ess;

  // cost(i, j), i < j both active: the merge cost of the two slots.
  Table2<double, kSlots, kSlots> cost;
  // Best later partner of each active slot and its cost; kNoPartner when
  // every later active slot has a NaN cost (or there is none).
  Table1<double, kSlots> best_cost;
  Table1<std::int32_t, kSlots> best_partner;

  // Active slots as a list in ascending order: next[0] is the first, and
  // nsub + 1 ends the list.
  std::array<int, kSlots + 2> next;
  std::array<int, kSlots + 2> prev;

  // Columns (0-based) that hold a value other than +-0 in some row.
  std::array<int, kMaxVariables> live;
  int nlive;
};

WardState st;

// The replacement rule of the scan: a smaller cost, or an equal cost at a
// lower-numbered candidate; a NaN cost never replaces and never counts.
inline bool beats(double c, int candidate, double best, int best_at) {
  if (best_at == kNoPartner) return !std::isnan(c);
  return c < best || (c == best && candidate < best_at);
}

// The scan's cost expression, over the live columns only.
inline double pair_cost(int i, int j) {
  const double* ti = st.t.row(i);
  const double* tj = st.t.row(j);
  double s = 0.0;
  for (int m = 0; m < st.nlive; ++m) {
    const int k = st.live[static_cast<std::size_t>(m)];
    s = s + (ti[k] + tj[k]) * (ti[k] + tj[k]);
  }
  const double n = static_cast<double>(st.nmem(i) + st.nmem(j));
  return (((st.ssq(i) + st.ssq(j)) - s / n) - st.ess(i)) - st.ess(j);
}

// Best later partner of slot i from the stored costs.
inline void rescan(int i, int nsub) {
  const double* row = st.cost.row(i);
  double best = 0.0;
  int best_at = kNoPartner;
  for (int j = st.next[static_cast<std::size_t>(i)]; j <= nsub; j = st.next[static_cast<std::size_t>(j)]) {
    const double c = row[j - 1];
    if (beats(c, j, best, best_at)) {
      best = c;
      best_at = j;
    }
  }
  st.best_cost(i) = best;
  st.best_partner(i) = best_at;
}

// Computes the costs of slot i with every later active slot, and its best.
inline void fill_row(int i, int nsub) {
  double* row = st.cost.row(i);
  double best = 0.0;
  int best_at = kNoPartner;
  for (int j = st.next[static_cast<std::size_t>(i)]; j <= nsub; j = st.next[static_cast<std::size_t>(j)]) {
    const double c = pair_cost(i, j);
    row[j - 1] = c;
    if (beats(c, j, best, best_at)) {
      best = c;
      best_at = j;
    }
  }
  st.best_cost(i) = best;
  st.best_partner(i) = best_at;
}

void set_up(const Workspace& ws, int nsub, int nvar) {
  for (int i = 1; i <= nsub; ++i) {
    st.nmem(i) = 1;
    st.ssq(i) = 0.0;
    st.ess(i) = 0.0;
    for (int k = 1; k <= nvar; ++k) {
      st.t(i, k) = ws.cdata(i, k);
      st.ssq(i) = st.ssq(i) + ws.cdata(i, k) * ws.cdata(i, k);
    }
  }

  st.nlive = 0;
  for (int k = 1; k <= nvar; ++k) {
    bool all_zero = true;
    for (int i = 1; i <= nsub && all_zero; ++i) all_zero = ws.cdata(i, k) == 0.0;
    if (!all_zero) st.live[static_cast<std::size_t>(st.nlive++)] = k - 1;
  }

  for (int i = 0; i <= nsub; ++i) st.next[static_cast<std::size_t>(i)] = i + 1;
  for (int i = 1; i <= nsub + 1; ++i) st.prev[static_cast<std::size_t>(i)] = i - 1;
}

// Merges slot jb into slot ib with the reference's operations, and takes
// jb off the active list.
void merge(int ib, int jb, int nvar) {
  st.nmem(ib) = st.nmem(ib) + st.nmem(jb);
  st.ssq(ib) = st.ssq(ib) + st.ssq(jb);
  for (int k = 1; k <= nvar; ++k) st.t(ib, k) = st.t(ib, k) + st.t(jb, k);
  double s = 0.0;
  for (int k = 1; k <= nvar; ++k) s = s + st.t(ib, k) * st.t(ib, k);
  s = s / static_cast<double>(st.nmem(ib));
  st.ess(ib) = st.ssq(ib) - s;
  st.nmem(jb) = 0;

  const auto j = static_cast<std::size_t>(jb);
  st.next[static_cast<std::size_t>(st.prev[j])] = st.next[j];
  st.prev[static_cast<std::size_t>(st.next[j])] = st.prev[j];
}

// Brings the stored costs and bests up to date after merging jb into ib.
// Only rows before jb can change: a row i < ib holds (i, ib), changed, and
// (i, jb), gone; a row between ib and jb holds (i, jb) only; row ib is
// recomputed.
void update_after_merge(int ib, int jb, int nsub) {
  for (int i = st.next[0]; i < jb; i = st.next[static_cast<std::size_t>(i)]) {
    if (i < ib) {
      const double c = pair_cost(i, ib);
      st.cost(i, ib) = c;
      const int p = st.best_partner(i);
      if (p == ib || p == jb) {
        rescan(i, nsub);
      } else if (beats(c, ib, st.best_cost(i), p)) {
        // The rest of the row is unchanged and p was its best, so the
        // new cost either takes over or changes nothing.
        st.best_cost(i) = c;
        st.best_partner(i) = ib;
      }
    } else if (i == ib) {
      fill_row(ib, nsub);
    } else if (st.best_partner(i) == jb) {
      rescan(i, nsub);
    }
  }
}

}  // namespace

void ward(Workspace& ws) {
  const auto [nsub, nvar, target] = ward_detail::ward_limits(ws);
  set_up(ws, nsub, nvar);

  if (nsub >= 2) {
    for (int i = 1; i < nsub; ++i) fill_row(i, nsub);
    st.best_partner(nsub) = kNoPartner;

    int nleft = nsub;
    do {
      double dbest = 0.0;
      int ib = 0;
      for (int i = st.next[0]; i <= nsub; i = st.next[static_cast<std::size_t>(i)]) {
        if (st.best_partner(i) != kNoPartner && (ib == 0 || st.best_cost(i) < dbest)) {
          dbest = st.best_cost(i);
          ib = i;
        }
      }
      int jb = 0;
      if (ib != 0) {
        jb = st.best_partner(ib);
      } else {
        // Every cost is NaN: the first active pair.
        ib = st.next[0];
        jb = st.next[static_cast<std::size_t>(ib)];
      }

      merge(ib, jb, nvar);
      nleft = nleft - 1;
      if (nleft > target) update_after_merge(ib, jb, nsub);
    } while (nleft > target);
  }

  int c = 0;
  for (int i = 1; i <= nsub; ++i) {
    if (st.nmem(i) == 0) continue;
    c = c + 1;
    for (int k = 1; k <= nvar; ++k) ws.cent(c, k) = st.t(i, k) / static_cast<double>(st.nmem(i));
  }
}

}  // namespace varscreen
