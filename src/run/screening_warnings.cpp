#include "run/screening_warnings.hpp"

#include <cstddef>

namespace varscreen {

namespace {

constexpr std::size_t kNamedAtMost = 20;

}  // namespace

std::string number_list(const std::vector<std::int64_t>& numbers) {
  std::string text;
  const std::size_t named = numbers.size() <= kNamedAtMost ? numbers.size() : kNamedAtMost;
  for (std::size_t k = 0; k < named; ++k) {
    if (k > 0) text += (k + 1 == named && named == numbers.size()) ? " and " : ", ";
    text += std::to_string(numbers[k]);
  }
  if (named < numbers.size()) text += " and " + std::to_string(numbers.size() - named) + " more";
  return text;
}

Warning subsample_warning(std::size_t candidates) {
  return {WarningCode::subsample_drawn,
          "the working objects are the method's fixed draw of 100 of the " + std::to_string(candidates) +
              " objects (more than 500); WorkingObjects::all clusters every row"};
}

Warning incomplete_rows_warning(const std::vector<std::int64_t>& dropped_rows, std::size_t rows) {
  return {WarningCode::incomplete_rows_dropped,
          std::to_string(dropped_rows.size()) + " of the " + std::to_string(rows) +
              " rows hold a NaN or an infinity and were left out: rows " + number_list(dropped_rows) +
              " (counted from 0)"};
}

Warning clusters_warning(std::int32_t clusters, std::size_t objects) {
  return {WarningCode::clusters_not_below_objects, std::to_string(clusters) + " clusters asked of " +
                                                       std::to_string(objects) +
                                                       " working objects: at most one object per cluster"};
}

Warning constant_variables_warning(const std::vector<std::int64_t>& columns, bool dropped) {
  const std::string which =
      (columns.size() == 1 ? "column " : "columns ") + number_list(columns) + " (counted from 0)";
  if (dropped) {
    return {WarningCode::constant_variables_dropped,
            "constant on the working objects and left out: " + which};
  }
  return {WarningCode::constant_variables,
          "constant on the working objects: " + which +
              "; such a variable puts every object in one cluster and agrees with no other (0, and 0/0 = NaN "
              "with another constant one)"};
}

Warning fewer_clusters_warning(const std::vector<std::int64_t>& columns,
                               const std::vector<std::int32_t>& formed, std::int32_t clusters) {
  std::string text = std::to_string(columns.size()) + (columns.size() == 1 ? " variable" : " variables") +
                     " formed fewer than the " + std::to_string(clusters) +
                     " clusters asked (column: clusters, counted from 0): ";
  const std::size_t named = columns.size() <= kNamedAtMost ? columns.size() : kNamedAtMost;
  for (std::size_t k = 0; k < named; ++k) {
    if (k > 0) text += ", ";
    text += std::to_string(columns[k]) + ": " + std::to_string(formed[k]);
  }
  if (named < columns.size()) text += " and " + std::to_string(columns.size() - named) + " more";
  return {WarningCode::fewer_clusters_formed, std::move(text)};
}

}  // namespace varscreen
