#pragma once
// The second step of a screening: the agreement of every pair of
// variables' partitions, for a block of the matrix or the whole of it.

#include <optional>
#include <vector>

#include "varscreen/options.hpp"
#include "varscreen/outcome.hpp"
#include "varscreen/results.hpp"

namespace varscreen {

// A refusal for partitions whose sizes do not agree, whose objects are
// fewer than 2 or past the pair counts' bound, or whose labels lie outside
// 1..20, or for a negative thread count.
std::optional<Refusal> partitions_refusal(const Partitions& partitions, const ScreenOptions& options);

// Checks the partitions and the ranges, then fills the block. May throw
// std::bad_alloc.
Outcome<AgreementBlock> agreement_block_step(const Partitions& partitions, VariableRange rows,
                                             VariableRange columns, const ScreenOptions& options);

// The whole p x p matrix, row-major: each pair computed once and written
// to both halves; the bits of agreement_block_step over the whole matrix.
// The partitions must come from the partition step.
Outcome<std::vector<double>> agreement_matrix_step(const Partitions& partitions,
                                                   const ScreenOptions& options);

}  // namespace varscreen
