// K-means relocation without the work that cannot change a bit of the
// result: the masked columns.
//
// The driver masks every variable but the current one by multiplying it by
// 0, so all columns but one hold only +0.0 and -0.0, and NaN where the
// masked value was infinite or NaN. Three kinds of column, over rows
// 1..nsub of cdata:
// - zero: every entry +0.0 or -0.0;
// - NaN-only: every entry a zero or NaN, and at least one NaN;
// - regular: at least one entry that is neither a zero nor NaN.
//
// Zero columns add exactly nothing to a distance once their centroid
// entries are zeros too: the difference of two zeros is a zero, its square
// is +0.0, and a running sum that starts at +0.0 and adds squares (never
// -0.0) is unchanged by adding +0.0. Their centroid entries are +0.0 after
// every rebuild (0.0 plus zeros, +0.0 + -0.0 being +0.0, over a positive
// count) and stay +0.0 through every move (+0.0 * n + z and +0.0 * n - z
// for a zero z are +0.0): so a rebuild writes 0.0 there and moves skip
// them.
//
// NaN-only columns: by the same steps their centroid entries are +0.0 or
// NaN throughout the passes. For an object without NaN their terms are
// +0.0, or NaN when the cluster's row holds a NaN in one of them, and a
// NaN term makes the whole distance NaN, which fails every test. So such a
// cluster ("poisoned") is skipped, and for the others the distance is the
// sum over the regular columns alone. An object with a NaN anywhere in its
// row has NaN distances to every cluster: it never passes a test and keeps
// its label. These columns are still summed and updated with the real
// arithmetic, so that their centroid entries get the same bits.
//
// Early abandoning only skips clusters that would fail the test anyway (the
// running sum never decreases), so where the abandon test is made does not
// matter either.
//
// The initial assignment reads the starting centroids, which may hold
// anything; there a column is summed when its data or any starting
// centroid entry is not a zero.
//
// The usual case, the driver's masked data with one column of values and
// no NaN outside it, is the relocation on one column that the column
// clustering of any number of objects runs (column_kmeans.cpp); the
// other columns of cent are set to 0.0 as the first rebuild would.
//
// Everything else (the choices for objects beyond the start values, the
// pass limit, the clamped counts) is as in kmeans_reference.cpp.

#include "cluster/engines/kmeans.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>

#include "cluster/engines/kmeans_internal.hpp"
#include "cluster/one_column/column_kmeans.hpp"

namespace varscreen {

namespace {

using kmeans_internal::kInitialStart;
using kmeans_internal::kMargin;
using kmeans_internal::kPassStart;

constexpr double kInfinity = std::numeric_limits<double>::infinity();

// Column offsets (0-based) in ascending order, so that the terms of a
// distance are added in the same order as in the full sum.
struct Columns {
  int count = 0;
  std::array<int, kMaxVariables> offset{};

  void add(int k) { offset[static_cast<std::size_t>(count++)] = k - 1; }
  int operator[](int t) const { return offset[static_cast<std::size_t>(t)]; }
  // Columns 1..count without a gap: summed by a plain loop.
  bool leading() const { return count == 0 || offset[static_cast<std::size_t>(count - 1)] == count - 1; }
};

// The running sum over the given columns, abandoned (returning a value
// above dmin) as soon as it exceeds dmin.
template <bool Abandon>
double distance(const double* x, const double* c, const Columns& columns, double dmin) {
  double d = 0.0;
  if (columns.leading()) {
    for (int k = 0; k < columns.count; ++k) {
      const double diff = x[k] - c[k];
      d = d + diff * diff;
      if (Abandon && d > dmin) return d;
    }
    return d;
  }
  for (int t = 0; t < columns.count; ++t) {
    const int k = columns[t];
    const double diff = x[k] - c[k];
    d = d + diff * diff;
    if (Abandon && d > dmin) return d;
  }
  return d;
}

bool is_zero(double v) {
  return v == 0.0;
}  // +0.0 or -0.0; false for NaN

// The columns of rows 1..nsub of cdata by kind (the top of the file), and
// those the initial assignment sums.
struct ColumnKinds {
  Columns regular;     // an entry that is neither a zero nor NaN
  Columns nan_only;    // zeros and at least one NaN
  Columns updated;     // regular and NaN-only: summed and updated
  Columns start_live;  // summed in the initial assignment
};

ColumnKinds column_kinds(const Workspace& ws, int nsub, int nvar, int ncl) {
  ColumnKinds kinds;
  for (int k = 1; k <= nvar; ++k) {
    bool regular = false;
    bool has_nan = false;
    for (int i = 1; i <= nsub; ++i) {
      const double v = ws.cdata(i, k);
      if (std::isnan(v)) {
        has_nan = true;
      } else if (!is_zero(v)) {
        regular = true;
      }
    }
    bool start_live = regular || has_nan;
    for (int j = 1; j <= ncl && !start_live; ++j) start_live = !is_zero(ws.cent(j, k));
    if (regular) kinds.regular.add(k);
    if (!regular && has_nan) kinds.nan_only.add(k);
    if (regular || has_nan) kinds.updated.add(k);
    if (start_live) kinds.start_live.add(k);
  }
  return kinds;
}

class FastKmeans {
 public:
  explicit FastKmeans(Workspace& ws)
      : ws_(ws),
        nsub_(std::clamp(ws.nsub, 0, kMaxWorkingObjects)),
        nvar_(std::clamp(ws.nvar, 0, kMaxVariables)),
        ncl_(std::clamp(ws.ncl, 1, kMaxClusters)),
        kinds_(column_kinds(ws, nsub_, nvar_, ncl_)) {
    for (int i = 1; i <= nsub_; ++i) {
      bool any_nan = false;
      for (int k = 1; k <= nvar_; ++k) any_nan = any_nan || std::isnan(ws.cdata(i, k));
      object_nan_[static_cast<std::size_t>(i - 1)] = any_nan;
    }
  }

  // One column holds values; every other column of the data and of the
  // starting centroids holds zeros only.
  bool single_column() const {
    return kinds_.regular.count == 1 && kinds_.nan_only.count == 0 && kinds_.start_live.count == 1;
  }

  std::int32_t run_single_column(std::int32_t max_passes) {
    const int live = kinds_.regular[0];
    if (max_passes >= 1) {
      for (int j = 1; j <= ncl_; ++j) {
        double* c = ws_.cent.row(j);
        for (int t = 0; t < nvar_; ++t) {
          if (t != live) c[t] = 0.0;
        }
      }
    }
    return column_kmeans(ws_.cdata.row(1) + live, kMaxVariables, nsub_, ncl_, ws_.cent.row(1) + live,
                         kMaxVariables, &ws_.lab(1), max_passes);
  }

  std::int32_t run(std::int32_t max_passes) {
    assign_initial();
    std::int32_t passes = 0;
    bool moved = true;
    while (moved && passes < max_passes) {
      ++passes;
      rebuild();
      moved = relocation_pass();
    }
    if (moved) rebuild();
    return passes;
  }

 private:
  // Every object to its nearest starting centroid: from the initial start
  // value, then from +infinity for an object beyond it, else the first.
  void assign_initial() {
    for (int i = 1; i <= nsub_; ++i) {
      int jbest = nearest_initial(i, kInitialStart);
      if (jbest == 0) jbest = nearest_initial(i, kInfinity);
      if (jbest == 0) jbest = 1;
      ws_.lab(i) = jbest;
    }
  }

  // One pass over the objects in order, each moved at once to the cluster
  // it picks; whether any moved.
  bool relocation_pass() {
    bool moved = false;
    for (int i = 1; i <= nsub_; ++i) {
      // Every distance of an object holding a NaN is NaN: it stays.
      if (object_nan_[static_cast<std::size_t>(i - 1)]) continue;
      int jbest = nearest_in_pass(i, kPassStart);
      if (jbest == 0) jbest = nearest_in_pass(i, kInfinity);
      const int old = ws_.lab(i);
      if (jbest == 0) jbest = old;
      if (jbest != old) {
        moved = true;
        move(i, old, jbest);
      }
    }
    return moved;
  }

  int nearest_initial(int i, double start) const {
    const double* x = ws_.cdata.row(i);
    int jbest = 0;
    double dmin = start;
    for (int j = 1; j <= ncl_; ++j) {
      const double d = distance<false>(x, ws_.cent.row(j), kinds_.start_live, dmin);
      if (d < dmin) {
        jbest = j;
        dmin = d;
      }
    }
    return jbest;
  }

  // For an object without NaN: poisoned clusters are at NaN, the others at
  // the sum over the regular columns.
  int nearest_in_pass(int i, double start) const {
    const double* x = ws_.cdata.row(i);
    int jbest = 0;
    double dmin = start;
    double threshold = dmin - kMargin;
    if (kinds_.regular.count == 1) {
      // The usual case: one unmasked column, a single term per distance.
      const int k = kinds_.regular[0];
      const double xk = x[k];
      for (int j = 1; j <= ncl_; ++j) {
        if (poisoned_[static_cast<std::size_t>(j - 1)]) continue;
        const double diff = xk - ws_.cent.row(j)[k];
        const double d = diff * diff;
        if (d < threshold) {
          jbest = j;
          dmin = d;
          threshold = dmin - kMargin;
        }
      }
      return jbest;
    }
    for (int j = 1; j <= ncl_; ++j) {
      if (poisoned_[static_cast<std::size_t>(j - 1)]) continue;
      // An abandoned sum exceeds dmin and so fails the test below.
      const double d = distance<true>(x, ws_.cent.row(j), kinds_.regular, dmin);
      if (d < threshold) {
        jbest = j;
        dmin = d;
        threshold = dmin - kMargin;
      }
    }
    return jbest;
  }

  void update_poisoned(int j) {
    const double* c = ws_.cent.row(j);
    bool any_nan = false;
    for (int t = 0; t < kinds_.nan_only.count; ++t) any_nan = any_nan || std::isnan(c[kinds_.nan_only[t]]);
    poisoned_[static_cast<std::size_t>(j - 1)] = any_nan;
  }

  void rebuild() {
    for (int j = 1; j <= ncl_; ++j) {
      csize_(j) = 0;
      double* c = ws_.cent.row(j);
      for (int t = 0; t < nvar_; ++t) c[t] = 0.0;
    }
    for (int i = 1; i <= nsub_; ++i) {
      const int j = ws_.lab(i);
      csize_(j) = csize_(j) + 1;
      const double* x = ws_.cdata.row(i);
      double* c = ws_.cent.row(j);
      for (int t = 0; t < kinds_.updated.count; ++t) {
        const int k = kinds_.updated[t];
        c[k] = c[k] + x[k];
      }
    }
    for (int j = 1; j <= ncl_; ++j) {
      if (csize_(j) != 0) {
        const double n = static_cast<double>(csize_(j));
        double* c = ws_.cent.row(j);
        for (int t = 0; t < kinds_.updated.count; ++t) {
          const int k = kinds_.updated[t];
          c[k] = c[k] / n;
        }
      }
      update_poisoned(j);
    }
  }

  void move(int i, int old, int to) {
    ws_.lab(i) = to;
    const double* x = ws_.cdata.row(i);
    double* cto = ws_.cent.row(to);
    double* cold = ws_.cent.row(old);
    const double nto = static_cast<double>(csize_(to));
    const double nold = static_cast<double>(csize_(old));
    for (int t = 0; t < kinds_.updated.count; ++t) {
      const int k = kinds_.updated[t];
      cto[k] = cto[k] * nto + x[k];
      cold[k] = cold[k] * nold - x[k];
    }
    csize_(to) = csize_(to) + 1;
    csize_(old) = csize_(old) - 1;
    // csize(to) is now at least 1; csize(old) may have dropped to 0, and
    // then that row is not divided.
    const double nto_after = static_cast<double>(csize_(to));
    for (int t = 0; t < kinds_.updated.count; ++t) {
      const int k = kinds_.updated[t];
      cto[k] = cto[k] / nto_after;
    }
    if (csize_(old) > 0) {
      const double nold_after = static_cast<double>(csize_(old));
      for (int t = 0; t < kinds_.updated.count; ++t) {
        const int k = kinds_.updated[t];
        cold[k] = cold[k] / nold_after;
      }
    }
    update_poisoned(to);
    update_poisoned(old);
  }

  Workspace& ws_;
  const int nsub_;
  const int nvar_;
  const int ncl_;
  const ColumnKinds kinds_;
  std::array<bool, kMaxWorkingObjects> object_nan_{};  // a NaN in the object's row
  std::array<bool, kMaxClusters> poisoned_{};          // a NaN in a NaN-only column of the row
  Table1<std::int32_t, kMaxClusters> csize_;
};

}  // namespace

std::int32_t kmeans_internal::kmeans_limited(Workspace& ws, std::int32_t max_passes) {
  FastKmeans fast(ws);
  return fast.single_column() ? fast.run_single_column(max_passes) : fast.run(max_passes);
}

void kmeans(Workspace& ws) {
  kmeans_internal::kmeans_limited(ws, kmeans_internal::kMaxRelocationPasses);
}

}  // namespace varscreen
