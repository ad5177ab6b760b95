#include "explain/input/clusdat_input.hpp"

#include "io/clusdat_load.hpp"

namespace varscreen::explain {

namespace {

// The lines after `line` that hold more than blanks, against the lines read.
std::optional<std::string> unread_notice(std::string_view bytes, std::int64_t line, const Header& header) {
  std::int64_t at_line = 1;
  std::int64_t unread = 0;
  bool counted = false;
  for (const char c : bytes) {
    if (c == '\n') {
      ++at_line;
      counted = false;
    } else if (at_line > line && !counted && c != ' ' && c != '\t' && c != '\r') {
      ++unread;
      counted = true;
    }
  }
  if (unread <= line) return std::nullopt;
  return "the header (" + std::to_string(header.nobj) + " objects, " + std::to_string(header.nvar) +
         " variables) is read up to line " + std::to_string(line) + ", and " + std::to_string(unread) +
         " lines after it are not read: if this is a table, give --csv";
}

}  // namespace

DataSet read_clusdat(const std::string& file, std::string_view bytes, std::optional<int> clusters,
                     std::vector<std::string>* notices) {
  DataSet data;
  data.file = file;
  data.clusdat = std::make_unique<InputMatrix>();
  // varscreen's own refusals first, in its words; then a header without
  // variables, which varscreen accepts but which leaves nothing to show.
  LoadOptions options;
  options.clusters = clusters;
  options.variables = VariableCount::AtLeastOne;
  std::int32_t rows_written = 0;  // a fresh table
  const LoadResult loaded = load_clusdat(bytes, *data.clusdat, rows_written, options);
  if (loaded.failure) throw InputError(file, loaded.failure->line, loaded.failure->message);
  data.header = loaded.header;
  data.values.reserve(static_cast<std::size_t>(data.header.nobj) *
                      static_cast<std::size_t>(data.header.nvar));
  for (int i = 1; i <= data.header.nobj; ++i) {
    for (int j = 1; j <= data.header.nvar; ++j) data.values.push_back((*data.clusdat)(i, j));
  }
  data.names = numbered_names(data.header.nvar);
  if (notices != nullptr) {
    if (const auto unread = unread_notice(bytes, loaded.last_line, data.header)) notices->push_back(*unread);
  }
  return data;
}

}  // namespace varscreen::explain
