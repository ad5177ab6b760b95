#pragma once
// cluster_column with the Ward kernels of a chosen width, so that tests
// can run every width the processor has.

#include <cstddef>
#include <cstdint>

#include "cluster/engines/column_clustering.hpp"
#include "cluster/kernels/ward_costs.hpp"

namespace varscreen::column_internal {

// cluster_column with the kernels of `width`, which the processor must run.
void cluster_column_at_width(const double* values, std::ptrdiff_t stride, std::int32_t n, std::int32_t ncl,
                             ColumnScratch& scratch, std::int32_t* labels, ward_detail::Width width);

}  // namespace varscreen::column_internal
