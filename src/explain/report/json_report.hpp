#pragma once
// The results of a screening as one JSON object on one line.

#include <functional>
#include <string>
#include <string_view>

#include "explain/report/explanation.hpp"

namespace varscreen::explain {

// Keys, in this order: file, objects, variables, clusters, working_objects
// (input object numbers from 1, in working order), subsampled, names,
// labels (per variable, the label of each working object), agreement
// (variables x variables, null on the diagonal), ranking (rank, variable,
// name, topri, kept), selected (the kept variable numbers in rank order),
// largest_gap (the drop the cut is made at), warnings (sentences).
// Reals read back as the same doubles; NaN and infinities are null. Bytes
// of names and file names that are not UTF-8 become U+FFFD. No line end.
//
// The object is handed to `write` in pieces of moderate size, so that the
// line of a very wide data set (about 0.5 GB at 5,000 variables) is never
// held whole.
void write_json(const Explanation& explanation, const std::function<void(std::string_view)>& write);

// The same object as one string.
std::string json_line(const Explanation& explanation);

}  // namespace varscreen::explain
