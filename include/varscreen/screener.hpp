#pragma once
// The calls of the library: a whole screening at once, or its steps apart
// for data too wide or too long to screen in one process.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

#include "varscreen/matrix_view.hpp"
#include "varscreen/options.hpp"
#include "varscreen/outcome.hpp"
#include "varscreen/results.hpp"

namespace varscreen {

namespace detail {
struct ScreenerState;  // the library's own
}  // namespace detail

struct Limits {
  std::size_t max_rows = 0;  // input rows (2^31 - 1)
  // Working objects under WorkingObjects::all: the clustering engine's
  // capacity, at most 2^27 (the pair counts of the agreements are exact
  // doubles up to there).
  std::size_t max_working_objects = 0;
  std::size_t max_variables = 0;  // screened variables
  std::int32_t max_clusters = 0;  // 20
};
Limits limits() noexcept;

// Owns the working tables of its calls (one per thread it works on), so
// that a caller who screens many data sets allocates them once; only the
// results are allocated per call. One Screener serves one call at a time:
// threads that screen at once each use their own.
class Screener {
 public:
  Screener() noexcept;
  ~Screener();
  Screener(Screener&&) noexcept;
  Screener& operator=(Screener&&) noexcept;
  Screener(const Screener&) = delete;
  Screener& operator=(const Screener&) = delete;

  // The whole screening; equal, bit for bit, to cluster() followed by
  // agreement_block() over the whole matrix and rank_by_agreement().
  Outcome<ScreenResult> screen(const MatrixView& data, std::int32_t clusters,
                               const ScreenOptions& options = {}) noexcept;

  // Step 1: the working objects and the clustering of every variable.
  Outcome<Partitions> cluster(const MatrixView& data, std::int32_t clusters,
                              const ScreenOptions& options = {}) noexcept;

  // Step 1 in pieces, for long data: the plan (the working objects, the
  // copies and the variables to cluster), then each variable's clustering
  // from its values on the working objects, anywhere and in any order,
  // then partitions_of(). Together they give cluster()'s bits.
  Outcome<ClusteringPlan> plan_clustering(const MatrixView& data, std::int32_t clusters,
                                          const ScreenOptions& options = {}) noexcept;
  // `values`: one variable's values on the plan's working objects, in
  // their order (data(working_rows[i], variable) for i = 0..n-1). Of the
  // options scale applies.
  Outcome<VariableClustering> cluster_variable(std::span<const double> values, std::int32_t clusters,
                                               const ScreenOptions& options = {}) noexcept;

  // Step 2: agreements of rows `rows` by columns `columns` of the p x p
  // matrix, from the partitions of step 1 (or from labels 1..20 built
  // elsewhere, of 2 to 2^27 objects). Each pair is one pass over the two
  // label columns: besides the labels it holds only its block. Blocks can
  // be computed anywhere, in any order. The matrix is symmetric and a
  // block computes every pair in it: blocks on and above the diagonal,
  // mirrored, make the whole matrix at half the cost. Of the options only
  // threads and cancel apply.
  Outcome<AgreementBlock> agreement_block(const Partitions& partitions, VariableRange rows,
                                          VariableRange columns, const ScreenOptions& options = {}) noexcept;

  // One of the random halves that measure a screening's stability: half
  // `index` (0..stability_halves() - 1) of its working objects, drawn from
  // the seed, screened on its variables. working_rows and variables are
  // the screening's (rows and columns of `data`, the data it was given).
  // The halves can be screened anywhere, in any order; combine_halves()
  // makes them the screening's Stability. Of the options scale, level,
  // seed and cancel apply.
  Outcome<HalfScreening> screen_half(const MatrixView& data, std::int32_t clusters,
                                     std::span<const std::int64_t> working_rows,
                                     std::span<const std::int64_t> variables, std::size_t index,
                                     const ScreenOptions& options = {}) noexcept;

 private:
  std::unique_ptr<detail::ScreenerState> state_;
};

// The partitions of step 1 from its plan and the clusterings of the plan's
// variables, in the plan's order: constant variables left out as the
// options ask, and the warnings of the clusterings after the plan's. Of
// the options drop_constant_variables applies.
Outcome<Partitions> partitions_of(const ClusteringPlan& plan, std::span<const VariableClustering> clusterings,
                                  const ScreenOptions& options = {}) noexcept;

// Step 3: totals, ranking and cut from the whole p x p agreement matrix
// (row-major; the diagonal is not read).
Outcome<RankingResult> rank_by_agreement(std::span<const double> agreement, std::size_t variables) noexcept;

// Step 4, when the options ask for it: the chance level of every total and
// the selection beyond chance, from the partitions of step 1 (labels and
// variables) and the ranking of step 3 (totals and kept); the bits of
// screen()'s, on any thread count. Of the options level, permutations,
// permutation_budget, seed, threads and cancel apply.
Outcome<ChanceResult> chance_level(const Partitions& partitions, const RankingResult& ranking,
                                   const ScreenOptions& options = {}) noexcept;

// How many random halves the options ask of a screening of `objects`
// working objects and `variables` screened variables: stability_resamples,
// or for -1 the automatic count; 0 when there are fewer than 2 variables
// or fewer than 4 objects (or for a negative count other than -1).
std::int32_t stability_halves(std::size_t objects, std::size_t variables,
                              const ScreenOptions& options) noexcept;

// The stability of a screening of `variables` screened variables from its
// halves (Screener::screen_half(), in any order, each index once): the
// selection fractions, median ranks and rank intervals of screen()'s
// Stability. A half whose screening was refused is left out, as screen()
// leaves it out.
Outcome<Stability> combine_halves(std::span<const HalfScreening> halves, std::size_t variables) noexcept;

// A whole screening with tables of its own, for a single call.
Outcome<ScreenResult> screen(const MatrixView& data, std::int32_t clusters,
                             const ScreenOptions& options = {}) noexcept;

}  // namespace varscreen
