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
//     the margin of m do the straight scans run.
// The first centroid at m, and whether an earlier one lies within the
// margin, are read from two bit masks over the lanes (Outcome), which the
// vectors of every width give without a branch per centroid.
// NaN distances (a NaN or infinite value, a NaN centroid, the unused
// lanes) fail every comparison: they never count towards m and never win,
// as in the straight scans.

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <limits>

#include "cluster/kmeans_internal.hpp"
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

// An object's cluster after the initial assignment: the scan from the
// initial start value, then from +infinity for an object beyond it, then
// the first cluster for an object no scan places.
inline int straight_initial_label(double x, const Centroids& c, int ncl) {
  int j = straight_initial(x, c, ncl, kmeans_internal::kInitialStart);
  if (j == 0) j = straight_initial(x, c, ncl, std::numeric_limits<double>::infinity());
  return j == 0 ? 1 : j;
}

// The cluster a relocation pass moves an object to: the scan from the
// pass's start value, then from +infinity; 0 when neither picks one (the
// object keeps its label).
inline int straight_relocation_pick(double x, const Centroids& c, int ncl) {
  const int j = straight_relocation(x, c, ncl, kmeans_internal::kPassStart);
  return j != 0 ? j : straight_relocation(x, c, ncl, std::numeric_limits<double>::infinity());
}

// One object's distances reduced to what the picks need: their least m,
// the lanes at m (bit j for centroid j + 1) and the lanes near m, whose
// d - kMargin <= m.
struct Outcome {
  double least;
  std::uint32_t equal;
  std::uint32_t near;
};

// The masks from distances computed by distances_and_least, a pair of
// lanes at a time: each comparison's all-ones or zero lanes keep their
// lane's bit, so no branch depends on where the least lies.
inline Outcome outcome_of(const Distances& d, double m, int lanes) {
  typedef std::int64_t Bits __attribute__((vector_size(16)));
  const Pair ms = {m, m};
  const Pair margin = {kmeans_internal::kMargin, kmeans_internal::kMargin};
  Bits equal = {0, 0};
  Bits near = {0, 0};
  Bits bit = {1, 2};
  for (int j = 0; j < lanes; j += 2) {
    Pair dj;
    std::memcpy(&dj, d.value.data() + j, sizeof dj);
    equal |= (dj == ms) & bit;
    near |= ((dj - margin) <= ms) & bit;
    bit <<= 2;
  }
  return {m, static_cast<std::uint32_t>(equal[0] | equal[1]), static_cast<std::uint32_t>(near[0] | near[1])};
}

// The initial assignment's cluster (from 1): the first centroid at m,
// which the scan from the initial start picks when m is below it and the
// scan from +infinity when it is not; the first cluster when m is
// +infinity (no finite distance: no scan picks any).
inline int initial_label(const Outcome& o) {
  return o.least < std::numeric_limits<double>::infinity() ? std::countr_zero(o.equal) + 1 : 1;
}

// A relocation pass's pick (from 1), 0 when the object stays, or -1 when
// only the straight scans can tell. The first centroid at m is near m
// (m - kMargin, rounded, is at most m), so the first near lane is that
// centroid or an earlier one within the margin. When it is that centroid,
// the scan from the pass's start picks it if m is below start - kMargin,
// the scan from +infinity if not (see above); when m is +infinity neither
// picks any. When it is an earlier one, the straight scans must run.
inline int relocation_pick(const Outcome& o) {
  if (!(o.least < std::numeric_limits<double>::infinity())) return 0;
  const int first_near = std::countr_zero(o.near);
  return (o.equal >> first_near) & 1u ? first_near + 1 : -1;
}

}  // namespace varscreen::nearest_centroid
