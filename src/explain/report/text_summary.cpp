#include "explain/report/text_summary.hpp"

#include <algorithm>

#include "explain/input/printable.hpp"
#include "explain/report/strongest_pairs.hpp"
#include "io/number_format.hpp"

namespace varscreen::explain {

namespace {

constexpr std::size_t kPairsShown = 5;

// A field at least `width` wide, widened until the number fits: the
// summary never shows asterisks for a number too wide for its column.
std::string fitted_integer(std::int64_t value, int width) {
  std::string text = format_integer(value, width);
  while (text.find('*') != std::string::npos) text = format_integer(value, ++width);
  return text;
}

std::string fitted_fixed(double value, int width, int decimals) {
  std::string text = format_fixed(value, width, decimals);
  while (text.find('*') != std::string::npos && width < 64) text = format_fixed(value, ++width, decimals);
  return text;
}

std::string facts(const Explanation& e) {
  const std::size_t working = e.working();
  std::string text = printable(e.file, 200) + ": " + std::to_string(e.objects) + " objects, " +
                     std::to_string(e.variables()) + " variables, " + std::to_string(e.clusters) +
                     " clusters; ";
  if (e.subsampled()) {
    text += "the method's fixed draw of " + std::to_string(working) +
            " objects clustered (--all-objects clusters every one)\n";
  } else {
    text += "all " + std::to_string(working) + " objects clustered\n";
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
    text += fitted_integer(static_cast<std::int64_t>(rank) + 1, 5) + fitted_integer(e.number(k), 10) + "  " +
            fitted_fixed(e.total_at_rank(rank), 10, 6) + (rank < kept ? "   *  " : "      ") +
            (e.named(k) ? printable(e.name(k)) : "") + "\n";
    if (rank + 1 == kept && rank + 1 < p) {
      text += " ----- the largest gap in TOPRI: the variables above are kept -----\n";
    }
  }
  if (kept == 0) text += " (no gap qualifies: the cut keeps no variable)\n";
  const std::vector<Pair> pairs = strongest_pairs(e, kPairsShown);
  if (!pairs.empty()) {
    // The second numbers in a column as wide as the widest of them (a
    // fixed width would print ** for 100 and more).
    int digits = 2;
    for (const Pair& pair : pairs) {
      digits = std::max(digits, static_cast<int>(std::to_string(e.number(pair.second)).size()));
    }
    text += "\n strongest agreements (adjusted Rand index)\n";
    for (const Pair& pair : pairs) {
      text += fitted_integer(e.number(pair.first), 5) + " & " +
              fitted_integer(e.number(pair.second), digits) + "  " + fitted_fixed(pair.agreement, 9, 6);
      if (e.named(pair.first) || e.named(pair.second)) {
        text += "  " + printable(e.name(pair.first), 24) + " & " + printable(e.name(pair.second), 24);
      }
      text += "\n";
    }
  }
  return text;
}

}  // namespace varscreen::explain
