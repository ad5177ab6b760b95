#pragma once
// Clustering the objects on one variable alone, for any number of objects:
// the engine under the public screening library. For finite values and up
// to column_exact_objects() objects it gives the labels that the batch
// program's Ward agglomeration and K-means relocation give to the same rows
// of that variable, bit for bit; longer columns are agglomerated by the
// long-column rule of ward_long.hpp (the same Ward criterion, with costs
// from centred values and ties settled by position, in O(n log n)), then
// relocated by the same K-means.

#include <cstddef>
#include <cstdint>
#include <memory>

#include "cluster/kernels/ward_scratch.hpp"

namespace varscreen {

// The working tables of column clusterings. Reused from call to call, so
// that screening many variables allocates nothing per variable once it has
// grown to the largest n; one per thread.
class ColumnScratch {
 public:
  ColumnScratch();
  ~ColumnScratch();
  ColumnScratch(ColumnScratch&&) noexcept;
  ColumnScratch& operator=(ColumnScratch&&) noexcept;
  ColumnScratch(const ColumnScratch&) = delete;
  ColumnScratch& operator=(const ColumnScratch&) = delete;

  struct Tables;
  Tables& tables();

 private:
  std::unique_ptr<Tables> tables_;
};

// The most objects cluster_column takes.
std::int32_t column_capacity();
// The most objects whose Ward merges are the batch program's, bit for bit.
std::int32_t column_exact_objects();

// Clusters the n values values[0], values[stride], ... into ncl clusters
// (Ward, then K-means) and writes each object's label, 1..ncl, to
// labels[0..n-1]. Requires 2 <= n <= column_capacity(), 1 <= ncl <= 20
// and finite values; ncl >= n behaves as the batch program does.
void cluster_column(const double* values, std::ptrdiff_t stride, std::int32_t n, std::int32_t ncl,
                    ColumnScratch& scratch, std::int32_t* labels);

// The same on the batch program's fixed tables, for n <= 500 objects: the
// labels that ward() then kmeans() give when cdata holds these values in
// one column and zeros in every other, without the other columns' work.
void cluster_column(const double* values, std::ptrdiff_t stride, std::int32_t n, std::int32_t ncl,
                    WardScratch& scratch, std::int32_t* labels);

}  // namespace varscreen
