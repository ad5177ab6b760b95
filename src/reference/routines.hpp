#pragma once
// The straight routines: every merge rescans every pair, every relocation
// looks at every column, every pair of objects is counted. They are slow
// and kept only as the reference the program's routines must match bit for
// bit; tests, benchmarks and fuzz targets link them, the program does not.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "cluster/kernels/ward_scratch.hpp"
#include "core/workspace.hpp"
#include "run/screening.hpp"

namespace varscreen {

namespace reference {

// The same contracts as ward, kmeans and randx.
void ward(Workspace& ws, WardScratch& scratch);
void kmeans(Workspace& ws);
void randx(Workspace& ws);

// kmeans with at most max_passes relocation passes; returns the passes made.
std::int32_t kmeans_limited(Workspace& ws, std::int32_t max_passes);

// The contract of varscreen::cluster_column (2 <= n, 1 <= ncl <= 20), for
// any n: ward and kmeans above on a single column of n entries.
void cluster_column(const double* values, std::ptrdiff_t stride, std::int32_t n, std::int32_t ncl,
                    std::int32_t* labels);

// The long-column rule of cluster/ward_long.hpp on every value, with a
// scan of every pair of neighbouring runs at each merge: the means of the
// clusters left (at most `target`), ordered by their smallest positions.
std::vector<double> long_ward_centroids(const std::vector<double>& values, int target);

}  // namespace reference

// The straight routines as a set, for whole screenings.
extern const Routines kReferenceRoutines;

}  // namespace varscreen
