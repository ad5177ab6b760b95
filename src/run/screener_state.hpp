#pragma once
// What a Screener keeps between calls: the working tables of each worker
// and the tables of the method's draw.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "cluster/engines/column_clustering.hpp"
#include "sampling/random_stream.hpp"
#include "varscreen/screener.hpp"

namespace varscreen {

// The random stream (made once) and the flags of the draw.
struct DrawTables {
  Table1<float, kStreamLength> stream{};
  bool stream_ready = false;
  std::vector<std::int32_t> drawn;
};

struct detail::ScreenerState {
  std::vector<ColumnScratch> clustering;     // one per worker
  std::vector<std::vector<double>> columns;  // one gathered column per worker
  DrawTables draw;

  // Grows the per-worker tables to `workers`; never shrinks them.
  void reserve_workers(std::size_t workers) {
    while (clustering.size() < workers) clustering.emplace_back();
    if (columns.size() < workers) columns.resize(workers);
  }
};

}  // namespace varscreen
