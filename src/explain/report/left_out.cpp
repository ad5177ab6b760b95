/*
 * Gathers what the reports say about constant columns, from the screening's warnings, and about
 * NaN totals, from the agreements.
 */
#include "explain/report/left_out.hpp"

#include <cmath>

#include "explain/input/printable.hpp"

namespace varscreen::explain {

namespace {

constexpr std::size_t kNamedAtMost = 5;

}  // namespace

// Without such a warning the result is empty with left_out false; if there were several, the last
// would decide.
ConstantColumns constant_columns(const Explanation& e) {
  ConstantColumns constant;
  for (const Warning& warning : e.result.warnings) {
    if (warning.code == WarningCode::constant_variables ||
        warning.code == WarningCode::constant_variables_dropped) {
      constant.columns = warning.variables;
      constant.left_out = warning.code == WarningCode::constant_variables_dropped;
    }
  }
  return constant;
}

std::string nan_total_reason(const Explanation& e, std::size_t k) {
  if (!std::isnan(e.result.totals[k])) return "";
  std::vector<std::size_t> with;
  for (std::size_t r = 0; r < e.variables(); ++r) {
    // The variable's agreement with itself is skipped, so it is never named as its own reason.
    if (r != k && std::isnan(e.agreement(k, r))) with.push_back(r);
  }
  if (with.empty()) return "no total: it is NaN";
  std::string text = "no total: its agreement with ";
  for (std::size_t at = 0; at < with.size() && at < kNamedAtMost; ++at) {
    // Two names are joined by "and". Of seven, five are named with commas and " and 2 more"
    // follows.
    if (at > 0) text += at + 1 == with.size() ? " and " : ", ";
    text += std::to_string(e.number(with[at]));
    if (e.named(with[at])) text += " (" + printable(e.name(with[at]), 24) + ")";
  }
  if (with.size() > kNamedAtMost) text += " and " + std::to_string(with.size() - kNamedAtMost) + " more";
  text += " is 0/0, as both partitions put every object in one cluster (or every object alone)";
  return text;
}

}  // namespace varscreen::explain
