#pragma once
// Constants shared by the two K-means versions, and the entry points that
// take the pass limit, so that tests can see the number of passes and stop
// the passes early.

#include <cstdint>

#include "run/workspace.hpp"

namespace varscreen::kmeans_internal {

inline constexpr double kInitialStart = 9900000000000.0;  // dmin for each object, initial assignment
inline constexpr double kPassStart = 990000000.0;         // dmin for each object, relocation pass
inline constexpr double kMargin = 1.0e-8;                 // a later cluster must win by more than this

// The relocation passes end with the first pass that moves no object, which
// every ordinary data set reaches within a few dozen passes: each move to a
// strictly nearer centroid lowers the within-cluster sum of squares. The
// limit only guards against endless passes where rounding, NaN or infinite
// values break that argument. A pass costs at most nsub x ncl x (live
// columns) distance terms: with one live column (every other column masked
// to zeros) 500 x 20 x 1 = 10,000 terms; in the worst case, every column
// live because masked infinities turned into NaN, 200,000 terms, about
// 0.1 ms. 500 passes then take about 50 ms per variable and about a second
// for a whole run of 20 variables.
inline constexpr std::int32_t kMaxRelocationPasses = 500;

// kmeans and reference::kmeans with at most max_passes relocation passes;
// return the number of passes made. When the limit stops the passes, cent
// is rebuilt once more from the final labels, so that it holds the means
// of the clusters as after a last rebuild.
std::int32_t kmeans_limited(Workspace& ws, std::int32_t max_passes);
std::int32_t reference_kmeans_limited(Workspace& ws, std::int32_t max_passes);

}  // namespace varscreen::kmeans_internal
