// For now the column engine runs the fixed-capacity routines with a single
// variable: a column of its own gives the same bits as the batch program's
// masked columns, whose other entries add exact zeros.

#include "cluster/column_clustering.hpp"

#include <cassert>

#include "cluster/kmeans.hpp"
#include "cluster/ward.hpp"
#include "core/workspace.hpp"

namespace varscreen {

struct ColumnScratch::Tables {
  Workspace ws;
  WardScratch ward;
};

ColumnScratch::ColumnScratch() : tables_(std::make_unique<Tables>()) {}
ColumnScratch::~ColumnScratch() = default;
ColumnScratch::ColumnScratch(ColumnScratch&&) noexcept = default;
ColumnScratch& ColumnScratch::operator=(ColumnScratch&&) noexcept = default;
ColumnScratch::Tables& ColumnScratch::tables() {
  return *tables_;
}

std::int32_t column_capacity() {
  return kMaxWorkingObjects;
}

void cluster_column(const double* values, std::ptrdiff_t stride, std::int32_t n, std::int32_t ncl,
                    ColumnScratch& scratch, std::int32_t* labels) {
  assert(n >= 2 && n <= column_capacity() && ncl >= 1 && ncl <= kMaxClusters);
  Workspace& ws = scratch.tables().ws;
  ws.nobj = n;
  ws.nvar = 1;
  ws.ncl = ncl;
  ws.nsub = n;
  ws.cent.fill(0.0);
  for (std::int32_t i = 0; i < n; ++i) ws.cdata(i + 1, 1) = values[i * stride];
  ward(ws, scratch.tables().ward);
  kmeans(ws);
  for (std::int32_t i = 0; i < n; ++i) labels[i] = ws.lab(i + 1);
}

}  // namespace varscreen
