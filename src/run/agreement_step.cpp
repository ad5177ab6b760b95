// Every agreement is formed from the pair counts of the labels, the
// lower-numbered variable first, as the batch program compares its pairs;
// each variable's own count is taken once for all its pairs. Each task
// fills one row of its own, so the bits are the same on any number of
// threads and in any block.

#include "run/agreement_step.hpp"

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "core/capacities.hpp"
#include "ranking/pair_counts.hpp"
#include "run/parallel_tasks.hpp"
#include "run/refusals.hpp"
#include "varscreen/screener.hpp"

namespace varscreen {

namespace {

// The pairs of objects that each variable of the ranges puts together;
// the entries of other variables are left at 0.
std::vector<std::int64_t> pairs_together_by_variable(const Partitions& partitions,
                                                     std::initializer_list<VariableRange> ranges) {
  // Runs before the tasks start, which then only read the counts. Where the ranges overlap, an
  // entry is written again with the same count.
  const std::size_t n = partitions.objects();
  std::vector<std::int64_t> together(partitions.variable_count());
  for (const VariableRange& range : ranges) {
    for (std::size_t q = range.begin; q < range.end; ++q) {
      // The labels lie variable by variable, n to each: with 100 objects, variable 2 starts at
      // entry 200.
      together[q] = pairs_together(partitions.labels.data() + q * n, 1, static_cast<std::int64_t>(n));
    }
  }
  return together;
}

// The agreement of variables q and r from three counts: the pairs of objects both put together,
// found here, and each variable's own, which must already stand in together. A variable against
// itself gives NaN.
double pair_value(const Partitions& partitions, const std::vector<std::int64_t>& together, std::size_t q,
                  std::size_t r) {
  if (q == r) return std::numeric_limits<double>::quiet_NaN();
  const std::size_t n = partitions.objects();
  // Ordering the two makes (q, r) and (r, q) the same calculation, so a block on either side of
  // the diagonal holds the same bits.
  const std::size_t first = q < r ? q : r;
  const std::size_t second = q < r ? r : q;
  const auto objects = static_cast<std::int64_t>(n);
  const std::int64_t both = pairs_together_in_both(partitions.labels.data() + first * n,
                                                   partitions.labels.data() + second * n, 1, objects);
  return agreement_of_pair_counts(both, together[first], together[second], objects);
}

Refusal cancelled() {
  return refusal(RefusalCode::cancelled, "cancelled while comparing the partitions");
}

}  // namespace

// Reports the first failure found, or nothing when all is in order. The sizes are settled before
// any label is read, as the later messages divide by n.
std::optional<Refusal> partitions_refusal(const Partitions& partitions, const ScreenOptions& options) {
  const std::size_t n = partitions.objects();
  const std::size_t p = partitions.variable_count();
  // Partitions made elsewhere may be longer than the clustering takes:
  // the bound is the pair counts'.
  constexpr auto most = static_cast<std::size_t>(kMaxPairCountObjects);
  if (n < 2 || n > most) {
    return refusal(RefusalCode::invalid_argument, "partitions of " + std::to_string(n) +
                                                      " objects; from 2 to " + std::to_string(most) +
                                                      " are allowed");
  }
  // The bound on p is tested first, so the product is formed from two bounded factors.
  if (p > limits().max_variables || partitions.labels.size() != n * p) {
    return refusal(RefusalCode::invalid_argument, std::to_string(partitions.labels.size()) + " labels for " +
                                                      std::to_string(n) + " objects by " + std::to_string(p) +
                                                      " variables");
  }
  // Entry k belongs to object k % n on variable k / n, both from 0: with n = 100, entry 205 is
  // object 5 on variable 2.
  for (std::size_t k = 0; k < partitions.labels.size(); ++k) {
    const std::int32_t label = partitions.labels[k];
    if (label < 1 || label > kMaxClusters) {
      return refusal(RefusalCode::invalid_argument, "label " + std::to_string(label) + " of object " +
                                                        std::to_string(k % n) + " on variable " +
                                                        std::to_string(k / n) + "; labels are 1 to 20");
    }
  }
  if (options.threads < 0) {
    return refusal(RefusalCode::invalid_argument,
                   std::to_string(options.threads) + " threads asked; 0 (one per hardware thread) or more");
  }
  return std::nullopt;
}

// Runs one task per row of the block. Rows and columns are half-open ranges that may overlap or
// lie on either side of the diagonal.
Outcome<AgreementBlock> agreement_block_step(const Partitions& partitions, VariableRange rows,
                                             VariableRange columns, const ScreenOptions& options) {
  if (auto why = partitions_refusal(partitions, options)) return std::move(*why);
  const std::size_t p = partitions.variable_count();
  for (const VariableRange& range : {rows, columns}) {
    // An empty range passes, and so does an end equal to p. A begin past its end must be refused
    // before the sizes are used below.
    if (range.begin > range.end || range.end > p) {
      return refusal(RefusalCode::invalid_argument, "the block [" + std::to_string(range.begin) + ", " +
                                                        std::to_string(range.end) + ") lies outside the " +
                                                        std::to_string(p) + " variables");
    }
  }
  AgreementBlock block{rows, columns, std::vector<double>(rows.size() * columns.size())};
  // One vector indexed by variable number serves both ranges, so pair_value needs no block
  // offsets.
  const std::vector<std::int64_t> together = pairs_together_by_variable(partitions, {rows, columns});
  const std::size_t width = columns.size();
  const bool finished =
      run_tasks(rows.size(), worker_count(options.threads, rows.size()), options.cancel,
                [&](std::size_t row, std::size_t /*worker*/) {
                  // Each task writes only its own stretch of width entries, so the rows need no
                  // locking.
                  double* out = block.values.data() + row * width;
                  // For rows [2, 5) and columns [10, 14), row 1 and c = 3 compare variables 3 and
                  // 13 and fill entry 1 * 4 + 3 = 7.
                  for (std::size_t c = 0; c < width; ++c)
                    out[c] = pair_value(partitions, together, rows.begin + row, columns.begin + c);
                });
  // A cancelled run may leave rows at their initial 0, so the block is dropped rather than
  // returned in part.
  if (!finished) return cancelled();
  return block;
}

// Makes no check of its own, hence the demand on where the partitions come from. Only the pairs
// with q < r are computed in the tasks; the rest is filled in afterwards on the calling thread.
Outcome<std::vector<double>> agreement_matrix_step(const Partitions& partitions,
                                                   const ScreenOptions& options) {
  const std::size_t p = partitions.variable_count();
  std::vector<double> matrix(p * p);
  const std::vector<std::int64_t> together = pairs_together_by_variable(partitions, {VariableRange{0, p}});
  // The rows above the diagonal, the longest first, then the mirror.
  const bool finished = run_tasks(p, worker_count(options.threads, p), options.cancel,
                                  [&](std::size_t q, std::size_t /*worker*/) {
                                    // Row q has p - 1 - q entries to compute: for p = 4 the tasks
                                    // do 3, 2, 1 and 0, six pairs in all.
                                    double* out = matrix.data() + q * p;
                                    for (std::size_t r = q + 1; r < p; ++r)
                                      out[r] = pair_value(partitions, together, q, r);
                                  });
  if (!finished) return cancelled();
  // The mirror reads rows written by other tasks, so it must wait until all have finished. For p =
  // 4, q = 2 and r = 1, entry 9 is copied from entry 6.
  for (std::size_t q = 0; q < p; ++q) {
    // The tasks skip the diagonal, so it is set here to the NaN that pair_value gives.
    matrix[q * p + q] = std::numeric_limits<double>::quiet_NaN();
    for (std::size_t r = 0; r < q; ++r) matrix[q * p + r] = matrix[r * p + q];
  }
  return matrix;
}

}  // namespace varscreen
