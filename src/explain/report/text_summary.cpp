#include "explain/report/text_summary.hpp"

#include "explain/input/printable.hpp"
#include "explain/report/left_out.hpp"
#include "explain/report/strongest_pairs.hpp"
#include "io/number_format.hpp"

namespace varscreen::explain {

namespace {

constexpr std::size_t kPairsShown = 5;

std::string facts(const Explanation& e) {
  const std::size_t working = e.working();
  std::string text = printable(e.file, 200) + ": " + std::to_string(e.objects) + " objects, " +
                     std::to_string(e.variables()) + " variables, " + std::to_string(e.clusters) +
                     " clusters; ";
  if (e.subsampled()) {
    text += "the method's fixed draw of " + std::to_string(working) +
            " objects clustered (--working-objects=all clusters every one)\n";
  } else {
    text += "all " + std::to_string(working) + " objects clustered\n";
  }
  return text;
}

// "3 (in)": a column by its number from 1 and its name.
std::string column_text(const Explanation& e, std::int64_t column) {
  std::string number = std::to_string(column + 1);
  const std::string& name = e.column_name(column);
  if (name == number) return number;
  return std::string(number).append(" (").append(printable(name, 24)).append(")");
}

// The variables left out before the screening, and why.
std::string left_out(const Explanation& e) {
  std::string text;
  if (!e.result.copies.empty()) {
    text += "\n copies left out (--keep-copies screens them):\n";
    for (const Copy& copy : e.result.copies) {
      text.append("   ").append(column_text(e, copy.variable)).append(" is a copy of ");
      text.append(column_text(e, copy.copy_of)).append("\n");
    }
  }
  const ConstantColumns constant = constant_columns(e);
  if (constant.left_out) {
    text += "\n constant, so left out (--keep-constant screens them):";
    for (const std::int64_t column : constant.columns) text.append(" ").append(column_text(e, column));
    text += "\n";
  }
  return text;
}

}  // namespace

std::string text_summary(const Explanation& e) {
  const std::size_t p = e.variables();
  const std::size_t kept = e.kept_count();
  std::string text = facts(e);
  text += "\n rank  variable       TOPRI  kept  name\n";
  for (std::size_t rank = 0; rank < p; ++rank) {
    const std::size_t k = e.at_rank(rank);
    text += format_integer(static_cast<std::int64_t>(rank) + 1, 5) + format_integer(e.number(k), 10) + "  " +
            format_fixed(e.total_at_rank(rank), 10, 6) + (rank < kept ? "   *  " : "      ") +
            (e.named(k) ? printable(e.name(k)) : "");
    if (const std::string why = nan_total_reason(e, k); !why.empty()) text += (e.named(k) ? "  " : "") + why;
    text += "\n";
    if (rank + 1 == kept && rank + 1 < p) {
      text += " ----- the largest gap in TOPRI: the variables above are kept -----\n";
    }
  }
  if (kept == 0) text += " (no gap qualifies: the cut keeps no variable)\n";
  text += left_out(e);
  const std::vector<Pair> pairs = strongest_pairs(e, kPairsShown);
  if (!pairs.empty()) {
    text += "\n strongest agreements (adjusted Rand index)\n";
    for (const Pair& pair : pairs) {
      text += format_integer(e.number(pair.first), 5) + " & " + format_integer(e.number(pair.second), 2) +
              "  " + format_fixed(pair.agreement, 9, 6);
      if (e.named(pair.first) || e.named(pair.second)) {
        text += "  " + printable(e.name(pair.first), 24) + " & " + printable(e.name(pair.second), 24);
      }
      text += "\n";
    }
  }
  return text;
}

}  // namespace varscreen::explain
