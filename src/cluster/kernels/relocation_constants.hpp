#pragma once
// The constants of the K-means relocation, shared by its two versions
// (kmeans.cpp and the straight one), the relocation on one column and its
// nearest-centroid scans.

#include <cstdint>

namespace varscreen::kmeans_internal {

inline constexpr double kInitialStart = 9900000000000.0;  // dmin for each object, initial assignment
inline constexpr double kPassStart = 990000000.0;         // dmin for each object, relocation pass
inline constexpr double kMargin = 1.0e-8;                 // a later cluster must win by more than this

// The relocation passes end with the first pass that moves no object. Each
// move to a strictly nearer centroid lowers the within-cluster sum of
// squares, so ordinary data get there quickly: from ward's centroids in a
// few passes, and even from poor starting rows (random objects' values,
// 500 objects, 2 to 20 clusters, 20000 runs) in at most 93 passes. The
// limit only guards against endless passes where rounding, NaN or infinite
// values break that argument. Cost: the driver's data have one unmasked
// column, the others zeros or NaN, and kmeans() then costs at most about
// 45 us per pass on 500 objects and 20 clusters (measured with NaN in every
// masked column; bench/kmeans_bench.cpp), and about twice that if every
// object also needs the second scan for objects beyond the start value. At
// 500 passes that is at most about 45 ms per variable, and about a second
// for a run of 20 variables.
inline constexpr std::int32_t kMaxRelocationPasses = 500;

}  // namespace varscreen::kmeans_internal
