/*
 * Builds the chance level's warnings, each with a code, the fields a program can read and a
 * finished English sentence. The columns go into the fields as given, counted from 0, and only the
 * sentence shifts them to count from 1.
 */
#include "run/chance_warnings.hpp"

#include <array>
#include <charconv>
#include <string>

#include "run/chance_level.hpp"
#include "run/screening_warnings.hpp"

namespace varscreen {

namespace {

// Three significant digits, so 0.05 reads "0.05" where std::to_string would give "0.050000".
// std::to_chars writes no terminating zero, hence the string is cut at the returned end.
std::string level_text(double level) {
  std::array<char, 32> text{};
  const auto end =
      std::to_chars(text.data(), text.data() + text.size(), level, std::chars_format::general, 3);
  return std::string(text.data(), end.ptr);
}

}  // namespace

Warning nothing_beyond_chance_warning(double level, const std::vector<std::int64_t>& above_gap) {
  Warning warning;
  warning.code = WarningCode::nothing_beyond_chance;
  warning.level = level;
  warning.variables = above_gap;
  warning.message = "no variable agrees with the others beyond chance (adjusted p-value below " +
                    level_text(level) + "); nothing is selected";
  // With no column above the gap the sentence ends after its first part, as the list would be
  // empty.
  if (!above_gap.empty()) {
    warning.message += ", although the largest gap puts " +
                       std::string(above_gap.size() == 1 ? "column " : "columns ") +
                       list_counted_from_one(above_gap) + " above it";
  }
  return warning;
}

Warning chance_level_approximate_warning(const std::vector<std::int64_t>& columns, std::int64_t shuffles) {
  Warning warning;
  warning.code = WarningCode::chance_level_approximate;
  warning.variables = columns;
  warning.drawn = shuffles;
  // The bound counts the observed labelling along with the shuffles: after 999 of them, none
  // reaching the observed total, the p-value is 1/1000.
  warning.message =
      "the permutation budget (" + std::to_string(shuffles) +
      " shuffles a variable, fewer than asked) limits the resolution of the p-value of " +
      std::string(columns.size() == 1 ? "column " : "columns ") + list_counted_from_one(columns) +
      ": it is no smaller than 1/" + std::to_string(shuffles + 1) +
      " unless Cantelli's bound gives less; still valid, but more shuffles could make it smaller; "
      "a larger budget raises the resolution";
  return warning;
}

Warning chance_level_not_computed_warning(std::size_t variables) {
  Warning warning;
  warning.code = WarningCode::chance_level_not_computed;
  // The count of variables travels in `all_pairs`; `variables` stays empty because no single
  // column is at issue.
  warning.all_pairs = static_cast<std::int64_t>(variables);
  warning.message = "the chance level is computed for at most " + std::to_string(kMaxChanceVariables) +
                    " variables, not " + std::to_string(variables) +
                    ": no variable is selected beyond chance; the largest gap's cut stands alone";
  return warning;
}

}  // namespace varscreen
