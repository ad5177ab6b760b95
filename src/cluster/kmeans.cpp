// K-means relocation without the work that cannot change a bit of the
// result: the masked columns.
//
// The driver masks every variable but the current one by multiplying it by
// 0, so all columns but one usually hold only +0.0 and -0.0. Such a column
// adds exactly nothing to any distance once its centroid entries are zeros
// too: the difference of two zeros is a zero, its square is +0.0, and a
// running sum that starts at +0.0 and adds squares (never -0.0) is left
// unchanged by adding +0.0. So a distance over the live columns alone (the
// columns with any entry that is not a zero, NaN included) has the same
// bits as the full sum. Early abandoning only skips clusters that would
// fail the test anyway (the running sum never decreases), so where the
// abandon test is made does not matter either.
//
// Centroid entries of a zero column: every rebuild sets them to 0.0 and adds
// zeros, +0.0 + -0.0 being +0.0, then divides by a positive count: +0.0.
// A move computes +0.0 * n + z and +0.0 * n - z for a zero z, both +0.0,
// and divides by a positive count: +0.0 again. So after the first rebuild
// these entries are +0.0 for the rest of the call, and this version writes
// +0.0 at each rebuild instead of summing them. The initial assignment
// reads the starting centroids, which may hold anything, so there a column
// is live when its data or any of its starting centroid entries is not a
// zero.
//
// Everything else (the choices for objects beyond the start values, the
// pass limit, the clamped counts) is as in kmeans_reference.cpp.

#include "cluster/kmeans.hpp"

#include <algorithm>
#include <array>
#include <cstdint>
#include <limits>

#include "cluster/kmeans_internal.hpp"

namespace varscreen {

namespace {

using kmeans_internal::kInitialStart;
using kmeans_internal::kMargin;
using kmeans_internal::kPassStart;

constexpr double kInfinity = std::numeric_limits<double>::infinity();

// Column offsets (0-based) in ascending order, so that the live terms of a
// distance are added in the same order as in the full sum.
struct Columns {
  int count = 0;
  std::array<int, kMaxVariables> offset{};
};

bool is_zero(double v) {
  return v == 0.0;
}  // +0.0 or -0.0; false for NaN

class FastKmeans {
 public:
  explicit FastKmeans(Workspace& ws)
      : ws_(ws),
        nsub_(std::clamp(ws.nsub, 0, kMaxWorkingObjects)),
        nvar_(std::clamp(ws.nvar, 0, kMaxVariables)),
        ncl_(std::clamp(ws.ncl, 1, kMaxClusters)) {
    for (int k = 1; k <= nvar_; ++k) {
      bool data_live = false;
      for (int i = 1; i <= nsub_ && !data_live; ++i) data_live = !is_zero(ws.cdata(i, k));
      bool start_live = data_live;
      for (int j = 1; j <= ncl_ && !start_live; ++j) start_live = !is_zero(ws.cent(j, k));
      if (data_live) live_.offset[static_cast<std::size_t>(live_.count++)] = k - 1;
      if (start_live) start_live_.offset[static_cast<std::size_t>(start_live_.count++)] = k - 1;
    }
  }

  std::int32_t run(std::int32_t max_passes) {
    for (int i = 1; i <= nsub_; ++i) {
      int jbest = nearest_initial(i, kInitialStart);
      if (jbest == 0) jbest = nearest_initial(i, kInfinity);
      if (jbest == 0) jbest = 1;
      ws_.lab(i) = jbest;
    }

    std::int32_t passes = 0;
    bool moved = true;
    while (moved && passes < max_passes) {
      ++passes;
      rebuild();
      moved = false;
      for (int i = 1; i <= nsub_; ++i) {
        int jbest = nearest_in_pass(i, kPassStart);
        if (jbest == 0) jbest = nearest_in_pass(i, kInfinity);
        const int old = ws_.lab(i);
        if (jbest == 0) jbest = old;
        if (jbest != old) {
          moved = true;
          move(i, old, jbest);
        }
      }
    }
    if (moved) rebuild();
    return passes;
  }

 private:
  int nearest_initial(int i, double start) const {
    const double* x = ws_.cdata.row(i);
    int jbest = 0;
    double dmin = start;
    for (int j = 1; j <= ncl_; ++j) {
      const double* c = ws_.cent.row(j);
      double d = 0.0;
      for (int t = 0; t < start_live_.count; ++t) {
        const int k = start_live_.offset[static_cast<std::size_t>(t)];
        const double diff = x[k] - c[k];
        d = d + diff * diff;
      }
      if (d < dmin) {
        jbest = j;
        dmin = d;
      }
    }
    return jbest;
  }

  int nearest_in_pass(int i, double start) const {
    const double* x = ws_.cdata.row(i);
    int jbest = 0;
    double dmin = start;
    if (live_.count == 1) {
      // The usual case: one unmasked column, a single term per distance.
      const int k = live_.offset[0];
      const double xk = x[k];
      for (int j = 1; j <= ncl_; ++j) {
        const double diff = xk - ws_.cent.row(j)[k];
        const double d = diff * diff;
        if (d < dmin - kMargin) {
          jbest = j;
          dmin = d;
        }
      }
      return jbest;
    }
    for (int j = 1; j <= ncl_; ++j) {
      const double* c = ws_.cent.row(j);
      double d = 0.0;
      bool abandoned = false;
      for (int t = 0; t < live_.count; ++t) {
        const int k = live_.offset[static_cast<std::size_t>(t)];
        const double diff = x[k] - c[k];
        d = d + diff * diff;
        if (d > dmin) {
          abandoned = true;
          break;
        }
      }
      if (!abandoned && d < dmin - kMargin) {
        jbest = j;
        dmin = d;
      }
    }
    return jbest;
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
      for (int t = 0; t < live_.count; ++t) {
        const int k = live_.offset[static_cast<std::size_t>(t)];
        c[k] = c[k] + x[k];
      }
    }
    for (int j = 1; j <= ncl_; ++j) {
      if (csize_(j) == 0) continue;
      const double n = static_cast<double>(csize_(j));
      double* c = ws_.cent.row(j);
      for (int t = 0; t < live_.count; ++t) {
        const int k = live_.offset[static_cast<std::size_t>(t)];
        c[k] = c[k] / n;
      }
    }
  }

  void move(int i, int old, int to) {
    ws_.lab(i) = to;
    const double* x = ws_.cdata.row(i);
    double* cto = ws_.cent.row(to);
    double* cold = ws_.cent.row(old);
    const double nto = static_cast<double>(csize_(to));
    const double nold = static_cast<double>(csize_(old));
    for (int t = 0; t < live_.count; ++t) {
      const int k = live_.offset[static_cast<std::size_t>(t)];
      cto[k] = cto[k] * nto + x[k];
      cold[k] = cold[k] * nold - x[k];
    }
    csize_(to) = csize_(to) + 1;
    csize_(old) = csize_(old) - 1;
    // csize(to) is now at least 1; csize(old) may have dropped to 0, and
    // then that row is not divided.
    const double nto_after = static_cast<double>(csize_(to));
    for (int t = 0; t < live_.count; ++t) {
      const int k = live_.offset[static_cast<std::size_t>(t)];
      cto[k] = cto[k] / nto_after;
    }
    if (csize_(old) > 0) {
      const double nold_after = static_cast<double>(csize_(old));
      for (int t = 0; t < live_.count; ++t) {
        const int k = live_.offset[static_cast<std::size_t>(t)];
        cold[k] = cold[k] / nold_after;
      }
    }
  }

  Workspace& ws_;
  const int nsub_;
  const int nvar_;
  const int ncl_;
  Columns live_;        // columns with an entry in cdata that is not a zero
  Columns start_live_;  // the same, or with a starting centroid entry that is not a zero
  Table1<std::int32_t, kMaxClusters> csize_;
};

}  // namespace

std::int32_t kmeans_internal::kmeans_limited(Workspace& ws, std::int32_t max_passes) {
  FastKmeans fast(ws);
  return fast.run(max_passes);
}

void kmeans(Workspace& ws) {
  kmeans_internal::kmeans_limited(ws, kmeans_internal::kMaxRelocationPasses);
}

}  // namespace varscreen
