#pragma once
// A screened data set with what the reports show: the screening's results
// and the values of the working objects.

#include <memory>
#include <string>
#include <vector>

#include "explain/data_set.hpp"
#include "run/screening.hpp"

namespace varscreen::explain {

struct Explanation {
  std::string file;
  Header header;
  std::vector<std::string> names;
  std::vector<std::string> row_names;  // one per object, or none
  std::unique_ptr<Screening> result;
  // working_values[(i - 1) * nvar + (v - 1)]: variable v of working row i.
  std::vector<double> working_values;

  double working_value(int row, int variable) const {
    return working_values[static_cast<std::size_t>(row - 1) * static_cast<std::size_t>(header.nvar) +
                          static_cast<std::size_t>(variable - 1)];
  }
  bool subsampled() const { return result->working_objects < header.nobj; }
  // The variable's own name when it has one, "variable v" when it is only
  // numbered.
  const std::string& name(int variable) const { return names[static_cast<std::size_t>(variable - 1)]; }
  bool named(int variable) const { return name(variable) != std::to_string(variable); }
};

// Screens `data` (its header accepted by size_refusal) with the caller's
// scratch, which one thread uses at a time.
Explanation explain(DataSet data, ScreeningScratch& scratch);

}  // namespace varscreen::explain
