#pragma once
// K-means relocation on a single column of any number of objects: the
// relocation of kmeans() for data whose other columns hold only zeros
// (the batch program's masked data), operation for operation, so the same
// labels and centroid bits. kmeans() runs its usual case on it too.

#include <cstddef>
#include <cstdint>

#include "cluster/kernels/centroid_search.hpp"

namespace varscreen {

// The objects' values x[0], x[x_stride], ... (n of them), the ncl starting
// centroids cent[0], cent[cent_stride], ... and room for n labels. Leaves
// labels 1..ncl in labels[0..n-1] and the centroids as the last rebuild
// left them in cent; makes at most max_passes relocation passes (when the
// limit stops them, cent is rebuilt once more from the final labels) and
// returns how many it made. Requires 1 <= ncl <= 20 and a search that
// runs here.
std::int32_t column_kmeans(const double* x, std::ptrdiff_t x_stride, std::int32_t n, std::int32_t ncl,
                           double* cent, std::ptrdiff_t cent_stride, std::int32_t* labels,
                           std::int32_t max_passes, CentroidSearch search = kDefaultCentroidSearch);

}  // namespace varscreen
