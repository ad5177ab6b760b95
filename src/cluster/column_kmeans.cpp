// One column: every distance is a single term, diff * diff. In the batch
// program's sum over all columns the other terms are +0.0 (a zero less a
// zero centroid entry, squared), and a running sum that starts at +0.0
// and adds squares (never -0.0) is the live term itself, so the bits
// agree. Ties, margins, the start values and the treatment of objects
// beyond them are those of kmeans_reference.cpp: an object whose distances
// are all NaN (a NaN or an infinity in its value) passes no test and, in a
// pass, keeps its label, as the batch program's skipping of such objects
// gives.
//
// The scans for the nearest centroid run over all centroids at once, in
// vectors (nearest_centroid.hpp), with the same comparisons' outcome; the
// straight scans stay for the tests. The centroids are kept side by side
// for the vectors while the passes run and written back at the end.

#include "cluster/column_kmeans.hpp"

#include <array>
#include <cassert>
#include <limits>

#include "cluster/kmeans_internal.hpp"
#include "cluster/nearest_centroid.hpp"
#include "core/capacities.hpp"

namespace varscreen {

namespace {

using kmeans_internal::kInitialStart;
using kmeans_internal::kMargin;
using kmeans_internal::kPassStart;

constexpr double kInfinity = std::numeric_limits<double>::infinity();

// Lanes: 1 for the straight scans, 2 or 4 for the vector scans.
template <int Lanes>
class ColumnKmeans {
 public:
  ColumnKmeans(const double* x, std::ptrdiff_t x_stride, std::int32_t n, std::int32_t ncl, double* cent,
               std::ptrdiff_t cent_stride, std::int32_t* labels)
      : x_(x),
        x_stride_(x_stride),
        n_(n),
        ncl_(ncl),
        lanes_(nearest_centroid::lanes_for(ncl)),
        cent_out_(cent),
        cent_stride_(cent_stride),
        lab_(labels) {
    for (int j = 1; j <= ncl_; ++j)
      centroids_.value[static_cast<std::size_t>(j - 1)] = cent_out_[(j - 1) * cent_stride_];
  }

  std::int32_t run(std::int32_t max_passes) {
    for (std::int32_t i = 0; i < n_; ++i) {
      int jbest = nearest_initial(x(i), kInitialStart);
      if (jbest == 0) jbest = nearest_initial(x(i), kInfinity);
      if (jbest == 0) jbest = 1;
      lab_[i] = jbest;
    }

    std::int32_t passes = 0;
    bool moved = true;
    while (moved && passes < max_passes) {
      ++passes;
      rebuild();
      moved = false;
      for (std::int32_t i = 0; i < n_; ++i) {
        int jbest = nearest_in_pass(x(i), kPassStart);
        if (jbest == 0) jbest = nearest_in_pass(x(i), kInfinity);
        const int old = lab_[i];
        if (jbest == 0) jbest = old;
        if (jbest != old) {
          moved = true;
          move(i, old, jbest);
        }
      }
    }
    if (moved) rebuild();
    for (int j = 1; j <= ncl_; ++j) cent_out_[(j - 1) * cent_stride_] = cent(j);
    return passes;
  }

 private:
  double x(std::int32_t i) const { return x_[i * x_stride_]; }
  double& cent(int j) { return centroids_.value[static_cast<std::size_t>(j - 1)]; }
  double cent(int j) const { return centroids_.value[static_cast<std::size_t>(j - 1)]; }
  std::int32_t& csize(int j) { return csize_[static_cast<std::size_t>(j - 1)]; }

  int nearest_initial(double xi, double start) const {
    if constexpr (Lanes > 1) {
      nearest_centroid::Distances d;
      const double m = nearest_centroid::distances_and_least<Lanes>(xi, centroids_, lanes_, d);
      return nearest_centroid::pick_initial(d, m, start);
    } else {
      int jbest = 0;
      double dmin = start;
      for (int j = 1; j <= ncl_; ++j) {
        const double diff = xi - cent(j);
        const double d = diff * diff;
        if (d < dmin) {
          jbest = j;
          dmin = d;
        }
      }
      return jbest;
    }
  }

  // A single term cannot be abandoned part way: d > dmin fails the test
  // below anyway.
  int nearest_in_pass(double xi, double start) const {
    if constexpr (Lanes > 1) {
      nearest_centroid::Distances d;
      const double m = nearest_centroid::distances_and_least<Lanes>(xi, centroids_, lanes_, d);
      return nearest_centroid::pick_relocation(d, m, ncl_, start);
    } else {
      int jbest = 0;
      double threshold = start - kMargin;
      for (int j = 1; j <= ncl_; ++j) {
        const double diff = xi - cent(j);
        const double d = diff * diff;
        if (d < threshold) {
          jbest = j;
          threshold = d - kMargin;
        }
      }
      return jbest;
    }
  }

  void rebuild() {
    for (int j = 1; j <= ncl_; ++j) {
      csize(j) = 0;
      cent(j) = 0.0;
    }
    for (std::int32_t i = 0; i < n_; ++i) {
      const int j = lab_[i];
      csize(j) = csize(j) + 1;
      cent(j) = cent(j) + x(i);
    }
    for (int j = 1; j <= ncl_; ++j) {
      if (csize(j) != 0) cent(j) = cent(j) / static_cast<double>(csize(j));
    }
  }

  void move(std::int32_t i, int old, int to) {
    lab_[i] = to;
    const double xi = x(i);
    cent(to) = cent(to) * static_cast<double>(csize(to)) + xi;
    cent(old) = cent(old) * static_cast<double>(csize(old)) - xi;
    csize(to) = csize(to) + 1;
    csize(old) = csize(old) - 1;
    // csize(to) is now at least 1; a row left without objects is not
    // divided.
    cent(to) = cent(to) / static_cast<double>(csize(to));
    if (csize(old) > 0) cent(old) = cent(old) / static_cast<double>(csize(old));
  }

  const double* x_;
  std::ptrdiff_t x_stride_;
  std::int32_t n_;
  int ncl_;
  int lanes_;
  double* cent_out_;
  std::ptrdiff_t cent_stride_;
  std::int32_t* lab_;
  nearest_centroid::Centroids centroids_;  // lanes beyond ncl stay NaN
  std::array<std::int32_t, kMaxClusters> csize_{};
};

template <int Lanes>
std::int32_t run_column_kmeans(const double* x, std::ptrdiff_t x_stride, std::int32_t n, std::int32_t ncl,
                               double* cent, std::ptrdiff_t cent_stride, std::int32_t* labels,
                               std::int32_t max_passes) {
  ColumnKmeans<Lanes> kmeans(x, x_stride, n, ncl, cent, cent_stride, labels);
  return kmeans.run(max_passes);
}

}  // namespace

std::int32_t column_kmeans(const double* x, std::ptrdiff_t x_stride, std::int32_t n, std::int32_t ncl,
                           double* cent, std::ptrdiff_t cent_stride, std::int32_t* labels,
                           std::int32_t max_passes, CentroidSearch search) {
  assert(ncl >= 1 && ncl <= kMaxClusters);
  switch (search) {
    case CentroidSearch::Straight:
      return run_column_kmeans<1>(x, x_stride, n, ncl, cent, cent_stride, labels, max_passes);
    case CentroidSearch::Lanes2:
      return run_column_kmeans<2>(x, x_stride, n, ncl, cent, cent_stride, labels, max_passes);
    case CentroidSearch::Lanes4:
      break;
  }
  return run_column_kmeans<4>(x, x_stride, n, ncl, cent, cent_stride, labels, max_passes);
}

}  // namespace varscreen
