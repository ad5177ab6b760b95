#pragma once
// The texts of the warnings that go with a result.

#include <cstdint>
#include <string>
#include <vector>

#include "varscreen/results.hpp"

namespace varscreen {

// "3, 7 and 12" for up to 20 numbers; beyond, the first 20 and how many
// more.
std::string number_list(const std::vector<std::int64_t>& numbers);

Warning subsample_warning(std::size_t candidates);
Warning incomplete_rows_warning(const std::vector<std::int64_t>& dropped_rows, std::size_t rows);
Warning clusters_warning(std::int32_t clusters, std::size_t objects);
Warning constant_variables_warning(const std::vector<std::int64_t>& columns, bool dropped);
// columns[i] formed formed[i] clusters of the `clusters` asked.
Warning fewer_clusters_warning(const std::vector<std::int64_t>& columns,
                               const std::vector<std::int32_t>& formed, std::int32_t clusters);

}  // namespace varscreen
