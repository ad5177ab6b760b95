#include "explain/input/unquoted_line.hpp"

#include <cstring>

namespace varscreen::explain {

namespace {

bool is_blank(char c) {
  return c == ' ' || c == '\t';
}

}  // namespace

bool is_unquoted_line(std::string_view line, char separator) {
  if (line.empty() || is_blank(separator) || separator == '"') return false;
  std::size_t end = line.size() - 1;
  if (line[end] == '\n' && end > 0 && line[end - 1] == '\r') --end;
  if (line[end] != '\n' && line[end] != '\r') return false;
  for (const char stop : {'"', '\r', '\n'}) {
    if (std::memchr(line.data(), stop, end) != nullptr) return false;
  }
  return true;
}

void split_unquoted_line(std::string_view line, char separator, FieldCallback field, RowCallback row,
                         void* data) {
  std::size_t end = line.size() - 1;
  if (line[end] == '\n' && end > 0 && line[end - 1] == '\r') --end;
  // The parser ends the row at the CR of a CR LF and skips the LF as an
  // empty line.
  const int row_end = static_cast<unsigned char>(line[end]);
  const std::string_view body = line.substr(0, end);

  // A line of nothing but blanks is skipped, as the parser skips an empty row.
  if (body.find_first_not_of(" \t") == std::string_view::npos) return;
  std::size_t start = 0;
  for (;;) {
    const void* const found = std::memchr(body.data() + start, separator, body.size() - start);
    const std::size_t stop = found == nullptr
                                 ? body.size()
                                 : static_cast<std::size_t>(static_cast<const char*>(found) - body.data());
    std::size_t first = start;
    std::size_t last = stop;
    while (first < last && is_blank(body[first])) ++first;
    while (last > first && is_blank(body[last - 1])) --last;
    if (first == last) {
      field(nullptr, 0, data);
    } else {
      // The parser hands its own copy to a callback that takes a non-const
      // pointer; the callbacks only read it.
      field(const_cast<char*>(body.data() + first), last - first, data);
    }
    if (found == nullptr) break;
    start = stop + 1;
  }
  row(row_end, data);
}

}  // namespace varscreen::explain
