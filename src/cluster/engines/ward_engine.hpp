#pragma once
// The Ward agglomeration itself, on tables the caller owns: the batch
// program's fixed-capacity ones (ward.cpp) or a column clustering's, grown
// to its number of objects (column_clustering.cpp). Memory is linear in
// the number of objects: pair costs are computed afresh from the slots'
// sums, and only each slot's best later partner is kept.

#include "cluster/kernels/ward_costs.hpp"
#include "cluster/kernels/ward_scratch.hpp"
#include "cluster/one_column/ward_tables.hpp"

namespace varscreen::ward_detail {

// Agglomerates slots 1..nsub, one object each, until `target` clusters are
// left (making at least one merge when nsub >= 2), with the kernels of
// `width`. Leaves each slot's count in nmem and each active slot's column
// sums in t.
AdjacentRun agglomerate(const WardData& data, WardTables& tables, Width width);

// The tables of the batch program's fixed-capacity scratch (ward.cpp).
WardTables fixed_tables(WardScratch& scratch);

}  // namespace varscreen::ward_detail
