#pragma once
// The K-means entry point that takes the pass limit, so that tests can see
// the number of passes and stop the passes early.

#include <cstdint>

#include "cluster/kernels/relocation_constants.hpp"
#include "core/workspace.hpp"

namespace varscreen::kmeans_internal {

// kmeans with at most max_passes relocation passes (the straight version
// has its twin); returns the number of passes made. When the limit stops the passes, cent
// is rebuilt once more from the final labels, so that it holds the means
// of the clusters as after a last rebuild.
std::int32_t kmeans_limited(Workspace& ws, std::int32_t max_passes);

}  // namespace varscreen::kmeans_internal
