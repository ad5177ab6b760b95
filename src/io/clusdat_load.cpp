#include "io/clusdat_load.hpp"

#include <algorithm>
#include <utility>

#include "core/capacities.hpp"
#include "io/diagnostics.hpp"
#include "io/list_reader.hpp"
#include "io/statements.hpp"

namespace varscreen {

namespace {

// The reader's file name and unit appear in no failure a load hands back;
// they only fill the reader's own exception.
constexpr const char* kNoFile = "";

void clear_rows(InputMatrix& values, std::int32_t& rows_written) {
  const auto entries = static_cast<std::size_t>(rows_written) * kMaxVariables;
  std::fill_n(values.data.begin(), entries, 0.0);
  rows_written = 0;
}

LoadResult load(ListReader& reader, InputMatrix& values, std::int32_t& rows_written,
                const LoadOptions& options) {
  clear_rows(values, rows_written);
  LoadResult result;
  try {
    reader.read_header(result.header);
    if (options.clusters) result.header.ncl = *options.clusters;
    if (auto refusal = header_refusal(result.header, options.variables)) {
      // The header statement has taken the line end of its last line.
      const std::int64_t header_line = std::max<std::int64_t>(1, reader.line() - 1);
      result.failure = LoadFailure{LoadStage::Header, header_line, 0, std::move(*refusal)};
      return result;
    }
    rows_written = std::clamp(result.header.nobj, 0, kMaxInputObjects);
    reader.read_matrix(result.header, values);
    // The matrix statement, too, has taken the line end of its last line.
    result.last_line = std::max<std::int64_t>(1, reader.line() - 1);
  } catch (const IoError& error) {
    const LoadStage stage = error.statement() == kStmtReadHeader ? LoadStage::Header : LoadStage::Matrix;
    result.failure = LoadFailure{stage, reader.failure_line(), reader.item(), error.message()};
  }
  return result;
}

}  // namespace

LoadResult load_clusdat(std::string_view bytes, InputMatrix& values, std::int32_t& rows_written,
                        const LoadOptions& options) {
  ListReader reader(bytes, kInputUnit, kNoFile);
  return load(reader, values, rows_written, options);
}

LoadResult load_clusdat(int fd, UnitAction action, InputMatrix& values, std::int32_t& rows_written,
                        const LoadOptions& options) {
  ListReader reader(fd, action, kInputUnit, kNoFile);
  return load(reader, values, rows_written, options);
}

LoadResult load_clusdat(int fd, std::span<char> read_buffer, UnitAction action, InputMatrix& values,
                        std::int32_t& rows_written, const LoadOptions& options) {
  ListReader reader(fd, read_buffer, action, kInputUnit, kNoFile);
  return load(reader, values, rows_written, options);
}

}  // namespace varscreen
