#include "explain/clusdat_input.hpp"

#include "io/clusdat_load.hpp"

namespace varscreen::explain {

DataSet read_clusdat(const std::string& file, std::string_view bytes, std::optional<int> clusters) {
  DataSet data;
  data.file = file;
  data.values = std::make_unique<InputMatrix>();
  // varscreen's own refusals first, in its words; then a header without
  // variables, which varscreen accepts but which leaves nothing to show.
  LoadOptions options;
  options.clusters = clusters;
  options.variables = VariableCount::AtLeastOne;
  std::int32_t rows_written = 0;  // a fresh table
  const LoadResult loaded = load_clusdat(bytes, *data.values, rows_written, options);
  if (loaded.failure) throw InputError(file, loaded.failure->line, loaded.failure->message);
  data.header = loaded.header;
  data.names = numbered_names(data.header.nvar);
  return data;
}

}  // namespace varscreen::explain
