// ward() on the batch program's fixed-capacity tables: the engine of
// ward_engine.cpp run on the workspace's cdata, with the tables of the
// caller's WardScratch, then the centroids written into cent.

#include "cluster/engines/ward.hpp"

#include <array>
#include <cstddef>

#include "cluster/engines/ward_engine.hpp"
#include "cluster/engines/ward_internal.hpp"
#include "cluster/kernels/ward_limits.hpp"

namespace varscreen {

// The engine numbers blocks from position zero up to blocks_for of the row count, so both block
// tables must cover the largest working set or refresh_blocks would write past their end.
static_assert(std::tuple_size_v<decltype(WardScratch::block_least)> >=
                  static_cast<std::size_t>(ward_detail::blocks_for(kMaxWorkingObjects)) &&
              std::tuple_size_v<decltype(WardScratch::block_at)> >=
                  static_cast<std::size_t>(ward_detail::blocks_for(kMaxWorkingObjects)));

// The result only points into st, which must outlive it; row counts, hole counts and live columns
// are left for set_up to fill.
ward_detail::WardTables ward_detail::fixed_tables(WardScratch& st) {
  ward_detail::WardTables tables{};
  tables.t = st.t.data.data();
  tables.t_stride = kMaxVariables;
  tables.nmem = st.nmem.data.data();
  tables.slot = st.slot.data();
  for (std::size_t m = 0; m < st.live_t.size(); ++m) tables.live_t[m] = st.live_t[m].data();
  tables.count = st.count.data();
  tables.ssq = st.ssq.data();
  tables.ess = st.ess.data();
  tables.best_cost = st.best_cost.data();
  tables.block_least = st.block_least.data();
  tables.block_at = st.block_at.data();
  tables.best_partner = st.best_partner.data();
  tables.position = st.position.data();
  tables.row = st.row.data();
  tables.column = st.column.data();
  tables.search_again = st.search_again.data();
  tables.mean_order = {st.mean.data(), st.mean_lower.data(), st.mean_higher.data()};
  tables.first_bests = {st.by_value.data(), st.sorting.data(), {st.keys[0].data(), st.keys[1].data()},
                        st.lower.data(),    st.higher.data(),  st.next_larger.data()};
  return tables;
}

void ward(Workspace& ws, WardScratch& st) {
  ward_detail::ward_at_width(ws, st, ward_detail::widest_width());
}

void ward_detail::ward_at_width(Workspace& ws, WardScratch& st, Width width) {
  const auto [nsub, nvar, target] = ward_limits(ws);
  WardTables tables = fixed_tables(st);
  // With two or more objects the engine's cached search merges at least once: 3 objects and ncl 5
  // give target 2, hence one merge.
  agglomerate({ws.cdata.data.data(), kMaxVariables, 1, nsub, nvar, target}, tables, width);

  // The clusters left, numbered by their smallest member.
  int c = 0;
  // A merge folds the higher slot into the lower, so a surviving slot's number is its smallest
  // member. Merging 2 with 4, then 1 with 3, leaves slots 1 and 2, which fill rows 1 and 2.
  for (int i = 1; i <= nsub; ++i) {
    if (st.nmem(i) == 0) continue;
    c = c + 1;
    // Slots hold sums, not means, so the division happens here; the skip above keeps the count
    // nonzero.
    for (int k = 1; k <= nvar; ++k) ws.cent(c, k) = st.t(i, k) / static_cast<double>(st.nmem(i));
  }
}

}  // namespace varscreen
