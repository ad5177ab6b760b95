#pragma once
// The reader's ways of reading real items held against each other: what
// reading a whole text gives on one way and chunk size, and a check that
// the faster ways, in chunks of every given size, give what the checking
// scanner alone gives in one chunk.

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "core/workspace.hpp"
#include "io/byte_source.hpp"
#include "io/diagnostics.hpp"
#include "io/list_reader.hpp"
#include "io/statements.hpp"

namespace varscreen::testing {

// The diagnostic, the line and item where the reader stopped, and the bits
// of every announced entry.
struct PathOutcome {
  std::string error;
  std::int64_t line = 0;
  std::int64_t item = 0;
  std::vector<std::uint64_t> values;
  bool operator==(const PathOutcome&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const PathOutcome& o) {
  out << "{'" << o.error << "', line " << o.line << ", item " << o.item << ",";
  for (const std::uint64_t v : o.values) out << " 0x" << std::hex << v << std::dec;
  return out << "}";
}

inline PathOutcome read_on_path(const std::string& text, RealItemPath path, std::size_t chunk) {
  PathOutcome outcome;
  ListReader reader(text, kInputUnit, kInputFileName, path, chunk);
  const auto input = std::make_unique<InputMatrix>();
  Header header;
  try {
    reader.read_header(header);
    reader.read_matrix(header, *input);
    outcome.line = reader.line();
  } catch (const IoError& error) {
    outcome.error = format_diagnostic(error);
    outcome.line = reader.failure_line();
  }
  outcome.item = reader.item();
  for (int i = 1; i <= header.nobj && i <= kMaxInputObjects; ++i) {
    for (int j = 1; j <= header.nvar && j <= kMaxVariables; ++j)
      outcome.values.push_back(std::bit_cast<std::uint64_t>((*input)(i, j)));
  }
  return outcome;
}

inline std::vector<std::size_t> default_chunks() {
  return {1, 2, 3, 5, 16, 61, ByteSource::kChunkSize};
}

// Returns the scanner's outcome, for a caller that also checks it.
inline PathOutcome expect_same_reading(const std::string& text,
                                       const std::vector<std::size_t>& chunks = default_chunks()) {
  const PathOutcome scanned = read_on_path(text, RealItemPath::Full, ByteSource::kChunkSize);
  for (const RealItemPath path : {RealItemPath::Fast, RealItemPath::Tokens}) {
    for (const std::size_t chunk : chunks) {
      SCOPED_TRACE(std::string(path == RealItemPath::Fast ? "runs" : "tokens") + ", chunk " +
                   std::to_string(chunk));
      EXPECT_EQ(read_on_path(text, path, chunk), scanned);
    }
  }
  return scanned;
}

}  // namespace varscreen::testing
