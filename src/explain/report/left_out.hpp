#pragma once
// What the reports say beside the variables the ranking leaves aside: the
// copies and constant variables left out before the screening, and the
// variables whose total is NaN, with the reason.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "explain/report/explanation.hpp"

namespace varscreen::explain {

// The input columns (from 0, in order) constant on the working objects,
// and whether they were left out of the screening.
struct ConstantColumns {
  std::vector<std::int64_t> columns;
  bool left_out = false;
};
ConstantColumns constant_columns(const Explanation& explanation);

// Why variable k's total is NaN, naming the variables its agreement is
// 0/0 with; empty when the total is a number. A NaN total is never kept
// as a finding.
std::string nan_total_reason(const Explanation& explanation, std::size_t k);

}  // namespace varscreen::explain
