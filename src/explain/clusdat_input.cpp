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
  if (notices != nullptr) {
    // The matrix statement, too, has taken the line end of its last line.
    const std::int64_t read_to = std::max<std::int64_t>(1, reader.line() - 1);
    if (const auto unread = unread_notice(bytes, read_to, data.header)) notices->push_back(*unread);
  }
  return data;
}

}  // namespace varscreen::explain
