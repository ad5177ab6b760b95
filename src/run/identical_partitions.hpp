#pragma once
// Screened variables whose partitions are the same: each adds an agreement
// of exactly 1 to the other's total.

#include <optional>
#include <span>

#include "varscreen/results.hpp"

namespace varscreen {

// The warning naming every pair q < r of the p x p agreement matrix
// (row-major) whose agreement is exactly 1, by input column
// (variables[q]); none when there is no such pair. The adjusted Rand
// index of two identical partitions is exactly 1 (its numerator and
// denominator are then the same expression), and of two others below it.
std::optional<Warning> identical_partitions(std::span<const double> agreement,
                                            const std::vector<std::int64_t>& variables);

}  // namespace varscreen
