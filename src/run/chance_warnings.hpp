#pragma once
// The warnings of the chance level, worded as the other warnings are:
// columns counted from 1, no option of any interface named.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "varscreen/results.hpp"

namespace varscreen {

// `above_gap`: the input columns above the largest gap, none selected.
Warning nothing_beyond_chance_warning(double level, const std::vector<std::int64_t>& above_gap);
// `columns`: the input columns whose p-value the permutation budget
// coarsened; `shuffles`: the most the budget lets a variable draw.
Warning chance_level_approximate_warning(const std::vector<std::int64_t>& columns, std::int64_t shuffles);
Warning chance_level_not_computed_warning(std::size_t variables);

}  // namespace varscreen
