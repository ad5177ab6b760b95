// The last step of a screening: totals, the exchange ordering and the
// largest-gap cut, with the warnings that the totals call for.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "ranking/any_width_ranking.hpp"
#include "run/refusals.hpp"
#include "run/screening_warnings.hpp"
#include "varscreen/screener.hpp"

namespace varscreen {

namespace {

// Looks only above the diagonal, so each pair counts once.
std::size_t nan_pairs(std::span<const double> agreement, std::size_t p) {
  std::size_t count = 0;
  for (std::size_t q = 0; q < p; ++q) {
    for (std::size_t r = q + 1; r < p; ++r) {
      if (std::isnan(agreement[q * p + r])) ++count;
    }
  }
  return count;
}

void add_warnings(std::span<const double> agreement, RankingResult& result) {
  const std::size_t p = result.totals.size();
  if (p < 2) return;
  // p * (p - 1) / 2 is the number of pairs, 6 for 4 variables.
  if (const std::size_t nan = nan_pairs(agreement, p); nan > 0)
    result.warnings.push_back(nan_agreements_warning(nan, p * (p - 1) / 2));
  bool every_total_nan = true;
  for (const double total : result.totals) every_total_nan = every_total_nan && std::isnan(total);
  // The gap is judged only when some total is a number. A NaN largest_drop compares false and adds
  // no warning.
  if (every_total_nan) {
    result.warnings.push_back(all_totals_nan_warning());
  } else if (result.largest_drop < 1.0e-4) {
    result.warnings.push_back(small_largest_gap_warning(result.largest_drop));
  }
}

}  // namespace

Outcome<RankingResult> rank_by_agreement(std::span<const double> agreement, std::size_t variables) noexcept {
  return guarded([&]() -> Outcome<RankingResult> {
    // Checks for a square matrix by dividing, as variables * variables could overflow. 10
    // agreements for 3 variables pass the quotient (3) but fail on the remainder (1). The divisor
    // 1 stands in for 0, so no variables with no agreements is accepted.
    if (variables > limits().max_variables ||
        agreement.size() / (variables == 0 ? 1 : variables) != variables ||
        agreement.size() % (variables == 0 ? 1 : variables) != 0) {
      return refusal(RefusalCode::invalid_argument,
                     std::to_string(agreement.size()) + " agreements do not make a matrix of " +
                         std::to_string(variables) + " x " + std::to_string(variables) +
                         " variables (at most " + std::to_string(limits().max_variables) + ")");
    }
    RankingResult result;
    result.totals.resize(variables);
    sum_agreements(agreement, result.totals);
    // The ordering works on a copy, so result.totals stays as summed while topri and order are
    // paired by rank.
    std::vector<double> topri = result.totals;
    std::vector<std::int64_t> order(variables);
    order_by_exchange(topri, order);
    // The cut needs the totals already ordered; its kept count then selects the leading entries of
    // order.
    const GapCut cut = cut_ordered_totals(topri);
    result.ranking.reserve(variables);
    for (std::size_t rank = 0; rank < variables; ++rank) result.ranking.push_back({order[rank], topri[rank]});
    result.kept.assign(order.begin(), order.begin() + static_cast<std::ptrdiff_t>(cut.kept));
    result.largest_drop = cut.largest;
    // Comes last because it reads both the totals and largest_drop.
    add_warnings(agreement, result);
    return result;
  });
}

}  // namespace varscreen
