// The straight clustering of one column of any number of objects:
// reference::ward and reference::kmeans written out for a single column
// on tables of n entries, operation for operation in their order (the
// column sum s is 0.0 plus the one square, the distance 0.0 plus the one
// term), so that the column engine can be checked beyond the batch
// program's 500 objects. Every merge rescans every pair: cubic in n.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <vector>

#include "cluster/engines/kmeans_internal.hpp"
#include "cluster/kernels/ward_limits.hpp"
#include "reference/routines.hpp"

namespace varscreen::reference {

namespace {

using kmeans_internal::kInitialStart;
using kmeans_internal::kMargin;
using kmeans_internal::kPassStart;

constexpr double kInfinity = std::numeric_limits<double>::infinity();

// Tables indexed from 1, as in the reference routines.
template <class T>
class Column {
 public:
  explicit Column(std::int32_t n) : values_(static_cast<std::size_t>(n)) {}
  T& operator()(std::int32_t i) { return values_[static_cast<std::size_t>(i - 1)]; }

 private:
  std::vector<T> values_;
};

// Ward's centroids of x(1..n) in cent(1..L), L = min(ncl, n - 1).
void straight_ward(Column<double>& x, std::int32_t n, std::int32_t ncl, Column<double>& cent) {
  // A cluster lives at the index of its lowest-numbered object: nmem is its size, t its sum, ssq
  // its sum of squares and ess its sum of squares about the mean.
  Column<std::int32_t> nmem(n);
  Column<double> t(n);
  Column<double> ssq(n);
  Column<double> ess(n);
  std::int32_t nleft = n;
  for (std::int32_t i = 1; i <= n; ++i) {
    nmem(i) = 1;
    ssq(i) = 0.0;
    ess(i) = 0.0;
    t(i) = x(i);
    ssq(i) = ssq(i) + x(i) * x(i);
  }
  // The test comes after the body, so one merge happens even when n <= ncl: n = 3 with ncl = 5
  // leaves two clusters. A merge needs a pair, hence n >= 2 and ncl >= 1.
  do {
    double dbest = ward_detail::kStartCost;
    std::int32_t ib = 0;
    std::int32_t jb = 0;
    double dleast = 0.0;
    std::int32_t il = 0;
    std::int32_t jl = 0;
    for (std::int32_t i = 1; i <= n - 1; ++i) {
      if (nmem(i) == 0) continue;
      for (std::int32_t j = i + 1; j <= n; ++j) {
        if (nmem(j) == 0) continue;
        double s = 0.0;
        s = s + (t(i) + t(j)) * (t(i) + t(j));
        const double m = static_cast<double>(nmem(i) + nmem(j));
        // The rise in within-cluster squares if i and j merge. For single objects 1 and 3, s = 16
        // and m = 2, so d = 10 - 8 - 0 - 0 = 2.
        const double d = (((ssq(i) + ssq(j)) - s / m) - ess(i)) - ess(j);
        if (d < dbest) {
          dbest = d;
          ib = i;
          jb = j;
        }
        // Tracks the least cost without the kStartCost bound; a NaN cost is held only until a
        // number turns up.
        if (il == 0 || (std::isnan(dleast) && !std::isnan(d)) || d < dleast) {
          dleast = d;
          il = i;
          jl = j;
        }
      }
    }
    // No cost was below kStartCost, so the least pair is merged; index 0 would lie before the
    // tables.
    if (ib == 0) {
      ib = il;
      jb = jl;
    }
    nmem(ib) = nmem(ib) + nmem(jb);
    ssq(ib) = ssq(ib) + ssq(jb);
    t(ib) = ward_detail::merged_sum(t(ib), t(jb));
    double s = 0.0;
    s = s + t(ib) * t(ib);
    s = s / static_cast<double>(nmem(ib));
    ess(ib) = ssq(ib) - s;
    // Size 0 marks jb as absorbed; later scans skip it, so its old sums are harmless.
    nmem(jb) = 0;
    nleft = nleft - 1;
  } while (nleft > ncl);

  std::int32_t c = 0;
  for (std::int32_t i = 1; i <= n; ++i) {
    if (nmem(i) == 0) continue;
    c = c + 1;
    cent(c) = t(i) / static_cast<double>(nmem(i));
  }
}

// Refers to the caller's tables and owns only csize, which has no meaning until the first rebuild.
struct Relocation {
  Column<double>& x;
  std::int32_t n;
  std::int32_t ncl;
  Column<double>& cent;
  Column<std::int32_t>& lab;
  Column<std::int32_t> csize;

  std::int32_t nearest_initial(std::int32_t i, double start) {
    std::int32_t jbest = 0;
    double dmin = start;
    for (std::int32_t j = 1; j <= ncl; ++j) {
      double d = 0.0;
      const double diff = x(i) - cent(j);
      d = d + diff * diff;
      if (d < dmin) {
        jbest = j;
        dmin = d;
      }
    }
    return jbest;
  }

  // The scan starts at cluster 1 and gives the object's present cluster no preference; a later
  // cluster must be nearer by more than kMargin to displace an earlier choice.
  std::int32_t nearest_in_pass(std::int32_t i, double start) {
    std::int32_t jbest = 0;
    double dmin = start;
    for (std::int32_t j = 1; j <= ncl; ++j) {
      double d = 0.0;
      const double diff = x(i) - cent(j);
      d = d + diff * diff;
      if (d > dmin) continue;  // abandoned
      if (d < dmin - kMargin) {
        jbest = j;
        dmin = d;
      }
    }
    return jbest;
  }

  void rebuild() {
    for (std::int32_t j = 1; j <= ncl; ++j) {
      csize(j) = 0;
      cent(j) = 0.0;
    }
    for (std::int32_t i = 1; i <= n; ++i) {
      const std::int32_t j = lab(i);
      csize(j) = csize(j) + 1;
      cent(j) = cent(j) + x(i);
    }
    for (std::int32_t j = 1; j <= ncl; ++j) {
      // An empty cluster keeps centroid 0.0, where dividing would give NaN, and can still win
      // objects.
      if (csize(j) == 0) continue;
      cent(j) = cent(j) / static_cast<double>(csize(j));
    }
  }

  // Turns means back into sums with the old counts, so those are read before they change. A mean
  // of 4 over 2 objects that gains 10 becomes (8 + 10) / 3 = 6. Later objects in the same pass see
  // the new means.
  void move(std::int32_t i, std::int32_t old, std::int32_t to) {
    lab(i) = to;
    const double nto = static_cast<double>(csize(to));
    const double nold = static_cast<double>(csize(old));
    cent(to) = cent(to) * nto + x(i);
    cent(old) = cent(old) * nold - x(i);
    csize(to) = csize(to) + 1;
    csize(old) = csize(old) - 1;
    if (csize(to) > 0) cent(to) = cent(to) / static_cast<double>(csize(to));
    if (csize(old) > 0) cent(old) = cent(old) / static_cast<double>(csize(old));
  }

  void run() {
    for (std::int32_t i = 1; i <= n; ++i) {
      std::int32_t jbest = nearest_initial(i, kInitialStart);
      if (jbest == 0) jbest = nearest_initial(i, kInfinity);
      // rebuild uses the label as an index, so 0 must not be stored.
      if (jbest == 0) jbest = 1;
      lab(i) = jbest;
    }
    std::int32_t passes = 0;
    bool moved = true;
    while (moved && passes < kmeans_internal::kMaxRelocationPasses) {
      ++passes;
      // Means are formed afresh from the labels, so rounding from the moves of one pass does not
      // reach the next.
      rebuild();
      moved = false;
      for (std::int32_t i = 1; i <= n; ++i) {
        std::int32_t jbest = nearest_in_pass(i, kPassStart);
        if (jbest == 0) jbest = nearest_in_pass(i, kInfinity);
        if (jbest == 0) jbest = lab(i);
        if (jbest != lab(i)) {
          moved = true;
          move(i, lab(i), jbest);
        }
      }
    }
    if (moved) rebuild();
  }
};

}  // namespace

// Ward's centroids seed the relocation, so straight_ward must run first. Needs n >= 2 and ncl in
// 1..kMaxClusters, the size of cent. Input is read with the stride; labels are written without
// gaps.
void cluster_column(const double* values, std::ptrdiff_t stride, std::int32_t n, std::int32_t ncl,
                    std::int32_t* labels) {
  Column<double> x(n);
  for (std::int32_t i = 1; i <= n; ++i) x(i) = values[(i - 1) * stride];
  Column<double> cent(kMaxClusters);
  // With n <= ncl, Ward fills only n - 1 centroids; the rest stay 0.0 and compete in the initial
  // assignment.
  for (std::int32_t j = 1; j <= kMaxClusters; ++j) cent(j) = 0.0;
  straight_ward(x, n, ncl, cent);
  Column<std::int32_t> lab(n);
  Relocation{x, n, ncl, cent, lab, Column<std::int32_t>(kMaxClusters)}.run();
  for (std::int32_t i = 1; i <= n; ++i) labels[i - 1] = lab(i);
}

}  // namespace varscreen::reference
