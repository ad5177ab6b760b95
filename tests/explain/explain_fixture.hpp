#pragma once
// Test support: an Explanation filled by hand, for the report writers.

#include <cmath>
#include <cstddef>
#include <string>
#include <vector>

#include "explain/report/explanation.hpp"

namespace varscreen::testing {

// Variables named by `names`, `working` working objects (all of the
// objects), labels cycling through 1..ncl, every agreement 0 (NaN on the
// diagonal) and the ranking in input order with totals 0, nothing kept;
// callers change what they test.
inline explain::Explanation hand_made(const std::vector<std::string>& names, int working, int ncl) {
  explain::Explanation e;
  e.file = "hand-made";
  e.objects = working;
  e.clusters = ncl;
  e.names = names;
  const std::size_t p = names.size();
  const auto n = static_cast<std::size_t>(working);
  ScreenResult& result = e.result;
  result.clusters = ncl;
  for (std::size_t i = 0; i < n; ++i) result.working_rows.push_back(static_cast<std::int64_t>(i));
  for (std::size_t k = 0; k < p; ++k) {
    result.variables.push_back(static_cast<std::int64_t>(k));
    result.totals.push_back(0.0);
    result.ranking.push_back({static_cast<std::int64_t>(k), 0.0});
    for (std::size_t i = 0; i < n; ++i) {
      result.labels.push_back(static_cast<std::int32_t>(1 + (i + 1 + k + 1) % static_cast<std::size_t>(ncl)));
      e.working_values.push_back(static_cast<double>(i + 1) * 0.5 + static_cast<double>(k + 1));
    }
  }
  result.agreement.assign(p * p, 0.0);
  for (std::size_t k = 0; k < p; ++k) result.agreement[k * p + k] = std::nan("");
  return e;
}

// Sets the agreement of variables q and r (from 0) in both halves.
inline void set_agreement(explain::Explanation& e, std::size_t q, std::size_t r, double value) {
  const std::size_t p = e.variables();
  e.result.agreement[q * p + r] = value;
  e.result.agreement[r * p + q] = value;
}

// Keeps the variables at the first `count` ranks.
inline void keep_first(explain::Explanation& e, std::size_t count) {
  e.result.kept.clear();
  for (std::size_t rank = 0; rank < count; ++rank) e.result.kept.push_back(e.result.ranking[rank].variable);
}

// Keeps the variables at the first `count` ranks and selects them too.
inline void select_first(explain::Explanation& e, std::size_t count) {
  keep_first(e, count);
  e.result.selected = e.result.kept;
}

}  // namespace varscreen::testing
