// The straight K-means relocation over every column, step for step: the
// reference that the faster kmeans() must match bit for bit.
//
// Choices where the relocation itself leaves the outcome open (the fast
// version makes the same ones):
// - An object for which no cluster passes the test of its stage (every
//   distance NaN, or at or above the start value) gets the cluster that the
//   same test chooses with an infinite start value: the nearest cluster
//   under the same comparisons and margin. When no distance is below
//   infinity either (all NaN or infinite), the object keeps its label in a
//   pass and takes cluster 1 in the initial assignment. So no label is ever
//   carried over from an earlier object, and every label is in 1..ncl.
// - The passes are bounded by kMaxRelocationPasses (kmeans_internal.hpp).
// - Counts beyond the capacities are clamped: nsub to 0..500, nvar to
//   0..20, ncl to 1..20 (ncl below 1 clusters everything into cluster 1).
//   The driver refuses such headers before any clustering.

#include <algorithm>
#include <cstdint>
#include <limits>

#include "cluster/engines/kmeans_internal.hpp"
#include "reference/routines.hpp"

namespace varscreen {

namespace {

using kmeans_internal::kInitialStart;
using kmeans_internal::kMargin;
using kmeans_internal::kPassStart;

constexpr double kInfinity = std::numeric_limits<double>::infinity();

struct Counts {
  int nsub;
  int nvar;
  int ncl;
};

Counts clamped_counts(const Workspace& ws) {
  return {std::clamp(ws.nsub, 0, kMaxWorkingObjects), std::clamp(ws.nvar, 0, kMaxVariables),
          std::clamp(ws.ncl, 1, kMaxClusters)};
}

double full_distance(const Workspace& ws, int nvar, int i, int j) {
  double d = 0.0;
  for (int k = 1; k <= nvar; ++k) {
    const double diff = ws.cdata(i, k) - ws.cent(j, k);
    d = d + diff * diff;
  }
  return d;
}

// The nearest cluster by strict <, without margin, below `start`; 0 if none.
int nearest_initial(const Workspace& ws, const Counts& c, int i, double start) {
  int jbest = 0;
  double dmin = start;
  for (int j = 1; j <= c.ncl; ++j) {
    const double d = full_distance(ws, c.nvar, i, j);
    if (d < dmin) {
      jbest = j;
      dmin = d;
    }
  }
  return jbest;
}

// The relocation scan from `start`: abandon a cluster once the running sum
// exceeds dmin; a finished cluster wins only by more than the margin.
// Returns 0 if no cluster passes.
int nearest_in_pass(const Workspace& ws, const Counts& c, int i, double start) {
  int jbest = 0;
  double dmin = start;
  for (int j = 1; j <= c.ncl; ++j) {
    double d = 0.0;
    bool abandoned = false;
    for (int k = 1; k <= c.nvar; ++k) {
      const double diff = ws.cdata(i, k) - ws.cent(j, k);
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

void rebuild(Workspace& ws, const Counts& c, Table1<std::int32_t, kMaxClusters>& csize) {
  for (int j = 1; j <= c.ncl; ++j) {
    csize(j) = 0;
    for (int k = 1; k <= c.nvar; ++k) ws.cent(j, k) = 0.0;
  }
  for (int i = 1; i <= c.nsub; ++i) {
    const int j = ws.lab(i);
    csize(j) = csize(j) + 1;
    for (int k = 1; k <= c.nvar; ++k) ws.cent(j, k) = ws.cent(j, k) + ws.cdata(i, k);
  }
  for (int j = 1; j <= c.ncl; ++j) {
    if (csize(j) == 0) continue;
    const double n = static_cast<double>(csize(j));
    for (int k = 1; k <= c.nvar; ++k) ws.cent(j, k) = ws.cent(j, k) / n;
  }
}

// Object i leaves cluster `old` for `to`; both rows are updated from the
// counts before the move, and a row left without objects is not divided.
void move(Workspace& ws, const Counts& c, Table1<std::int32_t, kMaxClusters>& csize, int i, int old, int to) {
  ws.lab(i) = to;
  const double nto = static_cast<double>(csize(to));
  const double nold = static_cast<double>(csize(old));
  for (int k = 1; k <= c.nvar; ++k) {
    ws.cent(to, k) = ws.cent(to, k) * nto + ws.cdata(i, k);
    ws.cent(old, k) = ws.cent(old, k) * nold - ws.cdata(i, k);
  }
  csize(to) = csize(to) + 1;
  csize(old) = csize(old) - 1;
  for (int k = 1; k <= c.nvar; ++k) {
    if (csize(to) > 0) ws.cent(to, k) = ws.cent(to, k) / static_cast<double>(csize(to));
    if (csize(old) > 0) ws.cent(old, k) = ws.cent(old, k) / static_cast<double>(csize(old));
  }
}

}  // namespace

std::int32_t reference::kmeans_limited(Workspace& ws, std::int32_t max_passes) {
  const Counts c = clamped_counts(ws);
  Table1<std::int32_t, kMaxClusters> csize;

  for (int i = 1; i <= c.nsub; ++i) {
    int jbest = nearest_initial(ws, c, i, kInitialStart);
    if (jbest == 0) jbest = nearest_initial(ws, c, i, kInfinity);
    if (jbest == 0) jbest = 1;
    ws.lab(i) = jbest;
  }

  std::int32_t passes = 0;
  bool moved = true;
  while (moved && passes < max_passes) {
    ++passes;
    rebuild(ws, c, csize);
    moved = false;
    for (int i = 1; i <= c.nsub; ++i) {
      int jbest = nearest_in_pass(ws, c, i, kPassStart);
      if (jbest == 0) jbest = nearest_in_pass(ws, c, i, kInfinity);
      if (jbest == 0) jbest = ws.lab(i);
      if (jbest != ws.lab(i)) {
        moved = true;
        move(ws, c, csize, i, ws.lab(i), jbest);
      }
    }
  }
  // Stopped by the limit: leave the means of the final labels.
  if (moved) rebuild(ws, c, csize);
  return passes;
}

void reference::kmeans(Workspace& ws) {
  reference::kmeans_limited(ws, kmeans_internal::kMaxRelocationPasses);
}

}  // namespace varscreen
