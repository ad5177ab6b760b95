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
// The scans over the objects (column_scans.hpp) run on the centroids of
// the moment with the same comparisons' outcome as the straight ones, in
// vectors where the processor has them; the relocation itself (the
// rebuild and each move, in object order) is here, the same for every way
// of search. The centroids are kept side by side for the vectors while the
// passes run and written back at the end.

#include "cluster/one_column/column_kmeans.hpp"

#include <array>
#include <cassert>

#include "cluster/kernels/column_scans.hpp"
#include "cluster/kernels/nearest_centroid.hpp"
#include "core/capacities.hpp"

namespace varscreen {

namespace {

class ColumnKmeans {
 public:
  ColumnKmeans(const double* x, std::ptrdiff_t x_stride, std::int32_t n, std::int32_t ncl, double* cent,
               std::ptrdiff_t cent_stride, std::int32_t* labels)
      : column_{x, x_stride, n}, ncl_(ncl), cent_out_(cent), cent_stride_(cent_stride), lab_(labels) {
    for (int j = 1; j <= ncl_; ++j)
      centroids_.value[static_cast<std::size_t>(j - 1)] = cent_out_[(j - 1) * cent_stride_];
  }

  std::int32_t run(const column_scans::Scans& scans, std::int32_t max_passes) {
    scans.assign(column_, centroids_, ncl_, lab_);
    std::int32_t passes = 0;
    bool moved = true;
    while (moved && passes < max_passes) {
      ++passes;
      rebuild();
      moved = false;
      int to = 0;
      for (std::int32_t i = scans.next_move(column_, 0, centroids_, ncl_, lab_, &to); i < column_.n;
           i = scans.next_move(column_, i + 1, centroids_, ncl_, lab_, &to)) {
        moved = true;
        move(i, lab_[i], to);
      }
    }
    if (moved) rebuild();
    for (int j = 1; j <= ncl_; ++j) cent_out_[(j - 1) * cent_stride_] = cent(j);
    return passes;
  }

 private:
  double x(std::int32_t i) const { return column_.at(i); }
  double& cent(int j) { return centroids_.value[static_cast<std::size_t>(j - 1)]; }
  std::int32_t& csize(int j) { return csize_[static_cast<std::size_t>(j - 1)]; }

  void rebuild() {
    for (int j = 1; j <= ncl_; ++j) {
      csize(j) = 0;
      cent(j) = 0.0;
    }
    for (std::int32_t i = 0; i < column_.n; ++i) {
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

  column_scans::Column column_;
  int ncl_;
  double* cent_out_;
  std::ptrdiff_t cent_stride_;
  std::int32_t* lab_;
  nearest_centroid::Centroids centroids_;  // lanes beyond ncl stay NaN
  std::array<std::int32_t, kMaxClusters> csize_{};
};

}  // namespace

std::int32_t column_kmeans(const double* x, std::ptrdiff_t x_stride, std::int32_t n, std::int32_t ncl,
                           double* cent, std::ptrdiff_t cent_stride, std::int32_t* labels,
                           std::int32_t max_passes, CentroidSearch search) {
  assert(ncl >= 1 && ncl <= kMaxClusters);
  assert(runs(search));
  ColumnKmeans kmeans(x, x_stride, n, ncl, cent, cent_stride, labels);
  return kmeans.run(column_scans::scans_for(search), max_passes);
}

}  // namespace varscreen
