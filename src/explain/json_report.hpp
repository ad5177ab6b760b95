#pragma once
// The results of a screening as one JSON object on one line.

#include <string>

#include "explain/explanation.hpp"

namespace varscreen::explain {

// Keys, in this order: file, objects, variables, clusters, working_objects
// (input object numbers from 1, in working order), subsampled, names,
// labels (per variable, the label of each working object), agreement
// (variables x variables, null on the diagonal), ranking (rank, variable,
// name, topri, kept), selected (the kept variable numbers in rank order).
// Reals read back as the same doubles; NaN is null. Bytes of names and file
// names that are not UTF-8 become U+FFFD. No line end.
std::string json_line(const Explanation& explanation);

}  // namespace varscreen::explain
