#pragma once
#include "core/workspace.hpp"

namespace varscreen {

// K-means relocation from the centroids in cent: leaves labels 1..ncl in
// lab(1..nsub) and the rebuilt centroids in cent.
void kmeans(Workspace& ws);

}  // namespace varscreen
