/*
 * Builds the summary as one string, from top to bottom: the facts of the run, the ranking table,
 * then the strongest pairs. The table walks the ranks and looks up the variable at each, so its
 * rows come in ranking order. The pairs are worked out afresh from the same result.
 */
#include "explain/text_summary.hpp"

#include "explain/printable.hpp"
#include "explain/strongest_pairs.hpp"
#include "io/number_format.hpp"

namespace varscreen::explain {

namespace {

constexpr std::size_t kPairsShown = 5;

std::string facts(const Explanation& e) {
  const int working = e.result->working_objects;
  std::string text = printable(e.file, 200) + ": " + std::to_string(e.header.nobj) + " objects, " +
                     std::to_string(e.header.nvar) + " variables, " + std::to_string(e.header.ncl) +
                     " clusters; ";
  if (e.subsampled()) {
    text += "a fixed subsample of " + std::to_string(working) + " objects clustered\n";
  } else {
    text += "all " + std::to_string(working) + " objects clustered\n";
  }
  return text;
}

}  // namespace

std::string text_summary(const Explanation& e) {
  const Screening& result = *e.result;
  const int nvar = e.header.nvar;
  std::string text = facts(e);
  text += "\n rank  variable       TOPRI  kept  name\n";
  for (int rank = 1; rank <= nvar; ++rank) {
    // Both order() and topri() are asked by rank here, not by variable number.
    const int variable = result.ranking.order(rank);
    // The kept variables are the first kept_count ranks, so one comparison marks them.
    const bool kept = rank <= result.kept_count;
    text += format_integer(rank, 5) + format_integer(variable, 10) + "  " +
            format_fixed(result.ranking.topri(rank), 10, 6) + (kept ? "   *  " : "      ") +
            (e.named(variable) ? printable(e.name(variable)) : "") + "\n";
    // The line follows the last kept row: with 3 of 8 kept, it comes after rank 3. When all are
    // kept nothing lies below the cut, and no line is drawn.
    if (rank == result.kept_count && rank < nvar) {
      text += " ----- the largest gap in TOPRI: the variables above are kept -----\n";
    }
  }
  if (result.kept_count == 0) text += " (no gap qualifies: the cut keeps no variable)\n";

  const std::vector<Pair> pairs = strongest_pairs(result, nvar, kPairsShown);
  // Without a single pair, as with one variable or only NaN agreements, the heading is left out
  // too.
  if (!pairs.empty()) {
    text += "\n strongest agreements (adjusted Rand index)\n";
    for (const Pair& pair : pairs) {
      text += format_integer(pair.first, 5) + " & " + format_integer(pair.second, 2) + "  " +
              format_fixed(pair.agreement, 9, 6);
      // One named variable is enough to print both names, so that the pair stays readable as a
      // pair.
      if (e.named(pair.first) || e.named(pair.second)) {
        text += "  " + printable(e.name(pair.first), 24) + " & " + printable(e.name(pair.second), 24);
      }
      text += "\n";
    }
  }
  return text;
}

}  // namespace varscreen::explain
