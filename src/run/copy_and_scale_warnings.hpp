#pragma once
// The warnings about copies, identical partitions and the scale of the
// values, with their default sentences (counted from 1, naming no option
// of any interface).

#include <cstdint>
#include <vector>

#include "varscreen/results.hpp"

namespace varscreen {

Warning copies_warning(const std::vector<Copy>& copies);
// first[i] and second[i]: input columns whose partitions are the same.
Warning identical_partitions_warning(const std::vector<std::int64_t>& first,
                                     const std::vector<std::int64_t>& second);
Warning small_values_warning(const std::vector<std::int64_t>& columns);
// rows: the input rows of the objects the margin placed.
Warning margin_decided_warning(const std::vector<std::int64_t>& columns,
                               const std::vector<std::int64_t>& rows);
Warning large_values_warning(const std::vector<std::int64_t>& columns);

}  // namespace varscreen
