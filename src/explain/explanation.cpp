/*
 * Runs the screening on a data set and copies out the rows it worked on, so the values stay
 * readable after the input matrix is released on return.
 */
#include "explain/explanation.hpp"

namespace varscreen::explain {

Explanation explain(DataSet data, ScreeningScratch& scratch) {
  Explanation explanation;
  explanation.file = std::move(data.file);
  explanation.header = data.header;
  explanation.names = std::move(data.names);
  explanation.row_names = std::move(data.row_names);
  explanation.result = std::make_unique<Screening>();
  screen(data.header, *data.values, scratch, *explanation.result);

  const Screening& result = *explanation.result;
  explanation.working_values.reserve(static_cast<std::size_t>(result.working_objects) *
                                     static_cast<std::size_t>(data.header.nvar));
  // input_object(i) gives the input row behind working row i. Pushing variables within rows yields
  // the index (i - 1) * nvar + (v - 1) that working_value relies on.
  for (int i = 1; i <= result.working_objects; ++i) {
    for (int v = 1; v <= data.header.nvar; ++v)
      explanation.working_values.push_back((*data.values)(result.input_object(i), v));
  }
  return explanation;
}

}  // namespace varscreen::explain
