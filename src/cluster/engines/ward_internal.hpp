#pragma once
// ward() with the Ward kernels of a chosen width, so that tests, benchmarks
// and fuzz targets can run every width the processor has.

#include "cluster/kernels/ward_costs.hpp"
#include "cluster/kernels/ward_scratch.hpp"
#include "core/workspace.hpp"

namespace varscreen::ward_detail {

// ward() with the kernels of `width`, which the processor must run.
void ward_at_width(Workspace& ws, WardScratch& scratch, Width width);

}  // namespace varscreen::ward_detail
