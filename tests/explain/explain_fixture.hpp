#pragma once
// Test support: an Explanation filled by hand, for the report writers.

#include <memory>
#include <string>
#include <vector>

#include "explain/explanation.hpp"

namespace varscreen::testing {

// nvar variables named by `names`, `working` working objects (all of the
// objects), labels cycling through 1..ncl, agreement(q, r) = 0 and the
// ranking 1..nvar with totals 0, nothing kept; callers change what they
// test.
inline explain::Explanation hand_made(const std::vector<std::string>& names, int working, int ncl) {
  explain::Explanation e;
  e.file = "hand-made";
  const int nvar = static_cast<int>(names.size());
  e.header = Header{working, nvar, ncl};
  e.names = names;
  e.result = std::make_unique<Screening>();
  Screening& result = *e.result;
  result.working_objects = working;
  for (int i = 1; i <= working; ++i) {
    result.input_object(i) = i;
    for (int v = 1; v <= nvar; ++v) {
      result.labels(i, v) = 1 + (i + v) % ncl;
      e.working_values.push_back(i * 0.5 + v);
    }
  }
  for (int q = 1; q <= nvar; ++q) {
    for (int r = 1; r <= nvar; ++r) result.agreement(q, r) = 0.0;
    result.ranking.order(q) = q;
    result.ranking.topri(q) = 0.0;
    result.kept(q) = 0.0;
  }
  result.kept_count = 0;
  return e;
}

}  // namespace varscreen::testing
