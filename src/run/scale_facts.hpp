#pragma once
// Whether the relocation's fixed margin or its start values, not the
// data, decided where objects went.
//
// The K-means relocation moves an object only to a cluster nearer by more
// than a fixed 1.0e-8 on squared distances. On data of a small scale (the
// iris measurements times 1e-5, say) that margin dwarfs every distance and
// the scan order decides: every object stays in, or falls into, the first
// cluster. On data of a very large scale the squared distances and Ward's
// merge costs overflow to infinity, and the comparisons that place the
// objects no longer see the data. Values that only reach the relocation's
// start values (9.9e8 on squared distances) are placed as on any scale: a
// second scan without a start value finds the same nearest mean. On data
// of an ordinary scale nothing here changes anything.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "cluster/kernels/relocation_constants.hpp"
#include "varscreen/results.hpp"

namespace varscreen {

// The margin of the relocation on squared distances (1.0e-8).
inline constexpr double kRelocationMargin = kmeans_internal::kMargin;

// What one variable's clustering shows about its scale.
struct ScaleFacts {
  // The working values span so little that squared distances between them
  // are not large beside the margin: range^2 below 1e4 margins.
  bool small_values = false;
  // Squared distances, or Ward's merge costs (up to n / 4 times the
  // squared range), overflow to infinity.
  bool large_values = false;
  // The working objects (positions 0..n-1, in order) nearer another
  // non-empty cluster's mean than their own by at most the margin; empty
  // for a variable of small values, which is named for that instead.
  std::vector<std::size_t> undecided;
};

// The facts of one variable from its n values as clustered (NaN and the
// infinities are passed over) and its labels; a label outside 1..clusters
// is no cluster.
ScaleFacts scale_facts(const double* values, const std::int32_t* labels, std::size_t n,
                       std::int32_t clusters);

// The warnings for the facts of the variables at positions 0..p-1
// (facts[k] for input column variables[k]; working_rows[i] is the input
// row of working object i): small_values, margin_decided_objects and
// large_values, each only when some variable calls for it.
std::vector<Warning> scale_warnings(const std::vector<ScaleFacts>& facts,
                                    const std::vector<std::int64_t>& variables,
                                    const std::vector<std::int64_t>& working_rows);

}  // namespace varscreen
