// The column engine: the Ward agglomeration of ward_engine.cpp on tables
// grown to the number of objects, then the relocation on one column of
// column_kmeans.cpp. Both are the code that the batch program's ward() and
// kmeans() run on its masked data, whose other columns add exact zeros,
// so a column of its own gives the same bits.

#include "cluster/engines/column_clustering.hpp"

#include <array>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "cluster/engines/column_clustering_internal.hpp"
#include "cluster/engines/ward_engine.hpp"
#include "cluster/kernels/relocation_constants.hpp"
#include "cluster/one_column/column_kmeans.hpp"
#include "cluster/one_column/ward_long.hpp"
#include "core/capacities.hpp"

namespace varscreen {

namespace {

// Objects that the exact engine clusters: the merges of the batch
// program's Ward, bit for bit. Memory grows linearly with it (about 130
// bytes an object, 2.6 MB here). Time, into 20 clusters on one core
// (bench/column_bench.cpp): mostly distinct values, which Ward merges by
// neighbours, about 6 ms at 10,000 objects and 27 ms here, most of it the
// relocation; values with many ties, whose rows Ward searches, or far from
// zero against their spread, grow with the square: about 20 to 50 ms at
// 10,000 objects and 70 to 160 ms here.
constexpr std::int32_t kExactObjects = 20000;
// Objects a column clustering takes: longer columns than the exact
// engine's are agglomerated by the long-column rule (ward_long.hpp), in
// O(n log n) time and about 28 bytes an object. The bound keeps every
// rank and tree index well inside an int.
constexpr std::int32_t kColumnCapacity = std::int32_t{1} << 30;

}  // namespace

struct ColumnScratch::Tables {
  std::vector<double> t;
  std::vector<std::int32_t> nmem;
  std::vector<int> slot;
  std::vector<double> live;
  std::vector<double> count;
  std::vector<double> ssq;
  std::vector<double> ess;
  std::vector<double> best_cost;
  std::vector<double> block_least;
  std::vector<int> block_at;
  std::vector<std::int32_t> best_partner;
  std::vector<int> position;
  std::vector<double> row;
  std::vector<double> column;
  std::vector<int> search_again;
  std::vector<int> by_value;
  std::vector<int> sorting;
  std::vector<std::uint64_t> keys[2];
  std::vector<int> lower;
  std::vector<int> higher;
  std::vector<double> next_larger;
  std::vector<double> mean;
  std::vector<int> mean_lower;
  std::vector<int> mean_higher;
  std::vector<ward_detail::LongWardNode> nodes;

  // Room for n objects; keeps what it has when that is enough.
  ward_detail::WardTables grown_to(std::int32_t n) {
    const auto size = static_cast<std::size_t>(n);
    if (t.size() < size) {
      for (auto* v : {&t, &live, &count, &ssq, &ess, &best_cost, &row, &column, &next_larger, &mean})
        v->resize(size);
      for (auto* v : {&nmem, &best_partner}) v->resize(size);
      for (auto* v :
           {&slot, &position, &search_again, &by_value, &sorting, &lower, &higher, &mean_lower, &mean_higher})
        v->resize(size);
      for (auto& v : keys) v.resize(size);
      block_least.resize(static_cast<std::size_t>(ward_detail::blocks_for(n)));
      block_at.resize(static_cast<std::size_t>(ward_detail::blocks_for(n)));
    }
    ward_detail::WardTables tables{};
    tables.t = t.data();
    tables.t_stride = 1;
    tables.nmem = nmem.data();
    tables.slot = slot.data();
    tables.live_t[0] = live.data();
    tables.count = count.data();
    tables.ssq = ssq.data();
    tables.ess = ess.data();
    tables.best_cost = best_cost.data();
    tables.block_least = block_least.data();
    tables.block_at = block_at.data();
    tables.best_partner = best_partner.data();
    tables.position = position.data();
    tables.row = row.data();
    tables.column = column.data();
    tables.search_again = search_again.data();
    tables.mean_order = {mean.data(), mean_lower.data(), mean_higher.data()};
    tables.first_bests = {by_value.data(), sorting.data(), {keys[0].data(), keys[1].data()},
                          lower.data(),    higher.data(),  next_larger.data()};
    return tables;
  }

  ward_detail::LongWardTables grown_for_long(std::int32_t n, bool strided);
};

namespace {

template <class T>
void grow(std::vector<T>& v, std::size_t size) {
  if (v.size() < size) v.resize(size);
}

}  // namespace

// Room for the long-column rule on n objects: the sort's arrays, the runs'
// next ranks and the tree; the exact engine's other tables stay as they
// are.
ward_detail::LongWardTables ColumnScratch::Tables::grown_for_long(std::int32_t n, bool strided) {
  const auto size = static_cast<std::size_t>(n);
  for (auto* v : {&by_value, &sorting, &higher}) grow(*v, size);
  for (auto& v : keys) grow(v, size);
  if (strided) grow(column, size);
  grow(nodes, ward_detail::long_ward_nodes(n));
  ward_detail::LongWardTables tables{};
  tables.sort = {by_value.data(), sorting.data(), {keys[0].data(), keys[1].data()},
                 nullptr,         nullptr,        nullptr};
  tables.next = higher.data();
  tables.nodes = nodes.data();
  return tables;
}

ColumnScratch::ColumnScratch() : tables_(std::make_unique<Tables>()) {}
ColumnScratch::~ColumnScratch() = default;
ColumnScratch::ColumnScratch(ColumnScratch&&) noexcept = default;
ColumnScratch& ColumnScratch::operator=(ColumnScratch&&) noexcept = default;
ColumnScratch::Tables& ColumnScratch::tables() {
  return *tables_;
}

std::int32_t column_capacity() {
  return kColumnCapacity;
}

std::int32_t column_exact_objects() {
  return kExactObjects;
}

namespace {

// Ward on `tables`, then the relocation from its centroids.
void cluster_on_tables(const double* values, std::ptrdiff_t stride, std::int32_t n, std::int32_t ncl,
                       ward_detail::WardTables& tables, std::int32_t* labels, ward_detail::Width width) {
  ward_detail::agglomerate({values, stride, 1, n, 1, ncl}, tables, width);

  // The starting centroids: the clusters left, numbered by their smallest
  // member, and 0.0 in the rows beyond them, as the batch program's
  // cleared table has.
  std::array<double, kMaxClusters> cent{};
  int c = 0;
  for (int i = 1; i <= n; ++i) {
    if (tables.members(i) == 0) continue;
    cent[static_cast<std::size_t>(c)] = tables.t_at(i, 1) / static_cast<double>(tables.members(i));
    c = c + 1;
  }
  column_kmeans(values, stride, n, ncl, cent.data(), 1, labels, kmeans_internal::kMaxRelocationPasses);
}

}  // namespace

void column_internal::cluster_column_at_width(const double* values, std::ptrdiff_t stride, std::int32_t n,
                                              std::int32_t ncl, ColumnScratch& scratch, std::int32_t* labels,
                                              ward_detail::Width width) {
  assert(n >= 2 && n <= column_capacity() && ncl >= 1 && ncl <= kMaxClusters);
  if (n > kExactObjects) {
    ColumnScratch::Tables& room = scratch.tables();
    ward_detail::LongWardTables tables = room.grown_for_long(n, stride != 1);
    std::array<double, kMaxClusters> cent{};
    ward_detail::long_ward_centroids(values, stride, n, ncl, tables, room.column.data(), cent.data());
    column_kmeans(values, stride, n, ncl, cent.data(), 1, labels, kmeans_internal::kMaxRelocationPasses);
    return;
  }
  ward_detail::WardTables tables = scratch.tables().grown_to(n);
  cluster_on_tables(values, stride, n, ncl, tables, labels, width);
}

void cluster_column(const double* values, std::ptrdiff_t stride, std::int32_t n, std::int32_t ncl,
                    ColumnScratch& scratch, std::int32_t* labels) {
  column_internal::cluster_column_at_width(values, stride, n, ncl, scratch, labels,
                                           ward_detail::widest_width());
}

void cluster_column(const double* values, std::ptrdiff_t stride, std::int32_t n, std::int32_t ncl,
                    WardScratch& scratch, std::int32_t* labels) {
  assert(n >= 2 && n <= kMaxWorkingObjects && ncl >= 1 && ncl <= kMaxClusters);
  ward_detail::WardTables tables = ward_detail::fixed_tables(scratch);
  cluster_on_tables(values, stride, n, ncl, tables, labels, ward_detail::widest_width());
}

}  // namespace varscreen
