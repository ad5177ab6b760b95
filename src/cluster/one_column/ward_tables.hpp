#pragma once
// The Ward engine's working tables, on the data they agglomerate: what the
// engine (ward_engine.hpp) and the adjacent path below it (ward_adjacent.hpp)
// read and write, and what a merge updates (ward_merge.hpp).

#include <array>
#include <cstddef>
#include <cstdint>

#include "cluster/one_column/ward_first_bests.hpp"
#include "cluster/one_column/ward_mean_order.hpp"
#include "core/capacities.hpp"

namespace varscreen::ward_detail {

// The best partner of a row whose best partner was merged (WardTables).
inline constexpr std::int32_t kStale = -1;

// The objects' values: object i (1..nsub), column k (1..nvar) is
// data[(i - 1) * row_stride + (k - 1) * column_stride].
struct WardData {
  const double* data;
  std::ptrdiff_t row_stride;
  std::ptrdiff_t column_stride;
  int nsub;    // objects, each the first member of its own slot
  int nvar;    // columns, at most kMaxVariables
  int target;  // clusters left when merging stops (at least 1)

  double at(int i, int k) const { return data[(i - 1) * row_stride + (k - 1) * column_stride]; }
};

// The working tables, each with room for nsub entries.
struct WardTables {
  // By slot (slot i at index i - 1): column sums, t_stride apart from slot
  // to slot, and member counts (0 marks a retired slot). They hold the
  // result: the active slots' sums and counts.
  double* t;
  std::ptrdiff_t t_stride;
  std::int32_t* nmem;

  // The slots by position 0..npos-1, in ascending slot order: slot
  // numbers, sums of the live columns (those not all zero; one array per
  // column), member counts as doubles, ssq and ess. A slot merged away
  // leaves a hole at its position until the next compaction: slot 0, a NaN
  // ssq (so every cost with it is NaN, which no comparison takes) and a NaN
  // best cost.
  int* slot;
  std::array<double*, kMaxVariables> live_t;
  double* count;
  double* ssq;
  double* ess;
  // Best later partner of each active slot (a slot number) and its cost;
  // partner 0 and a NaN cost when every later cost is NaN or there is no
  // later slot. Partner kStale marks a row that lost its best partner in a
  // merge: its cost is then only a lower bound of the row's least cost,
  // and the row is searched again when that bound comes out least.
  double* best_cost;
  std::int32_t* best_partner;
  // The least of best_cost over each block of kBlockSize positions (NaN
  // never counting; +inf for a block of NaNs) and the first position
  // holding it (kNoLeast for a block of NaNs), for blocks_for(npos)
  // blocks.
  double* block_least;
  int* block_at;
  // Position of each active slot (slot i at index i - 1).
  int* position;
  // Costs of one slot with the later slots (row) and of the merged slot
  // with the earlier ones (column), by position; needed only when more
  // than one column is live.
  double* row;
  double* column;
  // Positions of the rows that lost their best partner in a merge.
  int* search_again;
  // Room for the set-up's search of the first bests in value order.
  FirstBestScratch first_bests;
  // The active slots in the order of their means (one live column of
  // values that allow it), room for nsub slots.
  MeanOrder mean_order;

  int npos = 0;  // positions in use, holes included
  // Holes since the last compaction, and the lowest position among them.
  int holes = 0;
  int first_hole = 0;
  int nlive = 0;
  // The live columns' numbers (1..nvar), ascending.
  std::array<int, kMaxVariables> live_column{};

  double& t_at(int i, int k) const { return t[(i - 1) * t_stride + (k - 1)]; }
  std::int32_t& members(int i) const { return nmem[i - 1]; }
};

// How agglomerate() found its pairs, for the benchmarks.
struct AdjacentRun {
  bool done = false;  // by merges of neighbours in the order of the means
  int checks = 0;     // merges whose pair needed the search around the cheapest pairs
};

}  // namespace varscreen::ward_detail
