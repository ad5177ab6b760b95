#pragma once
// The nearest-centroid scans of the one-column relocation, several
// centroids at a time.
//
// The straight scans go through the centroids in ascending order: the
// initial assignment replaces its best on d < dmin, a relocation pass on
// d < dmin - kMargin, each distance being (x - c) * (x - c). Here the
// distances of all centroids are computed first, W lanes at a time,
// each lane by the same two IEEE operations (so the same bits), and the
// scan's outcome is then found from their least value m:
//   - initial assignment: a scan on strict comparisons ends on the first
//     centroid whose distance is m, when m < start, and on none otherwise;
//   - relocation: let jm be the first centroid at m. No centroid after jm
//     can win once jm has, as its distance is at least m and the threshold
//     is m - kMargin, rounded, which is at most m. jm itself wins when the
//     threshold it meets is above m: the first threshold start - kMargin,
//     or d - kMargin of the last earlier winner. So when start - kMargin
//     and every d - kMargin before jm exceed m, the pass picks jm; when
//     m is not below start - kMargin no distance passes the first test
//     and the pass picks none. Only where an earlier distance lies within
//     the margin of m does the straight scan run over the distances.
// The scans built for x86 vectors (column_scans_x86.cpp) read the same
// outcome from bit masks of the lanes at m and near it; in the generic
// vectors the walk over the lanes below is the cheaper way.
// NaN distances (a NaN or infinite value, a NaN centroid, the unused
// lanes) fail every comparison: they never count towards m and never win,
// as in the straight scans.

#include <array>
#include <cstring>
#include <limits>

#include "cluster/kernels/relocation_constants.hpp"
#include "core/capacities.hpp"

namespace varscreen::nearest_centroid {

// kMaxClusters rounded up to whole vectors of every width.
inline constexpr int kLanes = 24;
static_assert(kLanes >= kMaxClusters && kLanes % 8 == 0);

// The lanes a scan over ncl centroids covers: whole vectors of 8.
inline int lanes_for(int ncl) {
  return (ncl + 7) / 8 * 8;
}

// The centroids of one column, side by side; lanes beyond the clusters
// hold NaN so that their distances fail every test.
struct Centroids {
  alignas(64) std::array<double, kLanes> value;
  Centroids() { value.fill(std::numeric_limits<double>::quiet_NaN()); }
};

struct Distances {
  alignas(64) std::array<double, kLanes> value;
};

// Two doubles: the vector every x86-64 and AArch64 processor has, so the
// generic body compiles to whole vector instructions everywhere (wider
// vector types are split lane by lane through memory on a baseline build).
typedef double Pair __attribute__((vector_size(16)));

// d = (x - c) * (x - c) in lanes 0..lanes-1; returns the least of them,
// NaN left out (+infinity when every one is NaN). W lanes per step, in W/2
// pairs with a least value each, so that the comparisons of a step do not
// wait for each other. The least value is exact whatever the order in
// which lanes are compared.
template <int W>
double distances_and_least(double x, const Centroids& c, int lanes, Distances& d) {
  static_assert(W == 2 || W == 4 || W == 8);
  constexpr int kPairs = W / 2;
  const Pair xs = {x, x};
  std::array<Pair, kPairs> least;
  least.fill(Pair{std::numeric_limits<double>::infinity(), std::numeric_limits<double>::infinity()});
  for (int j = 0; j < lanes; j += W) {
    for (int p = 0; p < kPairs; ++p) {
      Pair cj;
      std::memcpy(&cj, c.value.data() + j + 2 * p, sizeof cj);
      const Pair diff = xs - cj;
      const Pair dj = diff * diff;
      std::memcpy(d.value.data() + j + 2 * p, &dj, sizeof dj);
      least[static_cast<std::size_t>(p)] =
          dj < least[static_cast<std::size_t>(p)] ? dj : least[static_cast<std::size_t>(p)];
    }
  }
  for (int p = 1; p < kPairs; ++p) {
    least[0] = least[static_cast<std::size_t>(p)] < least[0] ? least[static_cast<std::size_t>(p)] : least[0];
  }
  return least[0][1] < least[0][0] ? least[0][1] : least[0][0];
}

// The straight scans themselves, on the centroids: the cluster (from 1)
// each picks with start value `start`, or 0.
inline int straight_initial(double x, const Centroids& c, int ncl, double start) {
  int jbest = 0;
  double dmin = start;
  for (int j = 0; j < ncl; ++j) {
    const double diff = x - c.value[static_cast<std::size_t>(j)];
    const double d = diff * diff;
    if (d < dmin) {
      jbest = j + 1;
      dmin = d;
    }
  }
  return jbest;
}

inline int straight_relocation(double x, const Centroids& c, int ncl, double start) {
  int jbest = 0;
  double threshold = start - kmeans_internal::kMargin;
  for (int j = 0; j < ncl; ++j) {
    const double diff = x - c.value[static_cast<std::size_t>(j)];
    const double d = diff * diff;
    if (d < threshold) {
      jbest = j + 1;
      threshold = d - kmeans_internal::kMargin;
    }
  }
  return jbest;
}

// An object's cluster after the initial assignment, from `scan(start)`,
// the cluster a scan with that start value picks (0 for none): the scan
// from the initial start value, then from +infinity for an object beyond
// it, then the first cluster for an object no scan places.
template <class Scan>
int initial_label_of(Scan scan) {
  int j = scan(kmeans_internal::kInitialStart);
  if (j == 0) j = scan(std::numeric_limits<double>::infinity());
  return j == 0 ? 1 : j;
}

// The cluster a relocation pass moves an object to, from `scan(start)` as
// above: the scan from the pass's start value, then from +infinity; 0 when
// neither picks one (the object keeps its label).
template <class Scan>
int relocation_pick_of(Scan scan) {
  const int j = scan(kmeans_internal::kPassStart);
  return j != 0 ? j : scan(std::numeric_limits<double>::infinity());
}

inline int straight_initial_label(double x, const Centroids& c, int ncl) {
  return initial_label_of([&](double start) { return straight_initial(x, c, ncl, start); });
}

inline int straight_relocation_pick(double x, const Centroids& c, int ncl) {
  return relocation_pick_of([&](double start) { return straight_relocation(x, c, ncl, start); });
}

// The initial assignment: the cluster (from 1) the straight scan with
// start value `start` picks, or 0.
inline int pick_initial(const Distances& d, double m, double start) {
  if (!(m < start)) return 0;
  int j = 0;
  while (d.value[static_cast<std::size_t>(j)] != m) ++j;
  return j + 1;
}

// The straight relocation scan over the distances of clusters 1..ncl.
inline int scan_relocation(const Distances& d, int ncl, double start) {
  int jbest = 0;
  double threshold = start - kmeans_internal::kMargin;
  for (int j = 0; j < ncl; ++j) {
    const double dj = d.value[static_cast<std::size_t>(j)];
    if (dj < threshold) {
      jbest = j + 1;
      threshold = dj - kmeans_internal::kMargin;
    }
  }
  return jbest;
}

// A relocation pass: the cluster (from 1) the straight scan with start
// value `start` picks, or 0.
inline int pick_relocation(const Distances& d, double m, int ncl, double start) {
  if (!(m < start - kmeans_internal::kMargin)) return 0;
  bool certain = true;
  int j = 0;
  for (; d.value[static_cast<std::size_t>(j)] != m; ++j) {
    certain = certain && !(d.value[static_cast<std::size_t>(j)] - kmeans_internal::kMargin <= m);
  }
  return certain ? j + 1 : scan_relocation(d, ncl, start);
}

}  // namespace varscreen::nearest_centroid
