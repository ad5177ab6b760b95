/*
 * Fills a symmetric table of adjusted Rand indices from a matrix of cluster labels. The label
 * check must come first, because the counting functions use label - 1 as a table index. Then
 * pairs_together runs once per column, pairs_together_in_both once per pair of columns, and
 * agreement_of_pair_counts joins their results.
 */
#include "ranking/label_matrix_agreement.hpp"

#include <array>
#include <cstdint>

#include "ranking/pair_counts.hpp"

namespace varscreen {

namespace {

// Whether rows 1..nsub of columns 1..nvar hold labels 1..20 only. No early
// exit: the loop then runs several labels per step.
bool labels_index_a_table(const LabelMatrix& labels, int nsub, int nvar) {
  bool inside = true;
  for (int i = 1; i <= nsub; ++i) {
    const std::int32_t* row = labels.row(i);
    // The unsigned subtraction folds both bounds into one test: label 0 wraps to 4294967295 and
    // fails, while 20 becomes 19 and passes.
    for (int j = 0; j < nvar; ++j)
      inside &= static_cast<std::uint32_t>(row[j]) - 1u < std::uint32_t{kMaxClusters};
  }
  return inside;
}

}  // namespace

bool compare_label_columns(const LabelMatrix& labels, int nsub, int nvar, AgreementMatrix& agreement) {
  if (nsub < 0 || nsub > kMaxWorkingObjects || nvar < 0 || nvar > kMaxVariables) return false;
  if (!labels_index_a_table(labels, nsub, nvar)) return false;
  constexpr std::ptrdiff_t kStride = LabelMatrix::cols;
  const std::int32_t* const first_row = labels.data.data();
  std::array<std::int64_t, kMaxVariables> together{};
  for (int q = 0; q < nvar; ++q)
    together[static_cast<std::size_t>(q)] = pairs_together(first_row + q, kStride, nsub);
  // Diagonal entries are not written and keep whatever the caller left there.
  for (int q = 1; q <= nvar - 1; ++q) {
    for (int r = q + 1; r <= nvar; ++r) {
      const std::int64_t both =
          pairs_together_in_both(first_row + (q - 1), first_row + (r - 1), kStride, nsub);
      const double index = agreement_of_pair_counts(both, together[static_cast<std::size_t>(q - 1)],
                                                    together[static_cast<std::size_t>(r - 1)], nsub);
      agreement(q, r) = index;
      agreement(r, q) = index;
    }
  }
  return true;
}

}  // namespace varscreen
