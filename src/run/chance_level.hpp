#pragma once
// The chance level of every variable's total: its exact mean and standard
// deviation when the variable's labels are permuted over the objects and
// every other partition is held as observed, and its permutation p-value.
// The derivation is in doc/chance-level.md.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace varscreen {

// What the library allows the permutations of one screening: label visits
// (one object of one pair of partitions, for one permutation), summed over
// every variable. About 2 to 4 seconds on one core of a 2020s machine.
inline constexpr double kPermutationBudget = 4.0e9;
// Past this many variables the chance level is not computed (its moments
// cost p^3 steps).
inline constexpr std::size_t kMaxChanceVariables = 2000;
// A variable's permutations stop once this many permuted totals have
// reached the observed one (the sequential p-value h / L).
inline constexpr std::int64_t kExceedancesToStop = 10;

struct ChanceSettings {
  // Permutations per variable at most; 0: none, the p-values are the
  // normal approximation's (the stability's halves only).
  std::int64_t permutations = 0;
  std::uint64_t seed = 0;
  double budget = kPermutationBudget;
  int threads = 1;
  const std::atomic<bool>* cancel = nullptr;
};

struct ChanceLevel {
  // Per position; NaN where the total is NaN.
  std::vector<double> mean;
  std::vector<double> sd;
  std::vector<double> z;
  std::vector<double> p_values;
  std::vector<double> p_adjusted;
  // Positions whose p-value the budget coarsened: they drew all the
  // shuffles the budget allows, fewer than asked, without stopping (their
  // p-value is at least 1 / (shuffles + 1)), or took Cantelli's bound where
  // the asked shuffles would have been drawn.
  std::vector<std::int64_t> limited_by_budget;
  std::int64_t shuffles = 0;      // the most a variable may draw: the asked ones, within the budget
  std::int64_t permutations = 0;  // the most drawn for one variable
  bool cancelled = false;
};

// The exact mean and variance of each variable's total under permutation
// of its labels; labels are column-major, n x p, values 1..20.
struct TotalMoments {
  double mean = 0.0;
  double variance = 0.0;
};
std::vector<TotalMoments> total_moments(const std::int32_t* labels, std::size_t n, std::size_t p,
                                        int threads = 1);

// The moments, z, p-values and adjusted p-values of every total. `totals`
// are the screening's (z is measured from them).
ChanceLevel chance_level(const std::int32_t* labels, std::size_t n, std::size_t p,
                         const std::vector<double>& totals, const ChanceSettings& settings);

// Benjamini and Yekutieli's adjustment, valid under any dependence between
// the tests; NaN p-values are left out of the count and stay NaN.
std::vector<double> adjust_by_yekutieli(const std::vector<double>& p_values);

// The automatic count of permutations for p variables at `level`.
std::int64_t automatic_permutations(std::size_t p, double level);

}  // namespace varscreen
