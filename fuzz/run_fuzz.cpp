// A whole run on arbitrary bytes as the input file, in memory: the load of
// the bytes (the header, its check and the matrix), the screening entry
// point, and the rendering of the report lines or of the diagnostic. No file, no change of
// directory, no redirected stream: the tables are allocated once and reused
// by every input, as a caller that screens many data sets would.
//
// What a run may end with is checked:
//   a refusal: a failed load, on a line of the input, whose diagnostic is
//     the two lines "At line 16 ..." or "At line 17 ..." and "Runtime
//     error: ...";
//   a screening: the working rows are the objects in order or 100 distinct
//     drawn ones; every label of every variable is in 1..ncl; the agreement
//     matrix is symmetric with every entry in [-1, 1] or NaN; each total is
//     the sum of its variable's agreements, added in increasing order, and
//     each agreement has the bits that randx gives for the pair alone; the
//     ranking is a permutation of the variables whose totals never increase
//     down the ranking (a NaN total stays at its variable's rank); the cut
//     keeps the variables ranked down to the first drop within 1.0e-4 of the
//     largest; and every report line renders with its fields in place.
// Anything else aborts with a description of the violation.

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/workspace.hpp"
#include "io/clusdat_load.hpp"
#include "io/diagnostics.hpp"
#include "io/report_lines.hpp"
#include "io/statements.hpp"
#include "ranking/randx.hpp"
#include "run/screening.hpp"
#include "varscreen/cpu_clock.hpp"
#include "varscreen/driver.hpp"

namespace {

using varscreen::Header;

constexpr std::size_t kRankingLineBytes = 37;
constexpr std::size_t kTimeLineBytes = 16;

// The program's tables, allocated once and shared by every input as by
// the runs of one process.
varscreen::RunTables* tables = nullptr;

[[noreturn]] void finding(const std::string& what, std::string_view clusdat) {
  std::string escaped;
  for (const char c : clusdat.substr(0, 512)) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x20 && byte < 0x7f && byte != '\\') {
      escaped += c;
    } else {
      static const char kHex[] = "0123456789abcdef";
      escaped += "\\x";
      escaped += kHex[byte >> 4];
      escaped += kHex[byte & 0xf];
    }
  }
  std::fprintf(stderr, "run_fuzz: %s\nCLUSDAT (%zu bytes): \"%s\"%s\n", what.c_str(), clusdat.size(),
               escaped.c_str(), clusdat.size() > 512 ? " ..." : "");
  std::abort();
}

// A right-justified positive integer without leading zeros, or -1.
long parse_integer_field(std::string_view field) {
  std::size_t i = 0;
  while (i < field.size() && field[i] == ' ') ++i;
  if (i == field.size() || field[i] == '0') return -1;
  long value = 0;
  for (; i < field.size(); ++i) {
    if (field[i] < '0' || field[i] > '9') return -1;
    value = value * 10 + (field[i] - '0');
  }
  return value;
}

// A finite fixed-point field with `decimals` decimals and room for the
// leading 0 (true of both report fields): blanks, an optional minus, the
// integer digits without leading zeros or a single 0, the point and the
// decimals. Returns false when the field has another shape; otherwise sets
// `scaled` to the value times 10^decimals.
bool parse_fixed_field(std::string_view field, int decimals, long long& scaled) {
  std::size_t i = 0;
  while (i < field.size() && field[i] == ' ') ++i;
  bool minus = false;
  if (i < field.size() && field[i] == '-') {
    minus = true;
    ++i;
  }
  const std::size_t point = field.find('.', i);
  if (point == std::string_view::npos || field.size() - point - 1 != static_cast<std::size_t>(decimals)) {
    return false;
  }
  const std::string_view integer = field.substr(i, point - i);
  if (integer.empty() || (integer.size() > 1 && integer[0] == '0')) return false;
  scaled = 0;
  for (const char c : integer) {
    if (c < '0' || c > '9') return false;
    scaled = scaled * 10 + (c - '0');
  }
  for (const char c : field.substr(point + 1)) {
    if (c < '0' || c > '9') return false;
    scaled = scaled * 10 + (c - '0');
  }
  if (minus) scaled = -scaled;
  return true;
}

// A failed load: where it was found lies in the input, and the
// program's diagnostic of it is well formed.
void check_failure(const varscreen::LoadFailure& failure, std::string_view clusdat) {
  const auto lines = std::count(clusdat.begin(), clusdat.end(), '\n');
  if (failure.line < 1 || failure.line > std::max<std::int64_t>(1, lines + 1)) {
    finding("a failure on line " + std::to_string(failure.line), clusdat);
  }
  if (failure.item < 0 || (failure.stage == varscreen::LoadStage::Header && failure.item > 3)) {
    finding("a failure at item " + std::to_string(failure.item), clusdat);
  }
  if (failure.message.empty()) finding("a failure without a message", clusdat);
  const int statement =
      failure.stage == varscreen::LoadStage::Header ? varscreen::kStmtReadHeader : varscreen::kStmtReadMatrix;
  const std::string text = varscreen::format_diagnostic(varscreen::load_diagnostic(failure));
  const std::string location = "At line " + std::to_string(statement) + " of file ";
  const std::size_t first_end = text.find('\n');
  if (first_end == std::string::npos || text.rfind(location, 0) != 0 ||
      text.compare(first_end + 1, 15, "Runtime error: ") != 0 || text.size() <= first_end + 1 + 15 + 1 ||
      text.find('\n', first_end + 1) != text.size() - 1) {
    finding("malformed diagnostic '" + text + "'", clusdat);
  }
}

void check_working_rows(const Header& header, const varscreen::Screening& result, std::string_view clusdat) {
  if (header.nobj <= varscreen::kMaxWorkingObjects) {
    if (result.working_objects != header.nobj) finding("working objects differ from nobj", clusdat);
    for (int i = 1; i <= header.nobj; ++i) {
      if (result.input_object(i) != i)
        finding("working row " + std::to_string(i) + " is out of order", clusdat);
    }
    return;
  }
  if (result.working_objects != varscreen::kSubsampleSize)
    finding("a draw of other than 100 objects", clusdat);
  std::vector<bool> drawn(static_cast<std::size_t>(header.nobj) + 1, false);
  for (int i = 1; i <= result.working_objects; ++i) {
    const int object = result.input_object(i);
    if (object < 1 || object > header.nobj || drawn[static_cast<std::size_t>(object)]) {
      finding("drawn object " + std::to_string(object) + " is out of range or drawn twice", clusdat);
    }
    drawn[static_cast<std::size_t>(object)] = true;
  }
}

void check_labels_and_agreements(const Header& header, const varscreen::Screening& result, int nvar,
                                 std::string_view clusdat) {
  for (int l = 1; l <= nvar; ++l) {
    for (int i = 1; i <= result.working_objects; ++i) {
      const int label = result.labels(i, l);
      if (label < 1 || label > header.ncl) {
        finding("label " + std::to_string(label) + " of row " + std::to_string(i) + " on variable " +
                    std::to_string(l),
                clusdat);
      }
    }
  }
  for (int q = 1; q <= nvar; ++q) {
    double total = 0.0;
    for (int r = 1; r <= nvar; ++r) {
      if (r == q) continue;
      const double index = result.agreement(q, r);
      const double mirror = result.agreement(r, q);
      if (!(index >= -1.0 && index <= 1.0) && !std::isnan(index)) {
        finding("agreement of " + std::to_string(q) + " and " + std::to_string(r) + " is " +
                    std::to_string(index),
                clusdat);
      }
      if (!(index == mirror || (std::isnan(index) && std::isnan(mirror)))) {
        finding("the agreement matrix is not symmetric", clusdat);
      }
      total = total + index;
    }
    const double kept_total = result.totals(q);
    if (!(kept_total == total || (std::isnan(kept_total) && std::isnan(total)))) {
      finding("the total of variable " + std::to_string(q) + " is not the sum of its agreements", clusdat);
    }
  }
}

// Every pair compared at once gives the bits of randx pair by pair.
void check_agreements_pair_by_pair(const varscreen::Screening& result, int nvar, std::string_view clusdat) {
  varscreen::Workspace& ws = tables->scratch.ws;
  ws.nsub = result.working_objects;
  for (int q = 1; q < nvar; ++q) {
    for (int r = q + 1; r <= nvar; ++r) {
      for (int i = 1; i <= ws.nsub; ++i) {
        ws.part1(i) = result.labels(i, q);
        ws.part2(i) = result.labels(i, r);
      }
      varscreen::randx(ws);
      if (std::bit_cast<std::uint64_t>(ws.rindex) != std::bit_cast<std::uint64_t>(result.agreement(q, r)) &&
          !(std::isnan(ws.rindex) && std::isnan(result.agreement(q, r)))) {
        finding(
            "agreement of " + std::to_string(q) + " and " + std::to_string(r) + " is not what randx gives",
            clusdat);
      }
    }
  }
}

void check_ranking(const varscreen::Screening& result, int nvar, std::string_view clusdat) {
  const varscreen::Ranking& ranking = result.ranking;
  std::vector<bool> seen(static_cast<std::size_t>(nvar) + 1, false);
  bool have_previous = false;
  double previous = 0.0;
  for (int rank = 1; rank <= nvar; ++rank) {
    const int variable = ranking.order(rank);
    if (variable < 1 || variable > nvar || seen[static_cast<std::size_t>(variable)]) {
      finding("rank " + std::to_string(rank) + " names a variable out of range or twice", clusdat);
    }
    seen[static_cast<std::size_t>(variable)] = true;
    const double topri = ranking.topri(rank);
    const double total = result.totals(variable);
    if (!(topri == total || (std::isnan(topri) && std::isnan(total)))) {
      finding("rank " + std::to_string(rank) + " shows another total than its variable's", clusdat);
    }
    if (std::isnan(topri)) {
      // A NaN total takes part in no exchange and stays at its own rank.
      if (variable != rank) finding("a NaN total moved away from its variable's rank", clusdat);
      continue;
    }
    if (have_previous && topri > previous) finding("a total exceeds the one ranked above it", clusdat);
    have_previous = true;
    previous = topri;
  }
}

void check_cut(const varscreen::Screening& result, int nvar, std::string_view clusdat) {
  const varscreen::Ranking& ranking = result.ranking;
  const int kept_count = result.kept_count;
  if (kept_count < 0 || kept_count > std::max(nvar - 1, 0)) {
    finding("the cut keeps " + std::to_string(kept_count) + " variables", clusdat);
  }
  for (int rank = 1; rank <= nvar; ++rank) {
    const double expected = rank <= kept_count ? 1.0 : 0.0;
    if (result.kept(ranking.order(rank)) != expected) {
      finding("the mark of the variable at rank " + std::to_string(rank) + " disagrees with the cut",
              clusdat);
    }
  }
  // The cut is at the first drop that comes within 1.0e-4 of the largest.
  double largest = 0.0;
  for (int q = 1; q <= nvar - 1; ++q) {
    const double drop = ranking.topri(q) - ranking.topri(q + 1);
    if (drop > largest) largest = drop;
  }
  int first_close = 0;
  for (int q = 1; q <= nvar - 1 && first_close == 0; ++q) {
    if (ranking.topri(q) - ranking.topri(q + 1) > largest - 1.0e-4) first_close = q;
  }
  if (kept_count != first_close) {
    finding("the cut keeps " + std::to_string(kept_count) +
                " variables, the first drop near the largest is at " + std::to_string(first_close),
            clusdat);
  }
}

void check_report_lines(const varscreen::Screening& result, int nvar, double seconds,
                        std::string_view clusdat) {
  const varscreen::Ranking& ranking = result.ranking;
  for (int rank = 1; rank <= nvar; ++rank) {
    const std::string line = varscreen::ranking_line(rank, ranking.order(rank), ranking.topri(rank));
    const auto where = [&line] { return "ranking line '" + line + "'"; };
    if (line.size() != kRankingLineBytes || parse_integer_field(line.substr(0, 5)) != rank ||
        line.substr(5, 10) != " VARIABLE " ||
        parse_integer_field(line.substr(15, 5)) != ranking.order(rank) || line.substr(20, 7) != " TOPRI ") {
      finding(where() + " is malformed", clusdat);
    }
    const std::string_view field = std::string_view(line).substr(27, 10);
    const double topri = ranking.topri(rank);
    if (std::isnan(topri)) {
      if (field != "       NaN") finding(where() + ": a NaN total renders otherwise", clusdat);
      continue;
    }
    long long scaled = 0;
    if (!parse_fixed_field(field, 6, scaled))
      finding(where() + ": the total is no finite F10.6 field", clusdat);
    // The field is the total rounded to six decimals.
    if (std::fabs(static_cast<double>(scaled) - topri * 1.0e6) > 0.5 + 1.0e-6) {
      finding(where() + " does not show its total " + std::to_string(topri), clusdat);
    }
  }
  const std::string time = varscreen::time_line(seconds);
  long long centiseconds = 0;
  if (time.size() != kTimeLineBytes || time.substr(0, 8) != " TIME = " ||
      !parse_fixed_field(std::string_view(time).substr(8, 8), 2, centiseconds) || centiseconds < 0) {
    finding("malformed time line '" + time + "'", clusdat);
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* /*argc*/, char*** /*argv*/) {
  tables = new varscreen::RunTables;  // for the life of the process
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view clusdat(reinterpret_cast<const char*>(data), size);
  const varscreen::LoadResult loaded =
      varscreen::load_clusdat(clusdat, tables->input, tables->input_rows_written);
  if (loaded.failure) {
    check_failure(*loaded.failure, clusdat);
    return 0;
  }
  const Header& header = loaded.header;

  const double start = varscreen::processor_seconds();
  varscreen::screen(header, tables->input, tables->scratch, tables->result);
  const double seconds = varscreen::processor_seconds() - start;

  const int nvar = std::max(header.nvar, 0);
  const varscreen::Screening& result = tables->result;
  check_working_rows(header, result, clusdat);
  check_labels_and_agreements(header, result, nvar, clusdat);
  check_agreements_pair_by_pair(result, nvar, clusdat);
  check_ranking(result, nvar, clusdat);
  check_cut(result, nvar, clusdat);
  check_report_lines(result, nvar, seconds, clusdat);
  if (nvar == 1 && result.ranking.topri(1) != 0.0)
    finding("a single variable must have the total 0.0", clusdat);
  return 0;
}
