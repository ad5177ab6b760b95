// The reader on arbitrary bytes: the header statement, then, for a header
// the run accepts, the matrix statement into a1. A refusal as IoError is an
// expected outcome; a crash, a sanitizer report, any other exception, a
// store outside the announced rows and columns of a1 or a malformed
// diagnostic is a finding.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "core/workspace.hpp"
#include "io/diagnostics.hpp"
#include "io/list_reader.hpp"
#include "io/statements.hpp"
#include "run/screening.hpp"

namespace {

using varscreen::kMaxInputObjects;
using varscreen::kMaxVariables;

using varscreen::InputMatrix;

// 1.6 MB: static, and cleared after each input only as far as it can have
// been written, so that an input costs what its own reading costs.
InputMatrix a1;

[[noreturn]] void finding(const std::string& what) {
  std::fprintf(stderr, "reader_fuzz: %s\n", what.c_str());
  std::abort();
}

bool is_positive_zero(double value) {
  std::uint64_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  return bits == 0;
}

// The item number in "... item N ..." messages, or 0 when there is none.
long item_number(const std::string& message) {
  const std::size_t at = message.find("item ");
  if (at == std::string::npos) return 0;
  return std::strtol(message.c_str() + at + 5, nullptr, 10);
}

void check_diagnostic(const varscreen::IoError& error, int statement, long items) {
  if (error.statement() != statement || error.unit() != varscreen::kInputUnit ||
      error.file() != varscreen::kInputFileName) {
    finding("diagnostic names statement " + std::to_string(error.statement()) + ", unit " +
            std::to_string(error.unit()) + ", file '" + error.file() + "'; expected statement " +
            std::to_string(statement));
  }
  if (error.message().empty() || error.message().find('\n') != std::string::npos) {
    finding("diagnostic message is empty or spans lines: '" + error.message() + "'");
  }
  const long item = item_number(error.message());
  if (error.message().find("item ") != std::string::npos && (item < 1 || item > items)) {
    finding("diagnostic '" + error.message() + "' names an item outside 1.." + std::to_string(items));
  }
  const std::string text = varscreen::format_diagnostic(error);
  const std::size_t first_end = text.find('\n');
  if (text.rfind("At line ", 0) != 0 || first_end == std::string::npos ||
      text.compare(first_end + 1, std::string::npos,
                   std::string(varscreen::kErrorPrefix) + error.message() + "\n") != 0) {
    finding("malformed diagnostic: '" + text + "'");
  }
}

// Every entry of rows 1..rows outside columns 1..nvar, and every entry of
// the row after them, must still be +0.0; then the rows are cleared.
void check_and_clear(int rows, int nvar) {
  const int last = rows < kMaxInputObjects ? rows + 1 : kMaxInputObjects;
  for (int i = 1; i <= last; ++i) {
    const int first_untouched = i <= rows ? (nvar > 0 ? nvar + 1 : 1) : 1;
    for (int j = first_untouched; j <= kMaxVariables; ++j) {
      if (!is_positive_zero(a1(i, j))) {
        finding("a1(" + std::to_string(i) + ", " + std::to_string(j) + ") was written; header gives " +
                std::to_string(rows) + " x " + std::to_string(nvar));
      }
    }
    for (int j = 1; j <= kMaxVariables; ++j) a1(i, j) = 0.0;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  // The reader sets only the three counts; they start at 0 as in a run.
  static varscreen::Header ws;
  ws.nobj = 0;
  ws.nvar = 0;
  ws.ncl = 0;
  varscreen::ListReader reader(bytes, varscreen::kInputUnit, varscreen::kInputFileName);
  try {
    reader.read_header(ws);
  } catch (const varscreen::IoError& error) {
    check_diagnostic(error, varscreen::kStmtReadHeader, 3);
    return 0;
  }
  if (varscreen::header_refusal(ws)) return 0;

  const long items = ws.nvar > 0 ? static_cast<long>(ws.nobj) * ws.nvar : 0;
  try {
    reader.read_matrix(ws, a1);
  } catch (const varscreen::IoError& error) {
    check_diagnostic(error, varscreen::kStmtReadMatrix, items);
  }
  check_and_clear(ws.nobj, ws.nvar);
  return 0;
}
