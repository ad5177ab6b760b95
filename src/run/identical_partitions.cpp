/*
 * Scans the upper triangle of the row-major agreement matrix and gathers the pairs at exactly 1 in
 * two parallel lists, one entry per pair, so a column found in several pairs is listed several
 * times.
 */
#include "run/identical_partitions.hpp"

#include "run/copy_and_scale_warnings.hpp"

namespace varscreen {

std::optional<Warning> identical_partitions(std::span<const double> agreement,
                                            const std::vector<std::int64_t>& variables) {
  const std::size_t p = variables.size();
  std::vector<std::int64_t> first;
  std::vector<std::int64_t> second;
  for (std::size_t q = 0; q < p; ++q) {
    for (std::size_t r = q + 1; r < p; ++r) {
      if (agreement[q * p + r] == 1.0) {
        first.push_back(variables[q]);
        second.push_back(variables[r]);
      }
    }
  }
  if (first.empty()) return std::nullopt;
  return identical_partitions_warning(first, second);
}

}  // namespace varscreen
