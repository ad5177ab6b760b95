#include "explain/clusdat_input.hpp"

#include <algorithm>

#include "explain/limits.hpp"
#include "io/diagnostics.hpp"
#include "io/list_reader.hpp"
#include "io/statements.hpp"
#include "run/screening.hpp"

namespace varscreen::explain {

namespace {

// The number of the last line of the file (1 for an empty file): the
// reader stands past it once it has taken the last LF.
std::int64_t last_line(std::string_view bytes) {
  const auto line_ends = std::count(bytes.begin(), bytes.end(), '\n');
  const bool open_last_line = !bytes.empty() && bytes.back() != '\n';
  return std::max<std::int64_t>(1, line_ends + (open_last_line ? 1 : 0));
}

}  // namespace

DataSet read_clusdat(const std::string& file, std::string_view bytes, std::optional<int> clusters) {
  DataSet data;
  data.file = file;
  data.values = std::make_unique<InputMatrix>();
  ListReader reader(bytes, kInputUnit, file);
  const auto where = [&] { return std::min(reader.line(), last_line(bytes)); };
  try {
    data.header = reader.read_header();
    // The header statement has taken the line end of its last line.
    const std::int64_t header_line = std::max<std::int64_t>(1, reader.line() - 1);
    if (clusters) data.header.ncl = *clusters;
    // varscreen's own refusal first, in its words; then what varscreen
    // accepts but leaves nothing to show.
    if (const auto refusal = header_refusal(data.header)) throw InputError(file, header_line, *refusal);
    if (const auto refusal = size_refusal(data.header, "objects")) {
      throw InputError(file, header_line, "Header gives " + *refusal);
    }
    reader.read_matrix(data.header, *data.values);
  } catch (const IoError& error) {
    throw InputError(file, where(), error.message());
  }
  data.names = numbered_names(data.header.nvar);
  return data;
}

}  // namespace varscreen::explain
