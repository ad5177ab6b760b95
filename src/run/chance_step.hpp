#pragma once
// The steps that follow a screening when the options ask for them: the
// chance level with the selection beyond chance, and the stability of the
// ranking over random halves of the working objects.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "varscreen/matrix_view.hpp"
#include "varscreen/options.hpp"
#include "varscreen/outcome.hpp"
#include "varscreen/results.hpp"
#include "varscreen/screener.hpp"

namespace varscreen {

// A refusal for chance options out of range (level outside (0, 1),
// negative permutations, resamples below -1).
std::optional<Refusal> chance_options_refusal(const ScreenOptions& options);

// The variables of `kept` (in rank order) whose adjusted p-value is below
// `level`.
std::vector<std::int64_t> select_beyond_chance(const std::vector<std::int64_t>& kept,
                                               const std::vector<double>& p_adjusted, double level);

// The chance level of a screening from its labels (n x p, column-major),
// the input columns of its positions, its totals and its largest-gap cut,
// with the warnings it calls for. Nothing when cancelled.
std::optional<ChanceResult> chance_result(const std::int32_t* labels, std::size_t n,
                                          const std::vector<std::int64_t>& variables,
                                          const std::vector<double>& totals,
                                          const std::vector<std::int64_t>& kept,
                                          const ScreenOptions& options);

// Fills the chance level, `selected`, `level` and `permutations` of a
// screening and appends its warnings. False when cancelled.
bool add_chance_level(ScreenResult& result, const ScreenOptions& options);

// The resamples that stability_resamples = -1 gives for n working objects
// and p variables: 100 when n p^2 100 is at most kStabilityBudget, else 0.
inline constexpr double kStabilityBudget = 5.0e7;
std::int32_t automatic_resamples(std::size_t n, std::size_t p);

// One half's screening (Screener::screen_half()) by `screener`, its
// arguments checked.
Outcome<HalfScreening> half_screening(Screener& screener, const MatrixView& data, std::int32_t clusters,
                                      std::span<const std::int64_t> working_rows,
                                      std::span<const std::int64_t> variables, std::size_t index,
                                      const ScreenOptions& options);

// The stability from the halves screened, checked (combine_halves()).
Outcome<Stability> stability_of_halves(std::span<const HalfScreening> halves, std::size_t variables);

// Fills result.stability from screenings of random halves of the working
// objects of `data` (the view the screening was given). False when
// cancelled.
bool add_stability(ScreenResult& result, const MatrixView& data, const ScreenOptions& options);

}  // namespace varscreen
