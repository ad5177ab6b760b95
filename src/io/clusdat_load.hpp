#pragma once
// Loading a data set in the input file's form: the header, the shape check,
// and the matrix, into an input table that the caller keeps and may reuse.
// The one load of the batch program (from a descriptor), varscreen-explain
// and the fuzz targets (from bytes in memory). A failure comes back as a
// value in no program's wording: each caller words it its own way.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "core/workspace.hpp"
#include "io/clusdat_shape.hpp"
#include "io/unit_open.hpp"

namespace varscreen {

// The part of the input that failed.
enum class LoadStage { Header, Matrix };

struct LoadFailure {
  // The header statement (a refused header included) or the matrix statement.
  LoadStage stage = LoadStage::Header;
  // The line of the input (from 1) where the failure was found; for a
  // refused header, the line on which the header ended.
  std::int64_t line = 1;
  // The item of the failed statement (from 1) being read; 0 when the failure
  // concerns the statement as a whole (a refused header, a file that cannot
  // be read).
  std::int64_t item = 0;
  // What went wrong: "End of file", "Bad real number in item 4 of list
  // input", "Header gives 1 objects; from 2 to 10000 are allowed", ...
  std::string message;
};

struct LoadOptions {
  // Replaces the header's number of clusters before the shape is checked.
  std::optional<std::int32_t> clusters;
  // The number of variables accepted (see header_refusal).
  VariableCount variables = VariableCount::Any;
};

struct LoadResult {
  // The header as read (its clusters replaced as the options ask); after a
  // failed header statement, the values read before the failure.
  Header header;
  std::optional<LoadFailure> failure;
  // After a load without failure: the line the matrix ended on (from 1).
  std::int64_t last_line = 0;
};

// Loads the data set into rows 1..nobj, columns 1..nvar of `values`.
//
// `rows_written` carries, from one load to the next into the same table,
// how many rows of `values` a load may have written: the load first sets
// those rows back to zero, so that every entry it leaves alone (a null
// value, the rest of a matrix ended by a slash) is zero, as in a fresh
// table; on return it holds the rows this load may have written. A fresh
// table starts with 0.
//
// From bytes in memory:
LoadResult load_clusdat(std::string_view bytes, InputMatrix& values, std::int32_t& rows_written,
                        const LoadOptions& options = {});
// From an open descriptor (not closed here), connected with `action`: a
// write-only connection fails at the header.
LoadResult load_clusdat(int fd, UnitAction action, InputMatrix& values, std::int32_t& rows_written,
                        const LoadOptions& options = {});
// The same, reading through the caller's buffer (see ByteSource).
LoadResult load_clusdat(int fd, std::span<char> read_buffer, UnitAction action, InputMatrix& values,
                        std::int32_t& rows_written, const LoadOptions& options = {});

}  // namespace varscreen
