#pragma once
// The warnings that go with a result: their fields, and the default
// sentence of each, which counts rows and columns from 1 and names no
// option of any interface (each door words the fields its own way).

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "varscreen/results.hpp"

namespace varscreen {

// "4, 8 and 13" for up to 20 numbers, each shown one above its value (the
// values count from 0); beyond, the first 20 and how many more.
std::string list_counted_from_one(const std::vector<std::int64_t>& numbers);

Warning subsample_warning(std::size_t candidates, std::size_t drawn);
Warning incomplete_rows_warning(const std::vector<std::int64_t>& dropped_rows, std::size_t rows);
Warning clusters_warning(std::int32_t clusters, std::size_t objects);
Warning constant_variables_warning(const std::vector<std::int64_t>& columns, bool dropped);
// columns[i] formed formed[i] clusters of the `clusters` asked.
Warning fewer_clusters_warning(const std::vector<std::int64_t>& columns,
                               const std::vector<std::int32_t>& formed, std::int32_t clusters);
Warning nan_agreements_warning(std::size_t nan_pairs, std::size_t all_pairs);
Warning all_totals_nan_warning();
Warning small_largest_gap_warning(double largest_drop);

}  // namespace varscreen
