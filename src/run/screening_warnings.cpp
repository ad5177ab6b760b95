/*
 * Builds the warnings that accompany a screening's result. Each builder composes an English
 * sentence from the counts and lists it is given, wraps it with its code through one shared
 * helper, and then stores the raw numbers, where there are some, in the warning's fields. Row and
 * column numbers stay counted from 0 in the fields and are raised by one only in the text. The
 * builders hold no state and do not test whether their warning applies: that decision, thresholds
 * included, belongs to the caller.
 */
#include "run/screening_warnings.hpp"

#include <array>
#include <charconv>
#include <utility>

namespace varscreen {

namespace {

// Bounds the length of a sentence only; the vectors stored in the fields keep their full length.
constexpr std::size_t kNamedAtMost = 20;

// Sets the code and the sentence; the other fields keep their defaults until the builder fills
// those that apply.
Warning warning_of(WarningCode code, std::string message) {
  Warning warning;
  warning.code = code;
  warning.message = std::move(message);
  return warning;
}

// Three significant digits: enough to say how small a drop is.
std::string short_number(double value) {
  // Three digits with sign and exponent fit easily in 32 characters, so the error code is not
  // consulted. 0.0000123456 becomes "1.23e-05", whatever the locale.
  std::array<char, 32> text{};
  const auto end =
      std::to_chars(text.data(), text.data() + text.size(), value, std::chars_format::general, 3);
  return std::string(text.data(), end.ptr);
}

}  // namespace

std::string list_counted_from_one(const std::vector<std::int64_t>& numbers) {
  std::string text;
  const std::size_t named = numbers.size() <= kNamedAtMost ? numbers.size() : kNamedAtMost;
  for (std::size_t k = 0; k < named; ++k) {
    // " and " goes before the last number only when the list is complete: {3, 7, 12} gives "4, 8
    // and 13". With 23 numbers the 20 named are joined by commas alone, and the line after the
    // loop ends the text with " and 3 more". An empty list gives an empty text.
    if (k > 0) text += (k + 1 == named && named == numbers.size()) ? " and " : ", ";
    text += std::to_string(numbers[k] + 1);
  }
  if (named < numbers.size()) text += " and " + std::to_string(numbers.size() - named) + " more";
  return text;
}

Warning subsample_warning(std::size_t candidates, std::size_t drawn) {
  Warning warning = warning_of(WarningCode::subsample_drawn,
                               "the working objects are the method's fixed draw of " + std::to_string(drawn) +
                                   " of the " + std::to_string(candidates) +
                                   " objects (more than 500); every object can be asked for as a working "
                                   "object instead");
  // The count before the draw; the number left after it goes in drawn.
  warning.objects = static_cast<std::int64_t>(candidates);
  warning.drawn = static_cast<std::int64_t>(drawn);
  return warning;
}

Warning incomplete_rows_warning(const std::vector<std::int64_t>& dropped_rows, std::size_t rows) {
  Warning warning = warning_of(WarningCode::incomplete_rows_dropped,
                               std::to_string(dropped_rows.size()) + " of the " + std::to_string(rows) +
                                   " rows hold a NaN or an infinity and were left out: " +
                                   (dropped_rows.size() == 1 ? "row " : "rows ") +
                                   list_counted_from_one(dropped_rows) + " (counted from 1)");
  warning.rows = dropped_rows;
  // The count that the dropped rows are included in, not the count that remains.
  warning.objects = static_cast<std::int64_t>(rows);
  return warning;
}

Warning clusters_warning(std::int32_t clusters, std::size_t objects) {
  Warning warning = warning_of(WarningCode::clusters_not_below_objects,
                               std::to_string(clusters) + " clusters asked of " + std::to_string(objects) +
                                   " working objects: at most one object per cluster");
  warning.asked = clusters;
  warning.objects = static_cast<std::int64_t>(objects);
  return warning;
}

Warning constant_variables_warning(const std::vector<std::int64_t>& columns, bool dropped) {
  const std::string which =
      (columns.size() == 1 ? "column " : "columns ") + list_counted_from_one(columns) + " (counted from 1)";
  // Both cases fill the same field; the code tells whether the columns are still in the result.
  // The 0 and NaN follow from the adjusted Rand index. With 4 objects, one cluster joins all 6
  // pairs; against a 2+2 split joining 2, the index is 2 and its expectation 6 * 2 / 6 = 2, so the
  // numerator is 0. Against another single cluster the denominator is 0 as well.
  Warning warning =
      dropped ? warning_of(WarningCode::constant_variables_dropped,
                           "constant on the working objects and left out: " + which)
              : warning_of(WarningCode::constant_variables,
                           "constant on the working objects: " + which +
                               "; such a variable puts every object in one cluster and agrees with no other "
                               "(0, and 0/0 = NaN with another constant one)");
  warning.variables = columns;
  return warning;
}

Warning fewer_clusters_warning(const std::vector<std::int64_t>& columns,
                               const std::vector<std::int32_t>& formed, std::int32_t clusters) {
  std::string text = std::to_string(columns.size()) + (columns.size() == 1 ? " variable" : " variables") +
                     " formed fewer than the " + std::to_string(clusters) +
                     " clusters asked (column: clusters, counted from 1): ";
  const std::size_t named = columns.size() <= kNamedAtMost ? columns.size() : kNamedAtMost;
  for (std::size_t k = 0; k < named; ++k) {
    if (k > 0) text += ", ";
    // formed runs parallel to columns and must be at least as long. Columns {2, 5} with formed {3,
    // 1} read "3: 3, 6: 1"; only the column is raised by one, since the other number is a count.
    text += std::to_string(columns[k] + 1) + ": " + std::to_string(formed[k]);
  }
  if (named < columns.size()) text += " and " + std::to_string(columns.size() - named) + " more";
  Warning warning = warning_of(WarningCode::fewer_clusters_formed, std::move(text));
  warning.variables = columns;
  warning.formed = formed;
  warning.asked = clusters;
  return warning;
}

Warning nan_agreements_warning(std::size_t nan_pairs, std::size_t all_pairs) {
  Warning warning = warning_of(WarningCode::nan_agreements,
                               std::to_string(nan_pairs) + " of the " + std::to_string(all_pairs) +
                                   " agreements are 0/0 (NaN): two partitions that both put every object in "
                                   "one cluster, or both every object alone, leave nothing to measure");
  warning.pairs = static_cast<std::int64_t>(nan_pairs);
  warning.all_pairs = static_cast<std::int64_t>(all_pairs);
  return warning;
}

Warning all_totals_nan_warning() {
  return warning_of(WarningCode::all_totals_nan,
                    "every total is NaN: the ranking is the input order and nothing is kept");
}

Warning small_largest_gap_warning(double largest_drop) {
  // The 1.0e-4 is part of the sentence only, so a change of the caller's threshold has to be
  // repeated here. The text rounds the drop; the field keeps it exact.
  Warning warning =
      warning_of(WarningCode::small_largest_gap,
                 "the largest drop between consecutive totals is " + short_number(largest_drop) +
                     ", below 1.0e-4: the cut tells the variables hardly apart");
  warning.largest_drop = largest_drop;
  return warning;
}

}  // namespace varscreen
