/*
 * Builds the plain-text summary of a screening as one string. The facts of the input come first,
 * then a table with one row per screened variable in rank order, the variables left out, the
 * selection in words, the legends and the strongest agreements. Chance and stability columns
 * appear only when those were measured, and the same flags steer headings, cells and legends. The
 * helpers return finished text, and column widths are kept by hand between the heading and the
 * rows.
 */
#include "explain/report/text_summary.hpp"

#include <algorithm>
#include <cmath>

#include "explain/input/printable.hpp"
#include "explain/report/left_out.hpp"
#include "explain/report/number_text.hpp"
#include "explain/report/strongest_pairs.hpp"
#include "io/number_format.hpp"

namespace varscreen::explain {

namespace {

constexpr std::size_t kPairsShown = 5;

// A field at least `width` wide, widened until the number fits: the
// summary never shows asterisks for a number too wide for its column.
std::string fitted_integer(std::int64_t value, int width) {
  // 1234567 asked for at width 5 is tried at 5, 6 and 7, where it fits. The loop ends because a
  // 64-bit integer has at most 20 characters.
  std::string text = format_integer(value, width);
  while (text.find('*') != std::string::npos) text = format_integer(value, ++width);
  return text;
}

// As for integers, but widening stops at 64, so the loop ends whatever the value.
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
  // A column whose name is just its own number is shown once, "3" and not "3 (3)".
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
  // Constant columns that were screened all the same are not listed here.
  if (constant.left_out) {
    text += "\n constant, so left out (--keep-constant screens them):";
    for (const std::int64_t column : constant.columns) text.append(" ").append(column_text(e, column));
    text += "\n";
  }
  return text;
}

// Pads on the left. Text already as wide as the column is kept whole, so a long value shifts its
// row instead of being cut.
std::string padded(std::string text, std::size_t width) {
  if (text.size() < width) text.insert(0, width - text.size(), ' ');
  return text;
}

// A p-value in two significant digits, "<1e-04" below that.
std::string p_text(double p) {
  // Tested first, as NaN compares false with the bound below and would go on to be formatted as a
  // number. Otherwise 0.0342 gives "0.034" and 0.00005 gives "<1e-04".
  if (std::isnan(p)) return "NaN";
  if (p < 1.0e-4) return "<1e-04";
  return short_text(p, 2);
}

// What the selection beyond chance says, below the table.
std::string selection_text(const Explanation& e) {
  // The order of the tests matters: a selection by gap is reported as such whether or not chance
  // was measured, and the sentences that quote the level are reached only once it was.
  if (e.selected_by_gap) {
    return " selected by the largest gap alone (--select-by-gap): " + std::to_string(e.selected_count()) +
           " of " + std::to_string(e.variables()) + " (marked *), whatever the chance level says\n";
  }
  if (!e.chance_measured()) {
    return " the chance level was not measured: nothing is selected beyond chance; the cut above is the "
           "largest gap alone\n";
  }
  const std::string level = short_text(e.result.level, 3);
  if (e.selected_count() == 0) {
    return " nothing beyond chance: no variable agrees with the others more than its own labels, shuffled\n"
           " over the objects, would (adjusted p < " +
           level +
           "). This is a finding: these variables share no cluster\n"
           " structure that this screening can tell from chance.\n";
  }
  return " selected beyond chance (above the largest gap, adjusted p < " + level +
         "): " + std::to_string(e.selected_count()) + " of " + std::to_string(e.variables()) +
         " (marked *)\n";
}

}  // namespace

std::string text_summary(const Explanation& e) {
  const std::size_t p = e.variables();
  const std::size_t kept = e.kept_count();
  const bool chance = e.chance_measured();
  const bool stable = e.stability_measured();
  std::string text = facts(e);
  // The widths must match the cells below: 5 for the rank, 10 for the variable, 12 for TOPRI with
  // its two blanks and 5 for the gap, then 8 and 8 for chance, 6 and 7 for stability, and 7 up to
  // the name.
  text += "\n rank  variable       TOPRI  gap";
  if (chance) text += "       z  adj. p";
  if (stable) text += "  freq  ranks";
  text += "  sel  name\n";
  for (std::size_t rank = 0; rank < p; ++rank) {
    // `rank` counts from 0 and is printed from 1; `k` is the variable's position, which indexes
    // the per-variable results (z, p_adjusted, the stability vectors).
    const std::size_t k = e.at_rank(rank);
    text += fitted_integer(static_cast<std::int64_t>(rank) + 1, 5) + fitted_integer(e.number(k), 10) + "  " +
            fitted_fixed(e.total_at_rank(rank), 10, 6) + (rank < kept ? "    +" : "     ");
    if (chance) text += padded(fixed_text(e.result.z[k], 2), 8) + padded(p_text(e.result.p_adjusted[k]), 8);
    if (stable) {
      const Stability& s = e.result.stability;
      text += padded(fixed_text(s.selected_fraction[k], 2), 6) +
              padded(std::to_string(s.rank_low[k]) + "-" + std::to_string(s.rank_high[k]), 7);
    }
    text += std::string(e.is_selected(k) ? "    *  " : "       ") + (e.named(k) ? printable(e.name(k)) : "");
    // The reason for a NaN total takes the place of a missing name, or follows the name after two
    // blanks.
    if (const std::string why = nan_total_reason(e, k); !why.empty()) text += (e.named(k) ? "  " : "") + why;
    text += "\n";
    // The line is drawn between two rows: with 3 of 8 variables kept it follows rank 3. It is
    // absent when every variable is kept, and also when none is, which the sentence after the
    // table covers.
    if (rank + 1 == kept && rank + 1 < p) {
      text += " ----- the largest gap in TOPRI: the variables above it (+) are the method's cut -----\n";
    }
  }
  if (kept == 0) text += " (no gap qualifies: the cut keeps no variable)\n";
  text += left_out(e);
  // Has to come after the table, since its sentences refer to "the cut above" and to the rows
  // marked *.
  text += selection_text(e);
  if (chance) {
    text +=
        " z: the total in standard deviations above its chance level; adj. p: the share of shuffled\n"
        " labels that agree as much, adjusted for the " +
        std::to_string(p) + " variables tested (Benjamini-Yekutieli)\n";
  }
  if (stable) {
    text += " freq: the share of " + std::to_string(e.result.stability.resamples) + " random halves (" +
            std::to_string(e.result.stability.objects) +
            " objects each) that select the variable; ranks: its 90 % rank interval\n";
  }
  // Empty when fewer than two variables were screened or every agreement is NaN; the heading is
  // then left out too.
  const std::vector<Pair> pairs = strongest_pairs(e, kPairsShown);
  if (!pairs.empty()) {
    // The second numbers in a column as wide as the widest of them (a
    // fixed width would print ** for 100 and more).
    int digits = 2;
    // Needs a pass of its own before any pair is printed: second numbers 7, 42 and 128 make the
    // column 3 wide for all of them.
    for (const Pair& pair : pairs) {
      digits = std::max(digits, static_cast<int>(std::to_string(e.number(pair.second)).size()));
    }
    text += "\n strongest agreements (adjusted Rand index)\n";
    for (const Pair& pair : pairs) {
      text += fitted_integer(e.number(pair.first), 5) + " & " +
              fitted_integer(e.number(pair.second), digits) + "  " + fitted_fixed(pair.agreement, 9, 6);
      // One named variable is enough for both to be shown, so the two sides of "&" stay in step
      // with the numbers before them.
      if (e.named(pair.first) || e.named(pair.second)) {
        text += "  " + printable(e.name(pair.first), 24) + " & " + printable(e.name(pair.second), 24);
      }
      text += "\n";
    }
  }
  return text;
}

}  // namespace varscreen::explain
