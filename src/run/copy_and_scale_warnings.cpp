/*
 * Builds the warnings on copied columns, identical partitions and values too small or too large
 * for the clustering. Each function makes its sentence from the index lists and passes both to
 * warning_of(), which fills the parts they share; partners and rows are added afterwards where
 * there are any. The lists keep input indices from 0, and only the sentences count from 1.
 */
#include "run/copy_and_scale_warnings.hpp"

#include <string>
#include <utility>

#include "run/screening_warnings.hpp"

namespace varscreen {

namespace {

// Limits the pairs spelled out in a sentence; the warning's own lists stay complete.
constexpr std::size_t kNamedAtMost = 20;

// Takes the message and columns by value, so a caller may move in what it no longer needs or pass
// a list it still holds.
Warning warning_of(WarningCode code, std::string message, std::vector<std::int64_t> columns) {
  Warning warning;
  warning.code = code;
  warning.message = std::move(message);
  warning.variables = std::move(columns);
  return warning;
}

std::string columns_text(const std::vector<std::int64_t>& columns) {
  return (columns.size() == 1 ? "column " : "columns ") + list_counted_from_one(columns);
}

// "2 & 5, 3 & 7" for up to 20 pairs, counted from 1.
std::string pairs_text(const std::vector<std::int64_t>& first, const std::vector<std::int64_t>& second,
                       const char* joint) {
  std::string text;
  // `second` must be at least as long as `first`, whose size alone sets the loop. With 23 pairs,
  // 20 are written and the text ends in " and 3 more".
  const std::size_t named = first.size() <= kNamedAtMost ? first.size() : kNamedAtMost;
  for (std::size_t k = 0; k < named; ++k) {
    if (k > 0) text += ", ";
    text += std::to_string(first[k] + 1) + joint + std::to_string(second[k] + 1);
  }
  if (named < first.size()) text += " and " + std::to_string(first.size() - named) + " more";
  return text;
}

}  // namespace

Warning copies_warning(const std::vector<Copy>& copies) {
  std::vector<std::int64_t> variables;
  std::vector<std::int64_t> partners;
  // Splits the copies into two lists matched by index: a copy {4, 1} gives variable 4 and partner
  // 1, and reads "5 of 2".
  for (const Copy& copy : copies) {
    variables.push_back(copy.variable);
    partners.push_back(copy.copy_of);
  }
  std::string text = std::to_string(copies.size()) + (copies.size() == 1 ? " column is" : " columns are") +
                     " a copy of another (the same values up to units and rounding) and left out (copy of "
                     "column, counted from 1): " +
                     pairs_text(variables, partners, " of ");
  // The lists are moved only now, because the sentence above was still reading them.
  Warning warning = warning_of(WarningCode::copies_grouped, std::move(text), std::move(variables));
  warning.partners = std::move(partners);
  return warning;
}

Warning identical_partitions_warning(const std::vector<std::int64_t>& first,
                                     const std::vector<std::int64_t>& second) {
  Warning warning = warning_of(WarningCode::identical_partitions,
                               "columns " + pairs_text(first, second, " & ") +
                                   " (counted from 1) group the objects identically though their values "
                                   "are not copies: each counts the other's agreement of 1 in full",
                               first);
  // partners[i] belongs to variables[i], so the two lists must keep the same order and length.
  warning.partners = second;
  return warning;
}

// The margin is absolute while squared distances shrink with the square of the values' span:
// values spanning 1.0e-5 have squared distances of at most 1.0e-10, a hundredth of the margin.
Warning small_values_warning(const std::vector<std::int64_t>& columns) {
  return warning_of(WarningCode::small_values,
                    columns_text(columns) +
                        " (counted from 1): the values span so little that the relocation's fixed margin "
                        "(1.0e-8 on squared distances) is not small beside them, so the margin, not the "
                        "data, decided the clusters; standardising the variables removes it",
                    columns);
}

// The sentence gives only the number of rows; the rows themselves go into the warning. The two
// lists are independent, and nothing pairs a row with a column.
Warning margin_decided_warning(const std::vector<std::int64_t>& columns,
                               const std::vector<std::int64_t>& rows) {
  Warning warning = warning_of(WarningCode::margin_decided_objects,
                               columns_text(columns) + " (counted from 1): " + std::to_string(rows.size()) +
                                   (rows.size() == 1 ? " object is" : " objects are") +
                                   " nearer another cluster's mean than their own by at most the "
                                   "relocation's fixed margin (1.0e-8 on squared distances): the margin, "
                                   "not the data, placed them",
                               columns);
  warning.rows = rows;
  return warning;
}

// A double ends near 1.8e308, so a difference of about 1.4e154 already squares to infinity, and
// two infinite distances cannot be told apart.
Warning large_values_warning(const std::vector<std::int64_t>& columns) {
  return warning_of(WarningCode::large_values,
                    columns_text(columns) +
                        " (counted from 1): the values are so large that squared distances overflow, so "
                        "the comparisons that place the objects no longer see the data; standardising "
                        "the variables removes it",
                    columns);
}

}  // namespace varscreen
