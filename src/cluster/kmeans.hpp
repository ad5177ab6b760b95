#pragma once
#include "run/workspace.hpp"

namespace varscreen {

// K-means relocation from the centroids in cent: leaves labels 1..ncl in
// lab(1..nsub) and the rebuilt centroids in cent.
void kmeans(Workspace& ws);

namespace reference {
// The straight relocation over every column: the reference kmeans() must
// match bit for bit.
void kmeans(Workspace& ws);
}  // namespace reference

}  // namespace varscreen
