#pragma once
#include "cluster/kernels/ward_scratch.hpp"
#include "core/workspace.hpp"

namespace varscreen {

// Ward agglomeration of the working objects on cdata into
// L = min(ncl, nsub - 1) clusters; writes their centroids into rows 1..L
// of cent, numbered by smallest member object. `scratch` holds no result.
void ward(Workspace& ws, WardScratch& scratch);

}  // namespace varscreen
