#pragma once
// The results of a screening as one JSON object on one line.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "explain/report/explanation.hpp"

namespace varscreen::explain {

// The keys that may be left out of the JSON (--json-omit; the Python
// package's to_dict takes the same names): the large ones, whose size
// grows with objects x variables or variables x variables.
struct JsonFields {
  bool working_objects = true;
  bool names = true;
  bool labels = true;
  bool agreement = true;
  bool object_names = true;
};

// The names of the keys JsonFields may leave out, in the JSON's order.
const std::vector<std::string>& omittable_json_fields();

// Leaves out `name` (one of omittable_json_fields()); false for any other.
bool omit_json_field(JsonFields& fields, std::string_view name);

// Keys, in this order: file, objects, variables, clusters, working_objects
// (input object numbers from 1, in working order), subsampled, names,
// labels (per variable, the label of each working object), agreement
// (variables x variables, null on the diagonal), ranking (rank, variable,
// name, topri, kept: above the largest gap, selected: selected beyond
// chance, z, p_value, p_adjusted, selection_frequency, median_rank,
// rank_interval: [5th, 95th percentile of the rank]; null where not
// measured), selected (the variable numbers selected beyond chance, in
// rank order), gap_cut (the variable numbers above the largest gap, in
// rank order), largest_gap (the drop the cut is made at), chance_level
// (whether it was measured), selected_by ("chance", or "gap" under
// --select-by-gap, when selected is gap_cut), level, permutations (the most drawn for one
// variable), stability_resamples, stability_objects (working objects in
// each half), object_names (when the table names its rows), warnings
// and notices (sentences), outputs (the files written for the input,
// {"page": ..., "kept": ...}, when there are any).
// Reals read back as the same doubles; NaN and infinities are null. Bytes
// of names and file names that are not UTF-8 become U+FFFD. No line end.
//
// The object is handed to `write` in pieces of moderate size, so that the
// line of a very wide data set (about 0.5 GB at 5,000 variables) is never
// held whole.
void write_json(const Explanation& explanation, const std::function<void(std::string_view)>& write,
                const JsonFields& fields = {});

// The same object as one string.
std::string json_line(const Explanation& explanation, const JsonFields& fields = {});

}  // namespace varscreen::explain
