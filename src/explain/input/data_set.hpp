#pragma once
// One data set as varscreen-explain takes it in, from either input form,
// and the failure of an input, located in its file.

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/workspace.hpp"
#include "explain/input/table_text.hpp"

namespace varscreen::explain {

struct DataSet {
  std::string file;                    // the input as named on the command line
  Header header;                       // objects, variables and clusters used
  std::vector<std::string> names;      // one per variable: the table's header, or "1", "2", ...
  std::vector<std::string> row_names;  // one per object when the table names its rows, else none
  // Object i, variable j (from 0) is values[i * nvar + j].
  std::vector<double> values;
  // A CLUSDAT file's matrix as varscreen's reader left it, for screening
  // by varscreen's own rules; none for a table.
  std::unique_ptr<InputMatrix> clusdat;
  // A table's own text, when it was kept for --kept.
  TableText text;
  // What the reading found doubtful (a column of identifiers screened),
  // each a sentence, for the screening's warnings.
  std::vector<std::string> warnings;

  double value(std::size_t i, std::size_t j) const {
    return values[i * static_cast<std::size_t>(header.nvar) + j];
  }
};

// Why an input cannot be screened. line is the line of the file (from 1)
// where the failure was found, or 0 when it concerns the file as a whole
// (it cannot be opened or read).
class InputError : public std::runtime_error {
 public:
  InputError(std::string file, std::int64_t line, const std::string& message)
      : std::runtime_error(message), file_(std::move(file)), line_(line) {}

  const std::string& file() const { return file_; }
  std::int64_t line() const { return line_; }

 private:
  std::string file_;
  std::int64_t line_;
};

// "varscreen-explain: FILE:LINE: message", or "varscreen-explain: FILE:
// message" without a line; no line end.
std::string describe(const InputError& error);

// The names "1", "2", ..., "nvar".
std::vector<std::string> numbered_names(std::int32_t nvar);

}  // namespace varscreen::explain
