// The ranking steps over tables of any size. The loops are those of
// ranking.cpp and gap_cut.cpp with indices from 0: the order of every
// addition and comparison is theirs, and it decides the bits.

#include "ranking/any_width_ranking.hpp"

#include <cassert>
#include <utility>

namespace varscreen {

void sum_agreements(std::span<const double> agreement, std::span<double> totals) {
  const std::size_t p = totals.size();
  assert(agreement.size() == p * p);
  for (std::size_t q = 0; q < p; ++q) {
    const double* row = agreement.data() + q * p;
    double total = 0.0;
    for (std::size_t r = 0; r < p; ++r) {
      if (r != q) total = total + row[r];
    }
    totals[q] = total;
  }
}

void order_by_exchange(std::span<double> topri, std::span<std::int64_t> order) {
  const std::size_t p = topri.size();
  assert(order.size() == p);
  for (std::size_t q = 0; q < p; ++q) order[q] = static_cast<std::int64_t>(q);
  for (std::size_t q = 0; q + 1 < p; ++q) {
    for (std::size_t r = q + 1; r < p; ++r) {
      if (topri[r] > topri[q]) {
        std::swap(topri[q], topri[r]);
        std::swap(order[q], order[r]);
      }
    }
  }
}

GapCut cut_ordered_totals(std::span<const double> topri) {
  const std::size_t p = topri.size();
  GapCut cut;
  // Each drop is formed afresh in both loops, so the second compares the
  // very values the first took the largest of.
  for (std::size_t q = 0; q + 1 < p; ++q) {
    if (topri[q] - topri[q + 1] > cut.largest) cut.largest = topri[q] - topri[q + 1];
  }
  for (std::size_t q = 0; q + 1 < p; ++q) {
    if (topri[q] - topri[q + 1] > cut.largest - 1.0e-4) {
      cut.kept = q + 1;
      break;
    }
  }
  return cut;
}

}  // namespace varscreen
