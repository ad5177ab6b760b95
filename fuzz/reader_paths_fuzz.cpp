// The reader's ways of reading a real item, on the same bytes: runs of
// plain decimal numbers read straight from the buffer, the plain-decimal
// path that hands one number at a time to the conversion, and the checking
// scanner that every item can take. The first byte picks the chunk size of
// the two faster readers (the scanner reads in one chunk), so numbers and
// runs cut by a chunk end are covered. All three readers must give the
// same header, the same matrix bit for bit, and the same diagnostic at the
// same line and item; and each token of the input, read by the
// plain-decimal path alone, must give the scanner's bits whenever that
// path takes it.

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "core/workspace.hpp"
#include "io/diagnostics.hpp"
#include "io/list_items.hpp"
#include "io/list_reader.hpp"
#include "io/plain_decimal.hpp"
#include "io/statements.hpp"
#include "run/screening.hpp"

namespace {

using varscreen::InputMatrix;
using varscreen::IoError;
using varscreen::ListReader;
using varscreen::RealItemPath;

// 1.6 MB each: static, and cleared after each input only as far as the
// header lets the matrix statement write.
InputMatrix runs_a1;
InputMatrix tokens_a1;
InputMatrix full_a1;

[[noreturn]] void finding(const std::string& what) {
  std::fprintf(stderr, "reader_paths_fuzz: %s\n", what.c_str());
  std::abort();
}

struct Outcome {
  std::optional<std::string> failure;  // the diagnostic, when the statement failed
  std::int64_t line = 0;
  std::int64_t item = 0;
};

template <class Statement>
Outcome run_statement(ListReader& reader, Statement statement) {
  Outcome outcome;
  try {
    statement();
    outcome.line = reader.line();
  } catch (const IoError& error) {
    outcome.failure = varscreen::format_diagnostic(error);
    outcome.line = reader.failure_line();
  }
  outcome.item = reader.item();
  return outcome;
}

void compare(const Outcome& fast, const Outcome& full, const char* path, const char* statement) {
  if (fast.failure != full.failure || fast.line != full.line || fast.item != full.item) {
    finding(std::string(statement) + ": " + path + " '" + fast.failure.value_or("ok") + "' at line " +
            std::to_string(fast.line) + ", item " + std::to_string(fast.item) + "; scanner '" +
            full.failure.value_or("ok") + "' at line " + std::to_string(full.line) + ", item " +
            std::to_string(full.item));
  }
}

bool same_header(const varscreen::Header& a, const varscreen::Header& b) {
  return a.nobj == b.nobj && a.nvar == b.nvar && a.ncl == b.ncl;
}

bool is_separator(char c) {
  return c == ' ' || c == '\t' || c == ',' || c == ';' || c == '/' || c == '\r' || c == '\n';
}

// Every run of bytes between separators, read as a whole item both ways.
void compare_tokens(std::string_view bytes) {
  std::size_t at = 0;
  while (at < bytes.size()) {
    if (is_separator(bytes[at])) {
      ++at;
      continue;
    }
    std::size_t end = at;
    while (end < bytes.size() && !is_separator(bytes[end])) ++end;
    const std::string_view token = bytes.substr(at, end - at);
    double fast = 0.0;
    const char* const stop = varscreen::read_plain_decimal(token.data(), token.data() + token.size(), fast);
    if (stop == token.data() + token.size()) {
      const varscreen::ParsedItem<double> full = varscreen::parse_real_item(token, false);
      if (full.status != varscreen::ItemStatus::Value || full.repeat != 1 ||
          std::bit_cast<std::uint64_t>(full.value) != std::bit_cast<std::uint64_t>(fast)) {
        finding("token '" + std::string(token) + "': plain-decimal path took it, scanner disagrees");
      }
    }
    at = end;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  // 1..128 bytes per chunk, or the whole input at once.
  const std::size_t chunk = data[0] < 128 ? std::size_t{1} + data[0] : varscreen::ByteSource::kChunkSize;
  const std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
  compare_tokens(bytes);

  ListReader runs(bytes, varscreen::kInputUnit, varscreen::kInputFileName, RealItemPath::Fast, chunk);
  ListReader tokens(bytes, varscreen::kInputUnit, varscreen::kInputFileName, RealItemPath::Tokens, chunk);
  ListReader full(bytes, varscreen::kInputUnit, varscreen::kInputFileName, RealItemPath::Full);
  varscreen::Header runs_header;
  varscreen::Header tokens_header;
  varscreen::Header full_header;
  const Outcome runs_head = run_statement(runs, [&] { runs.read_header(runs_header); });
  const Outcome tokens_head = run_statement(tokens, [&] { tokens.read_header(tokens_header); });
  const Outcome full_head = run_statement(full, [&] { full.read_header(full_header); });
  compare(runs_head, full_head, "runs", "header");
  compare(tokens_head, full_head, "tokens", "header");
  if (!same_header(runs_header, full_header) || !same_header(tokens_header, full_header)) {
    finding("the header values differ");
  }
  if (full_head.failure || varscreen::header_refusal(full_header)) return 0;

  const Outcome runs_matrix = run_statement(runs, [&] { runs.read_matrix(runs_header, runs_a1); });
  const Outcome tokens_matrix = run_statement(tokens, [&] { tokens.read_matrix(tokens_header, tokens_a1); });
  const Outcome full_matrix = run_statement(full, [&] { full.read_matrix(full_header, full_a1); });
  compare(runs_matrix, full_matrix, "runs", "matrix");
  compare(tokens_matrix, full_matrix, "tokens", "matrix");
  for (int i = 1; i <= full_header.nobj; ++i) {
    for (int j = 1; j <= varscreen::kMaxVariables; ++j) {
      const std::uint64_t expected = std::bit_cast<std::uint64_t>(full_a1(i, j));
      if (std::bit_cast<std::uint64_t>(runs_a1(i, j)) != expected ||
          std::bit_cast<std::uint64_t>(tokens_a1(i, j)) != expected) {
        finding("a1(" + std::to_string(i) + ", " + std::to_string(j) + ") differs between the paths");
      }
      runs_a1(i, j) = 0.0;
      tokens_a1(i, j) = 0.0;
      full_a1(i, j) = 0.0;
    }
  }
  return 0;
}
