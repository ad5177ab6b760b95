/*
 * Turns a screening's labels and totals into its chance level and the selection beyond chance.
 * chance_result() takes the moments and p-values per position from chance_level(), selects among
 * the kept positions, and gathers the warnings in a separate value; add_chance_level() feeds it
 * the fields of a ScreenResult and moves the outcome back. The range checks on the options are a
 * call of their own, which chance_result() does not make itself. Numbers are indexed by position
 * among the screened variables, while warnings name input columns, so positions pass through
 * `variables` on the way out.
 */
#include "run/chance_step.hpp"

#include <cmath>
#include <string>

#include "run/chance_level.hpp"
#include "run/chance_warnings.hpp"
#include "run/refusals.hpp"

namespace varscreen {

std::optional<Refusal> chance_options_refusal(const ScreenOptions& options) {
  // Written as a negation so that a NaN level, which fails both comparisons, is refused too. Both
  // ends are excluded.
  if (!(options.level > 0.0 && options.level < 1.0)) {
    return refusal(RefusalCode::invalid_argument,
                   "a level of " + std::to_string(options.level) + " asked; it must lie between 0 and 1");
  }
  if (options.permutations < 0) {
    return refusal(RefusalCode::invalid_argument,
                   std::to_string(options.permutations) + " permutations asked; 0 (automatic) or more");
  }
  // The negation refuses NaN as well as negative budgets; 0 is accepted.
  if (!(options.permutation_budget >= 0.0)) {
    return refusal(RefusalCode::invalid_argument, "a permutation budget of " +
                                                      std::to_string(options.permutation_budget) +
                                                      " label visits asked; 0 or more");
  }
  if (options.stability_resamples < -1) {
    return refusal(RefusalCode::invalid_argument, std::to_string(options.stability_resamples) +
                                                      " resamples asked; -1 (automatic), 0 (none) or more");
  }
  return std::nullopt;
}

std::vector<std::int64_t> select_beyond_chance(const std::vector<std::int64_t>& kept,
                                               const std::vector<double>& p_adjusted, double level) {
  std::vector<std::int64_t> selected;
  // Walking `kept` in its own order keeps the selection in rank order, and nothing outside the
  // largest-gap cut can enter it. The comparison is strict: at level 0.05 an adjusted p-value of
  // exactly 0.05 stays out.
  for (const std::int64_t k : kept) {
    // A NaN adjusted p-value fails the comparison: never selected.
    if (p_adjusted[static_cast<std::size_t>(k)] < level) selected.push_back(k);
  }
  return selected;
}

std::optional<ChanceResult> chance_result(const std::int32_t* labels, std::size_t n,
                                          const std::vector<std::int64_t>& variables,
                                          const std::vector<double>& totals,
                                          const std::vector<std::int64_t>& kept,
                                          const ScreenOptions& options) {
  const std::size_t p = variables.size();
  ChanceResult result;
  result.level = options.level;
  // Too many variables still give a result, with the level and one warning but nothing computed:
  // 2000 variables go on, 2001 return here. An empty optional would read as a cancellation to
  // add_chance_level().
  if (p > kMaxChanceVariables) {
    result.warnings.push_back(chance_level_not_computed_warning(p));
    return result;
  }
  ChanceSettings settings;
  settings.permutations =
      options.permutations > 0 ? options.permutations : automatic_permutations(p, options.level);
  settings.seed = options.seed;
  settings.budget = options.permutation_budget;
  settings.threads = options.threads;
  settings.cancel = options.cancel;
  ChanceLevel chance = chance_level(labels, n, p, totals, settings);
  if (chance.cancelled) return std::nullopt;
  result.z = std::move(chance.z);
  result.chance_mean = std::move(chance.mean);
  result.chance_sd = std::move(chance.sd);
  result.p_values = std::move(chance.p_values);
  result.p_adjusted = std::move(chance.p_adjusted);
  result.permutations = chance.permutations;
  // Reads the p-values from `result`, since they were moved out of `chance` just above.
  result.selected = select_beyond_chance(kept, result.p_adjusted, options.level);
  if (!chance.limited_by_budget.empty()) {
    std::vector<std::int64_t> columns;
    // Positions become input columns: with variables {0, 3, 4}, position 1 is reported as column
    // 3.
    for (const std::int64_t k : chance.limited_by_budget)
      columns.push_back(variables[static_cast<std::size_t>(k)]);
    result.warnings.push_back(chance_level_approximate_warning(columns, chance.shuffles));
  }
  // A single variable has no others to agree with, so an empty selection calls for no warning
  // there.
  if (result.selected.empty() && p >= 2) {
    std::vector<std::int64_t> above_gap;
    above_gap.reserve(kept.size());
    for (const std::int64_t k : kept) above_gap.push_back(variables[static_cast<std::size_t>(k)]);
    result.warnings.push_back(nothing_beyond_chance_warning(options.level, above_gap));
  }
  return result;
}

bool add_chance_level(ScreenResult& result, const ScreenOptions& options) {
  std::optional<ChanceResult> chance = chance_result(result.labels.data(), result.objects(), result.variables,
                                                     result.totals, result.kept, options);
  // Leaves before the first write, so a cancelled call keeps the screening as it was.
  if (!chance) return false;
  result.level = chance->level;
  result.z = std::move(chance->z);
  result.chance_mean = std::move(chance->chance_mean);
  result.chance_sd = std::move(chance->chance_sd);
  result.p_values = std::move(chance->p_values);
  result.p_adjusted = std::move(chance->p_adjusted);
  result.permutations = chance->permutations;
  result.selected = std::move(chance->selected);
  for (Warning& warning : chance->warnings) result.warnings.push_back(std::move(warning));
  return true;
}

}  // namespace varscreen
