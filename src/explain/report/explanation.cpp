#include "explain/report/explanation.hpp"

#include <cmath>
#include <memory>
#include <span>
#include <string>

#include "explain/report/number_text.hpp"
#include "explain/report/warning_text.hpp"
#include "run/chance_step.hpp"
#include "run/scale_facts.hpp"
#include "run/screening.hpp"

namespace varscreen::explain {

namespace {

// The results of varscreen's own fixed-table screening as the library
// gives them: the same bits, indexed from 0. The cut's drop and the
// warnings come from the library's ranking of the same agreements.
ScreenResult as_library_result(const Header& header, const Screening& fixed) {
  const auto n = static_cast<std::size_t>(fixed.working_objects);
  const auto p = static_cast<std::size_t>(header.nvar);
  ScreenResult result;
  result.clusters = header.ncl;
  for (std::size_t i = 0; i < n; ++i)
    result.working_rows.push_back(fixed.input_object(static_cast<int>(i) + 1) - 1);
  for (std::size_t k = 0; k < p; ++k) result.variables.push_back(static_cast<std::int64_t>(k));
  result.labels.resize(n * p);
  for (std::size_t k = 0; k < p; ++k) {
    for (std::size_t i = 0; i < n; ++i)
      result.labels[k * n + i] = fixed.labels(static_cast<int>(i) + 1, static_cast<int>(k) + 1);
  }
  result.agreement.assign(p * p, std::nan(""));
  for (std::size_t q = 0; q < p; ++q) {
    for (std::size_t r = 0; r < p; ++r) {
      if (q != r)
        result.agreement[q * p + r] = fixed.agreement(static_cast<int>(q) + 1, static_cast<int>(r) + 1);
    }
  }
  for (std::size_t k = 0; k < p; ++k) result.totals.push_back(fixed.totals(static_cast<int>(k) + 1));
  for (std::size_t rank = 1; rank <= p; ++rank) {
    const int variable = fixed.ranking.order(static_cast<int>(rank));
    result.ranking.push_back({variable - 1, fixed.ranking.topri(static_cast<int>(rank))});
    if (static_cast<std::int32_t>(rank) <= fixed.kept_count) result.kept.push_back(variable - 1);
  }
  const auto ranked = rank_by_agreement(result.agreement, p);
  if (ranked) {
    result.largest_drop = ranked->largest_drop;
    result.warnings = ranked->warnings;
  }
  return result;
}

bool all_finite(const std::vector<double>& values) {
  for (const double value : values) {
    if (!std::isfinite(value)) return false;
  }
  return true;
}

}  // namespace

Explanation explain(DataSet data, Screener& screener, const ExplainOptions& options) {
  Explanation explanation;
  explanation.file = data.file;
  explanation.objects = data.header.nobj;
  explanation.clusters = data.header.ncl;
  explanation.names = std::move(data.names);
  explanation.row_names = std::move(data.row_names);
  const auto p = static_cast<std::size_t>(data.header.nvar);
  std::vector<double> values = std::move(data.values);
  const bool finite = all_finite(values);

  std::vector<std::string> own_warnings;
  const bool table = data.clusdat == nullptr;
  if (finite || table) {
    ScreenOptions screen_options;
    screen_options.working_objects = options.working_objects;
    screen_options.scale = options.scale;
    // A CLUSDAT input keeps the method: every variable screened as it is.
    screen_options.group_copies = table && options.group_copies;
    screen_options.copy_tolerance = options.copy_tolerance;
    screen_options.drop_constant_variables = table && options.drop_constant;
    screen_options.chance_level = options.chance_level;
    screen_options.level = options.level;
    screen_options.permutations = options.permutations;
    screen_options.permutation_budget = options.permutation_budget;
    screen_options.seed = options.seed;
    screen_options.stability_resamples = options.stability;
    screen_options.threads = options.threads;
    auto outcome = screener.screen(MatrixView::row_major(values, p), data.header.ncl, screen_options);
    if (!outcome) {
      std::string message = outcome.refusal().message;
      // Past the clustering's capacity the method's rule is the way on.
      if (outcome.refusal().code == RefusalCode::too_large &&
          options.working_objects == WorkingObjects::all &&
          message.find("working objects") != std::string::npos)
        message += "; --working-objects=method clusters the method's draw of 100 instead";
      throw InputError(data.file, 0, message);
    }
    explanation.result = std::move(*outcome);
  } else {
    // A CLUSDAT file with such values (a table has none: they are missing)
    // is screened as varscreen screens it.
    if (options.scale || options.working_objects == WorkingObjects::all) {
      throw InputError(
          data.file, 0,
          "--scale and --working-objects=all need finite values; this file holds NaN or infinite values, "
          "which only varscreen's own rules screen");
    }
    const auto scratch = std::make_unique<ScreeningScratch>();
    const auto fixed = std::make_unique<Screening>();
    screen(data.header, *data.clusdat, *scratch, *fixed);
    explanation.result = as_library_result(data.header, *fixed);
    if (options.chance_level) {
      // The chance level needs only the labels; no half of such data can
      // be screened by the library, so there is no stability.
      ScreenOptions chance_options;
      chance_options.level = options.level;
      chance_options.permutations = options.permutations;
      chance_options.permutation_budget = options.permutation_budget;
      chance_options.seed = options.seed;
      chance_options.threads = options.threads;
      if (auto why = chance_options_refusal(chance_options)) throw InputError(data.file, 0, why->message);
      (void)add_chance_level(explanation.result, chance_options);
    }
    own_warnings.push_back(
        "some values are NaN or infinite: screened by varscreen's own rules, under which such a value makes "
        "the distances of its object NaN on every variable");
  }

  if (options.select_by_gap) {
    explanation.result.selected = explanation.result.kept;
    explanation.selected_by_gap = true;
  }
  const std::size_t n = explanation.working();
  explanation.working_values.resize(n * p);
  for (std::size_t k = 0; k < explanation.variables(); ++k) {
    const auto column = static_cast<std::size_t>(explanation.result.variables[k]);
    for (std::size_t i = 0; i < n; ++i) {
      const auto row = static_cast<std::size_t>(explanation.result.working_rows[i]);
      explanation.working_values[k * n + i] = values[row * p + column];
    }
    // The values as the library clustered them.
    if (options.scale) standardise(std::span<double>(explanation.working_values).subspan(k * n, n));
  }
  if (!finite && !table) {
    // The library's own screening found its scale warnings; this one
    // finds them the same way.
    std::vector<ScaleFacts> facts;
    for (std::size_t k = 0; k < explanation.variables(); ++k) {
      facts.push_back(scale_facts(explanation.working_values.data() + k * n,
                                  explanation.result.labels.data() + k * n, n, explanation.clusters));
    }
    for (Warning& warning :
         scale_warnings(facts, explanation.result.variables, explanation.result.working_rows))
      explanation.result.warnings.push_back(std::move(warning));
  }
  for (const Warning& warning : explanation.result.warnings) {
    // Under --select-by-gap the largest gap selects: the chance level's
    // verdict still stands, but --kept is written all the same.
    if (explanation.selected_by_gap && warning.code == WarningCode::nothing_beyond_chance) {
      explanation.warnings.push_back(
          "no variable agrees with the others beyond chance (adjusted p-value below " +
          short_text(warning.level, 3) + "); --select-by-gap selects by the largest gap all the same");
      continue;
    }
    explanation.warnings.push_back(warning_text(warning, explanation.names));
  }
  for (std::string& warning : own_warnings) explanation.warnings.push_back(std::move(warning));
  return explanation;
}

}  // namespace varscreen::explain
